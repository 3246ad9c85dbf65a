/*
 * Works out the file paths of a coding job and turns a tool, its option text and a command form
 * into a process request. JobPathsFor supplies the source and output, and BuildCommandLine then
 * takes one of two routes: an argument list for POSIX or one quoted string for Windows. The form
 * alone decides where options and paths go, and both routes must lay out a form alike. The
 * functions keep no state and do not touch the disk themselves; FreeOutputPath learns what is
 * taken through its callback.
 */
#include "CommandLine.h"

#include <algorithm>

namespace kw {

// The folder is joined without a separator, so `listedFolder` must already end in one. For "A.WAV"
// with the extension ".wav" the base is "A", and the source is "A.wav" on Windows.
JobPaths JobPathsFor(PathFlavour flavour, const QString& listedFolder, const QString& fileName,
                     const QString& sourceExt, const QString& targetExt) {
    // Clamped at 0 because left() returns the whole string for a negative count; a name shorter
    // than the extension gives an empty base instead.
    const QString base = fileName.left(std::max<qsizetype>(0, fileName.size() - sourceExt.size()));
    JobPaths paths;
    paths.source =
        flavour == PathFlavour::Posix ? listedFolder + fileName : listedFolder + base + sourceExt;
    paths.output = listedFolder + base + targetExt;
    return paths;
}

// The prefix must stay the same as the one IsWorkFileName tests, or unfinished files would no
// longer be recognised.
QString WorkFileName(const QString& id, const QString& fileName) {
    return QStringLiteral(".kw-") + id + QLatin1Char('-') + fileName;
}

bool IsWorkFileName(const QString& fileName) { return fileName.startsWith(QLatin1String(".kw-")); }

QString FreeOutputPath(const QString& path, const std::function<bool(const QString&)>& taken) {
    if (!taken(path)) return path;
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: in "/m.d/song" it is ignored and the number
    // goes at the end, "/m.d/song (2)". With neither dot nor slash both are -1, which also ends up
    // here.
    if (dot <= slash) dot = path.size();
    // Ends only when `taken` answers false, so the callback must not refuse every candidate.
    for (int n = 2;; ++n) {
        const QString candidate = path.left(dot) + QStringLiteral(" (%1)").arg(n) + path.mid(dot);
        if (!taken(candidate)) return candidate;
    }
}

QStringList SplitOptions(const QString& options) {
    QStringList arguments;
    QString current;
    // Kept apart from `current` so that an empty pair of quotes still yields an empty argument,
    // while a run of blanks yields none.
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QChar c = options.at(i);
        if (c == QLatin1Char('\\')) {
            qsizetype run = 0;
            while (i + run < options.size() && options.at(i + run) == QLatin1Char('\\')) ++run;
            const bool beforeQuote =
                i + run < options.size() && options.at(i + run) == QLatin1Char('"');
            // Three backslashes before a quote give one backslash here and a literal quote below;
            // two give one backslash and leave the quote to group on the next pass.
            current += QString(beforeQuote ? run / 2 : run, QLatin1Char('\\'));
            // Stops on the last backslash of the run, since the loop's own ++i moves past it.
            i += run - 1;
            inArgument = true;
            if (beforeQuote && run % 2 == 1) {
                current += QLatin1Char('"');
                ++i;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            if (quoted && i + 1 < options.size() && options.at(i + 1) == QLatin1Char('"')) {
                current += QLatin1Char('"');
                ++i;
            } else {
                quoted = !quoted;
            }
            inArgument = true;
            continue;
        }
        if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inArgument) arguments << current;
            current.clear();
            inArgument = false;
            continue;
        }
        current += c;
        inArgument = true;
    }
    // Stores the last argument, which no blank follows. An unclosed quote simply runs to the end
    // of the text.
    if (inArgument) arguments << current;
    return arguments;
}

namespace {

// The tool is not in the list, as the request carries it in `program`. Forms B and P leave
// `paths.output` unused.
QStringList posixArguments(const QStringList& options, CommandForm form, const JobPaths& paths) {
    switch (form) {
        case CommandForm::A:
            return options + QStringList{paths.source, paths.output};
        case CommandForm::B:
            return options + QStringList{paths.source};
        case CommandForm::C:
            return options + QStringList{QStringLiteral("-o"), paths.output, paths.source};
        case CommandForm::D:
            return QStringList{paths.source, paths.output} + options;
        case CommandForm::P:
            return options + QStringList{paths.source};
    }
    return {};
}

QString quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// The option text goes in unsplit, with its own quotes and backslashes, for the tool to parse. An
// empty text leaves two blanks in a row.
QString windowsCommandLine(const QString& toolPath, const QString& o, CommandForm form,
                           const JobPaths& paths) {
    const QString t = quoted(toolPath);
    const QString s = quoted(paths.source);
    const QString d = quoted(paths.output);
    const QChar blank = QLatin1Char(' ');
    switch (form) {
        case CommandForm::A:
            return t + blank + o + blank + s + blank + d;
        case CommandForm::B:
            return t + blank + o + blank + s;
        case CommandForm::C:
            return t + blank + o + QStringLiteral(" -o ") + d + blank + s;
        case CommandForm::D:
            return t + blank + s + blank + d + blank + o;
        case CommandForm::P:
            return t + blank + o + blank + s;
    }
    return {};
}

}  // namespace

// `program` is set either way, but only one of `commandLine` and `arguments` is filled, depending
// on the flavour.
ProcessRequest BuildCommandLine(PathFlavour flavour, const QString& toolPath,
                                const QString& options, CommandForm form, const JobPaths& paths) {
    ProcessRequest request;
    request.program = toolPath;
    if (flavour == PathFlavour::Windows) {
        request.commandLine = windowsCommandLine(toolPath, options, form, paths);
    } else {
        request.arguments = posixArguments(SplitOptions(options), form, paths);
    }
    return request;
}

}  // namespace kw
