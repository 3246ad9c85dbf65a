/*
 * Keeps settings as text in a map of sections, each a map of keys, and converts between that map
 * and the ini file. Read() fills the map line by line and write() produces the text from it again,
 * with Escaped() and Unescaped() as a matching pair around each value. The typed getters go
 * through find() and parse at the moment of the call, so a malformed value stays stored while the
 * caller receives its fallback. Comment lines are not stored, so a rewrite leaves them out.
 */
#include "ProgramSettings.h"

#include <QFile>

#include "SettingsFile.h"
#include "platform/FileReplace.h"

namespace kw {

namespace {

// Larger than any file this program writes; a larger one is no settings file of its.
constexpr qint64 kMaxFileSize = 1 << 20;

// Control characters, and blanks at either end (a read trims a line), are written as \uXXXX.
QString Escaped(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool atEnd = i == 0 || i + 1 == value.size();
        // Doubling the backslash keeps a value such as C:\new from being read back with a line
        // feed in it.
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c.unicode() < 0x20 || (atEnd && c.isSpace()))
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

QString Unescaped(QStringView value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it stands.
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        // Advancing past the escaped character stops the second backslash of a pair from starting
        // another escape.
        const QChar next = value[++i];
        // Here i is at the "u", so the last of the four digits is at i + 4, which must still be
        // inside the value.
        if (next == QLatin1Char('u') && i + 4 < value.size()) {
            bool ok = false;
            const ushort code = value.mid(i + 1, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                // This stops on the last digit; the loop's own increment then moves past it.
                i += 4;
                continue;
            }
        }
        out += next == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
               : next == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                          : next;
    }
    return out;
}

}  // namespace

QString ProgramSettings::FilePath(const PathStyle& style, const QString& settingsFolder) {
    return style.join(settingsFolder, QStringLiteral("kestrelwave.ini"));
}

// Lines that are neither a [section] nor a key=value, and comments (";" or "#"), are passed
// over; a later value of the same key wins.
ProgramSettings ProgramSettings::Read(const QString& path) {
    ProgramSettings settings;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return settings;
    const QString text = QString::fromUtf8(file.readAll());
    QString section;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        // Trimming also removes the CR of a CRLF line end.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toString();
            continue;
        }
        // The first "=" divides the line, so a value may contain more of them: a=b=c gives key a
        // with value b=c.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0) continue;
        const QString key = line.left(equals).trimmed().toString();
        if (key.isEmpty()) continue;
        settings.sections_[section][key] = Unescaped(line.mid(equals + 1).trimmed());
    }
    return settings;
}

bool ProgramSettings::write(const QString& path) const {
    if (IsReadOnlySettingsFile(path)) return false;
    QString text;
    // The map iterates in key order and the empty name sorts first, so keys without a section come
    // before the first header, where Read() finds them again.
    for (auto section = sections_.cbegin(); section != sections_.cend(); ++section) {
        if (section->isEmpty()) continue;
        if (!section.key().isEmpty()) {
            if (!text.isEmpty()) text += QLatin1Char('\n');
            text += QLatin1Char('[') + section.key() + QStringLiteral("]\n");
        }
        for (auto entry = section->cbegin(); entry != section->cend(); ++entry)
            text += entry.key() + QLatin1Char('=') + Escaped(entry.value()) + QLatin1Char('\n');
    }
    return WriteWholeFile(path, text.toUtf8());
}

// The pointer leads into the map, so use it before the settings change. constFind() adds nothing
// for a missing name, unlike operator[].
const QString* ProgramSettings::find(const QString& section, const QString& key) const {
    const auto keys = sections_.constFind(section);
    if (keys == sections_.cend()) return nullptr;
    const auto value = keys->constFind(key);
    return value == keys->cend() ? nullptr : &*value;
}

QString ProgramSettings::text(const QString& section, const QString& key,
                              const QString& fallback) const {
    // A key stored with an empty value counts as present and gives the empty text, not the
    // fallback.
    const QString* value = find(section, key);
    return value ? *value : fallback;
}

int ProgramSettings::number(const QString& section, const QString& key, int fallback, int minimum,
                            int maximum) const {
    const QString* value = find(section, key);
    if (!value) return fallback;
    bool ok = false;
    const int number = value->toInt(&ok);
    return ok && number >= minimum && number <= maximum ? number : fallback;
}

bool ProgramSettings::flag(const QString& section, const QString& key, bool fallback) const {
    const QString* value = find(section, key);
    if (value && *value == QLatin1String("true")) return true;
    if (value && *value == QLatin1String("false")) return false;
    return fallback;
}

int ProgramSettings::choice(const QString& section, const QString& key, const QStringList& names,
                            int fallback) const {
    const QString* value = find(section, key);
    const qsizetype at = value ? names.indexOf(*value) : -1;
    return at >= 0 ? static_cast<int>(at) : fallback;
}

void ProgramSettings::setText(const QString& section, const QString& key, const QString& value) {
    // Creates the section and key if needed. Names are written unescaped, so a key must not
    // contain "=" or a line break.
    sections_[section][key] = value;
}

void ProgramSettings::setNumber(const QString& section, const QString& key, int value) {
    setText(section, key, QString::number(value));
}

void ProgramSettings::setFlag(const QString& section, const QString& key, bool value) {
    setText(section, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

}  // namespace kw
