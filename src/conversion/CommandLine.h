#pragma once

#include <QString>

#include "conversion/CodecKind.h"
#include "platform/PathStyle.h"
#include "platform/Platform.h"

namespace kw {

// The two files of one job.
struct JobPaths {
    QString source;
    QString output;  // empty for the preview (form P)
};

// base = the listed name without its last SourceExt-many characters. The output is always
// list folder + base + TargetExt. The source is list folder + base + SourceExt on Windows;
// on POSIX it is the listed file's own name, so "A.WAV" stays "A.WAV" on a case-sensitive
// file system.
JobPaths JobPathsFor(PathFlavour flavour, const QString& listedFolder, const QString& fileName,
                     const QString& sourceExt, const QString& targetExt);

// The process request for one coder run in a command-line form:
//   A: T O S D    B: T O S    C: T O -o D S    D: T S D O    P: T O S (O = "-Q", "-p", ...)
// On POSIX an argument vector: the options split on blanks, every path exactly one
// argument, started directly and never through a shell. On Windows the exact command line
// with T, S and D in double quotes, parts separated by one blank.
ProcessRequest BuildCommandLine(PathFlavour flavour, const QString& toolPath,
                                const QString& options, CommandForm form, const JobPaths& paths);

}  // namespace kw
