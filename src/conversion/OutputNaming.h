#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/PathStyle.h"

namespace kw {

// Where a batch puts its outputs and what it calls them: the Output tab's choice.
struct OutputNaming {
    static QString defaultPattern() { return QStringLiteral("%filename%"); }

    bool nextToSources = true;  // else in `folder`
    QString folder;
    // Fields in percent signs (%artist%), "/" for subfolders; the target's extension follows.
    QString pattern = defaultPattern();

    // The plain name beside the source, which needs no tags.
    bool isPlain() const { return nextToSources && pattern == defaultPattern(); }
    bool operator==(const OutputNaming&) const = default;
};

// What the fields of a pattern read for one source.
struct NamingSource {
    // The source's name without its folder and extension: the name its output had always.
    QString fileName;
    // Its tags as ReadTags gives them (TITLE, TRACKNUMBER…); empty when none were read.
    QMap<QString, QStringList> tags;
};

// One field of a pattern, written %name%. Its value is nothing when the source lacks it; a
// field whose values are folders of their own (keepsFolders) may hold "/" between them, the
// others never make more than a part of one name.
struct NameField {
    const char* name;
    std::optional<QString> (*value)(const NamingSource& source);
    bool readsTags = true;
    bool keepsFolders = false;
    // Its value is already a valid name in the output's folder (the source's own name).
    bool raw = false;
};
const QList<NameField>& NameFields();

// Whether any field of `pattern` reads tags, so that the sources' tags must be read first.
bool PatternReadsTags(const QString& pattern);

// A value as part of one name of `flavour`: "/" and "\" (and on Windows : * ? " < > | and the
// control characters) become "_", blanks at the ends go.
QString SafeNamePart(const QString& value, PathFlavour flavour);

// The output's path below its folder, without the extension, names joined by the flavour's
// separator. A folder level with a field the source lacks is left out; a last name with one
// is the source's file name. No name is "." or "..", none ends with a dot or a blank on
// Windows, so no value can lead out of the output folder.
QString NameFromPattern(const QString& pattern, const NamingSource& source, PathFlavour flavour);

// The full path of an output: the folder (the listed folder when next to the sources) and
// the pattern's path with `extension` after it. Nothing when the chosen folder is no full
// path, which would depend on the program's working folder.
std::optional<QString> OutputPathFor(const OutputNaming& naming, const QString& listedFolder,
                                     const NamingSource& source, const QString& extension,
                                     const PathStyle& style);

// The chosen folder as outputs are put into it, ending with the separator; nothing when it
// is not a full path.
std::optional<QString> ChosenOutputFolder(const QString& folder, const PathStyle& style);

}  // namespace kw
