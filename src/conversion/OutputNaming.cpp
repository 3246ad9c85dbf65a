/*
 * Builds the path an output is written to from a pattern and one source's tags. OutputPathFor
 * settles the folder; NameFromPattern then has walkPattern split the pattern into fields and
 * literal text, gathers them into one PathName per level and passes the levels it keeps through
 * finishedName. Characters are replaced while a name is gathered, but its length, end and device
 * name can be judged only once it is whole. A missing value travels as an empty optional, which
 * drops a folder level or brings in the source's file name.
 */
#include "OutputNaming.h"

#include <QRegularExpression>

namespace kw {

namespace {

// Room for the work name's prefix, " (2)" and the extension within the 255 bytes a name may
// have on most file systems.
constexpr qsizetype kMaxNameBytes = 200;

// Several values become one text: "A", " " and "B" give "A, B". A tag of blanks alone counts as
// missing, so callers need to test only the optional.
std::optional<QString> tagValue(const NamingSource& source, const char* key) {
    const QStringList values = source.tags.value(QString::fromLatin1(key));
    QStringList kept;
    for (const QString& value : values) {
        if (!value.trimmed().isEmpty()) kept << value.trimmed();
    }
    if (kept.isEmpty()) return std::nullopt;
    return kept.join(QStringLiteral(", "));
}

// A number as players show it: "03" for track 3, a text that is no number as it stands.
std::optional<QString> numberValue(const NamingSource& source, const char* key, int digits) {
    const std::optional<QString> value = tagValue(source, key);
    if (!value) return value;
    bool ok = false;
    const int number = value->toInt(&ok);
    // "3/12" does not parse and goes on as text; SafeNamePart later makes it "3_12". `digits` is a
    // least width: with 2, 7 gives "07" and 112 stays "112".
    if (!ok || number < 0) return value;
    return QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
}

std::optional<QString> yearValue(const NamingSource& source) {
    static const QRegularExpression year(QStringLiteral("\\d{4}"));
    for (const char* key : {"DATE", "YEAR", "ORIGINALDATE"}) {
        const std::optional<QString> value = tagValue(source, key);
        if (!value) continue;
        // The first key with a value decides, even without four digits in a row: DATE "2004-05-17"
        // gives "2004", while DATE "unknown" is returned as it is and YEAR is not asked.
        const QRegularExpressionMatch match = year.match(*value);
        return match.hasMatch() ? match.captured() : *value;
    }
    return std::nullopt;
}

bool refusedOnWindows(QChar c) {
    return c.unicode() < 0x20 || QStringView(u"\\:*?\"<>|").contains(c);
}

QChar safeChar(QChar c, PathFlavour flavour) {
    // Both slashes are refused whatever the flavour, so one left in a value cannot open a folder
    // level.
    const bool refused = c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() == 0 ||
                         (flavour == PathFlavour::Windows && refusedOnWindows(c));
    return refused ? QChar(QLatin1Char('_')) : c;
}

// Names Windows keeps for devices, whatever their extension.
bool deviceName(const QString& name) {
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot counts: "nul.live" matches, "Console" does not.
    return device.match(name.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

// Cuts a name to kMaxNameBytes of UTF-8, never inside a character. A character takes at least
// a byte, so a tag of megabytes is cut to that many characters first.
QString cutToLength(QString name) {
    if (name.size() > kMaxNameBytes) {
        // The unit at kMaxNameBytes is the first one cut off. If it is a low surrogate, its high
        // half just before it must go too.
        const bool split = name.at(kMaxNameBytes).isLowSurrogate();
        name.truncate(split ? kMaxNameBytes - 1 : kMaxNameBytes);
    }
    // 200 units can still take more bytes: 200 times "é" is 400 bytes and is chopped to 100
    // characters. The cut above keeps this loop short, as it encodes the whole text again each
    // round.
    while (name.toUtf8().size() > kMaxNameBytes) {
        name.chop(name.size() > 1 && name.at(name.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    return name;
}

// One name of the output's path, as the file system will take it.
struct PathName {
    QString text;
    bool complete = true;  // every field in it had a value
    bool fromTags = false;
};

QString finishedName(PathName name, PathFlavour flavour) {
    QString text = name.text.trimmed();
    // A name without tag values keeps its length. The cut can leave a blank or a dot at the end,
    // so it must come before the second trim and the Windows steps.
    if (name.fromTags) text = cutToLength(text).trimmed();
    if (flavour == PathFlavour::Windows) {
        // Windows drops dots and blanks at the end of a name, so "Vol." and "Vol" would meet.
        while (text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char(' '))) text.chop(1);
        if (deviceName(text)) text += QLatin1Char('_');
    }
    // On POSIX a tag of ".." becomes "__" and cannot climb a folder. On Windows the loop above has
    // already emptied such a name, which the caller then passes over.
    if (!text.isEmpty() && text.count(QLatin1Char('.')) == text.size())
        text = QString(text.size(), QLatin1Char('_'));
    return text;
}

bool isSeparator(QChar c, PathFlavour flavour) {
    return c == QLatin1Char('/') || (flavour == PathFlavour::Windows && c == QLatin1Char('\\'));
}

const NameField* fieldNamed(QStringView name) {
    for (const NameField& field : NameFields()) {
        // The comparison heeds case, so %Artist% stays literal. The pointer stays valid because
        // the list is static and const.
        if (name == QLatin1String(field.name)) return &field;
    }
    return nullptr;
}

// Calls `visit(field, literal)` for each part of a pattern in order: a known field, or a
// run of literal text (an unknown %name% stays literal).
template <typename Visit>
void walkPattern(const QString& pattern, Visit visit) {
    qsizetype literalStart = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        // In "100% %artist%" the sign at 3 pairs with the one at 5, but " " is no field. Only `i`
        // moves on, so the sign at 5 can still open %artist%, and "100% " is visited before it as
        // one literal.
        const qsizetype close =
            pattern.at(i) == QLatin1Char('%') ? pattern.indexOf(QLatin1Char('%'), i + 1) : -1;
        const NameField* field =
            close > i ? fieldNamed(QStringView(pattern).mid(i + 1, close - i - 1)) : nullptr;
        if (!field) {
            ++i;
            continue;
        }
        if (i > literalStart)
            visit(nullptr, QStringView(pattern).mid(literalStart, i - literalStart));
        visit(field, QStringView());
        i = close + 1;
        literalStart = i;
    }
    if (literalStart < pattern.size()) visit(nullptr, QStringView(pattern).mid(literalStart));
}

}  // namespace

const QList<NameField>& NameFields() {
    static const QList<NameField> fields = {
        {"artist", [](const NamingSource& s) { return tagValue(s, "ARTIST"); }},
        // An album of one artist often names no album artist.
        {"albumartist",
         [](const NamingSource& s) {
             const std::optional<QString> value = tagValue(s, "ALBUMARTIST");
             return value ? value : tagValue(s, "ARTIST");
         }},
        {"album", [](const NamingSource& s) { return tagValue(s, "ALBUM"); }},
        {"track", [](const NamingSource& s) { return numberValue(s, "TRACKNUMBER", 2); }},
        {"disc", [](const NamingSource& s) { return numberValue(s, "DISCNUMBER", 1); }},
        {"title", [](const NamingSource& s) { return tagValue(s, "TITLE"); }},
        {"year", yearValue},
        {"genre", [](const NamingSource& s) { return tagValue(s, "GENRE"); }},
        {"filename", [](const NamingSource& s) { return std::optional<QString>(s.fileName); },
         false, false, true},
    };
    return fields;
}

bool PatternReadsTags(const QString& pattern) {
    bool reads = false;
    // An unknown %name% arrives as a null field and so does not ask for tags.
    walkPattern(pattern, [&reads](const NameField* field, QStringView) {
        if (field && field->readsTags) reads = true;
    });
    return reads;
}

QString SafeNamePart(const QString& value, PathFlavour flavour) {
    QString out = value;
    // Replacing comes before trimming: a tab at the end is "_" by then on Windows and stays, while
    // on POSIX it is trimmed.
    for (QChar& c : out) c = safeChar(c, flavour);
    return out.trimmed();
}

QString NameFromPattern(const QString& pattern, const NamingSource& source, PathFlavour flavour) {
    // One name exists from the start, so names.last() is valid even for an empty pattern.
    QList<PathName> names(1);
    walkPattern(pattern, [&](const NameField* field, QStringView literal) {
        if (!field) {
            for (const QChar c : literal) {
                if (isSeparator(c, flavour))
                    names.append(PathName{});
                else
                    names.last().text += safeChar(c, flavour);
            }
            return;
        }
        const std::optional<QString> value = field->value(source);
        if (!value) {
            // Text around the field is still gathered, but the flag rejects the whole name:
            // without a TITLE, "%track% - %title%" does not end up as "03 -".
            names.last().complete = false;
            return;
        }
        if (field->raw) {
            // The file name goes in unchanged and leaves fromTags alone: by itself it is not
            // shortened, but beside a tag value in the same name it is cut along with it.
            names.last().text += *value;
            return;
        }
        const QStringList parts =
            field->keepsFolders ? value->split(QLatin1Char('/')) : QStringList{*value};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) names.append(PathName{});
            names.last().text += SafeNamePart(parts.at(i), flavour);
            names.last().fromTags = true;
        }
    });
    QStringList path;
    // All names but the last are folders. Without an ALBUM, "%artist%/%album%/%title%" gives
    // "Artist/Title". Empty levels go as well, so a pattern beginning with "/" still gives a
    // relative path.
    for (qsizetype i = 0; i + 1 < names.size(); ++i) {
        if (!names.at(i).complete) continue;
        const QString name = finishedName(names.at(i), flavour);
        if (!name.isEmpty()) path << name;
    }
    QString last = names.last().complete ? finishedName(names.last(), flavour) : QString();
    if (last.isEmpty()) last = source.fileName;
    path << last;
    return path.join(flavour == PathFlavour::Windows ? QLatin1Char('\\') : QLatin1Char('/'));
}

std::optional<QString> ChosenOutputFolder(const QString& folder, const PathStyle& style) {
    QString path = folder.trimmed();
    if (style.flavour() == PathFlavour::Windows) {
        // This comes first because the expression knows only backslashes: "C:/Music" passes.
        // "C:Music" and "\Music" are refused, since they depend on the current folder or drive.
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        static const QRegularExpression full(QStringLiteral("^([A-Za-z]:\\\\|\\\\\\\\[^\\\\])"));
        if (!full.match(path).hasMatch()) return std::nullopt;
    } else if (!path.startsWith(QLatin1Char('/'))) {
        return std::nullopt;
    }
    return style.withTrailingSeparator(path);
}

std::optional<QString> OutputPathFor(const OutputNaming& naming, const QString& listedFolder,
                                     const NamingSource& source, const QString& extension,
                                     const PathStyle& style) {
    std::optional<QString> folder = listedFolder;
    if (!naming.nextToSources) folder = ChosenOutputFolder(naming.folder, style);
    if (!folder) return std::nullopt;
    // The default pattern takes the file name untouched, without the changes finishedName would
    // make.
    const QString name = naming.pattern == OutputNaming::defaultPattern()
                             ? source.fileName
                             : NameFromPattern(naming.pattern, source, style.flavour());
    // Nothing is put between the parts: `listedFolder` must already end with a separator and
    // `extension` must bring its own dot.
    return *folder + name + extension;
}

}  // namespace kw
