#pragma once

#include <QStringList>

namespace kw {

// A command-line tool's arguments as the system handed them over: the bytes of argv on POSIX
// systems, where a name need not be UTF-8; the UTF-16 command line on Windows, whose argv
// holds them in the ANSI code page. Needs the QCoreApplication.
QStringList toolArguments(int argc, char** argv);
// Standard output takes the tool's bytes unchanged: a line ends in LF on every system, not in
// the CR LF of the Windows text mode.
void useBinaryStandardOutput();

}  // namespace kw
