#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "CueSheet.h"

namespace kw {

// The tags a sheet gives its track `track` (an index into sheet.tracks), in the field names
// of the tag copy: the disc's TITLE is the ALBUM and its PERFORMER the ALBUMARTIST (and the
// ARTIST of a track without one), the track's TITLE, PERFORMER, SONGWRITER (COMPOSER) and
// ISRC, REM GENRE, DATE and COMMENT (the track's own before the disc's), REM DISCNUMBER and
// TOTALDISCS (DISCNUMBER, DISCTOTAL), and TRACKNUMBER with `trackTotal` as TRACKTOTAL. A
// field the sheet leaves empty is not set.
QMap<QString, QStringList> SheetTrackTags(const CueSheet& sheet, int track, int trackTotal);

}  // namespace kw
