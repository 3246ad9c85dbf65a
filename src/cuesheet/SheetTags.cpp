/*
 * Maps the fields of a sheet and one of its tracks to tag names, passing each value through one
 * helper that trims it and drops blanks.
 */
#include "SheetTags.h"

namespace kw {

// `track` must be a valid index into sheet.tracks; it is not checked here. TRACKNUMBER comes from
// the track's own number, not from this index.
QMap<QString, QStringList> SheetTrackTags(const CueSheet& sheet, int track, int trackTotal) {
    QMap<QString, QStringList> fields;
    const auto set = [&fields](const char* name, const QString& value) {
        if (!value.trimmed().isEmpty()) fields.insert(QLatin1String(name), {value.trimmed()});
    };
    const CueTrack& t = sheet.tracks.at(track);
    // A track's REM of nothing but spaces counts as absent and gives way to the disc's.
    const auto either = [&t, &sheet](QStringView rem) {
        const QString own = t.rem(rem);
        return own.trimmed().isEmpty() ? sheet.rem(rem) : own;
    };
    set("ALBUM", sheet.title);
    set("ALBUMARTIST", sheet.performer);
    set("TITLE", t.title);
    set("ARTIST", t.performer.trimmed().isEmpty() ? sheet.performer : t.performer);
    set("COMPOSER", t.songwriter.trimmed().isEmpty() ? sheet.songwriter : t.songwriter);
    set("ISRC", t.isrc);
    set("GENRE", either(u"GENRE"));
    set("DATE", either(u"DATE"));
    set("COMMENT", either(u"COMMENT"));
    set("DISCNUMBER", sheet.rem(u"DISCNUMBER"));
    set("DISCTOTAL", sheet.rem(u"TOTALDISCS"));
    set("TRACKNUMBER", QString::number(t.number));
    // A total of 0 or less leaves the field out.
    if (trackTotal > 0) set("TRACKTOTAL", QString::number(trackTotal));
    return fields;
}

}  // namespace kw
