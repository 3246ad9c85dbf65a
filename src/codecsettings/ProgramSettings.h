#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/PathStyle.h"

namespace kw {

// The second settings file, kestrelwave.ini beside kstrlwav.cfg: what the fixed-size record
// has no field for. Each feature keeps its keys in a [section] of its own and reads them
// through the typed accessors, which give the feature's default for a missing key or a value
// of the wrong form; so a missing or broken file, or one written by another version, reads
// as defaults key by key. Keys this version does not know are kept and written back.
//
// The text is UTF-8, one `key=value` a line; blanks around keys and values are not kept,
// and a backslash, CR or LF in a value is written as \\, \r or \n.
class ProgramSettings {
public:
    static QString FilePath(const PathStyle& style, const QString& settingsFolder);

    // The file's values; none when it is missing or cannot be read.
    static ProgramSettings Read(const QString& path);
    // The whole file, as a new file renamed over the old one. False, with the old file left
    // as it was, when it cannot be written (a read-only file, a folder that is missing).
    bool write(const QString& path) const;

    QString text(const QString& section, const QString& key, const QString& fallback = {}) const;
    // A whole number from minimum to maximum, else the fallback.
    int number(const QString& section, const QString& key, int fallback, int minimum,
               int maximum) const;
    // "true" or "false", else the fallback.
    bool flag(const QString& section, const QString& key, bool fallback) const;
    // The position of the value among `names` (compared exactly), else the fallback.
    int choice(const QString& section, const QString& key, const QStringList& names,
               int fallback) const;

    void setText(const QString& section, const QString& key, const QString& value);
    void setNumber(const QString& section, const QString& key, int value);
    void setFlag(const QString& section, const QString& key, bool value);

    bool operator==(const ProgramSettings&) const = default;

private:
    const QString* find(const QString& section, const QString& key) const;

    // Keys before the first section header are kept under the empty name.
    QMap<QString, QMap<QString, QString>> sections_;
};

}  // namespace kw
