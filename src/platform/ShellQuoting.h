#pragma once

#include <QString>
#include <QStringList>

#include "PathStyle.h"
#include "Platform.h"

namespace kw {

// A process request as a line a user can paste into the system's shell to run the same
// program with the same arguments: `sh` on POSIX, `cmd.exe` on Windows.
QString ShellCommandLine(PathFlavour flavour, const ProcessRequest& request);

// One argument for a POSIX shell: as it is when it holds only characters no shell reads
// specially, in single quotes otherwise. A byte that was not UTF-8 (NativeName.h) cannot be
// written as a character, so `printf` writes it back ("$(printf '\377')").
QString PosixShellWord(const QString& argument);

// A CreateProcess command line as cmd.exe must be given it to hand the program the same
// line: outside double quotes cmd's own characters (& | < > ^ ( )) get a caret; inside them
// cmd takes every character as it is. Left as they are: "%NAME%", which an interactive cmd
// expands anywhere when NAME is a variable it has, and cannot be kept from doing so inside
// quotes.
QString CmdCommandLine(const QString& commandLine);

}  // namespace kw
