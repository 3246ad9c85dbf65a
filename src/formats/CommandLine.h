#pragma once

#include <QString>
#include <functional>

#include "formats/CodecKind.h"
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

// A file a job writes before its output is complete: hidden, in the output's folder, and
// keeping the final extension (".kw-1f3x2-song.mp3"). `id` tells the jobs of a batch apart.
QString WorkFileName(const QString& id, const QString& fileName);
// Whether a name is such a file (the file list never shows them).
bool IsWorkFileName(const QString& fileName);

// `path` with " (2)", " (3)"… before its last extension, the first number whose result
// `taken` does not hold; `path` itself when it is free.
QString FreeOutputPath(const QString& path, const std::function<bool(const QString&)>& taken);

// Splits an option text the way a coder reads its own command line on Windows: blanks and
// tabs separate arguments outside double quotes; double quotes group and are dropped; a
// backslash escapes a following quote (2n backslashes before a quote stand for n and the
// quote groups, 2n + 1 for n and a literal quote); "" inside quotes is a literal quote; any
// other backslash is literal. No character has any other meaning: ";", "$()", backticks,
// "'" and "*" stay as they are, since no shell ever sees the text.
QStringList SplitOptions(const QString& options);

// The process request for one coder run in a command-line form:
//   A: T O S D    B: T O S    C: T O -o D S    D: T S D O    P: T O S (O = "-Q", "-p", ...)
// On POSIX an argument vector: the options split by SplitOptions, every path exactly one
// argument, started directly and never through a shell. On Windows the exact command line
// with T, S and D in double quotes, parts separated by one blank.
ProcessRequest BuildCommandLine(PathFlavour flavour, const QString& toolPath,
                                const QString& options, CommandForm form, const JobPaths& paths);

}  // namespace kw
