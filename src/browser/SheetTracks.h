#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "FileListModel.h"
#include "cuesheet/CueSheet.h"
#include "cuesheet/SheetText.h"
#include "cuesheet/TrackSpans.h"
#include "texts/UiTexts.h"

namespace kw {

// One track of a sheet as the list shows it: where it lies in which image.
struct ListedTrack {
    int sheetTrack = 0;  // index into ListedSheet::sheet.tracks
    QString imageName;   // the file name of its image's row
    ImageLength image;
    TrackSpan span;
};

// A sheet the list found an image of: what it says, how its text was read, the tracks it
// gives and what could not be taken.
struct ListedSheet {
    QString name;  // "Album.cue"; for an embedded sheet the image's name
    QString path;  // the sheet file's path; empty for an embedded sheet
    bool embedded = false;
    QByteArray coding;  // of a sheet file's text
    CodingSource codingSource = CodingSource::Utf8;
    CueSheet sheet;
    QList<CueNote> notes;  // the parser's and the listing's, in that order
    QList<ListedTrack> tracks;

    const CueTrack& cueTrack(int listed) const { return sheet.tracks[tracks[listed].sheetTrack]; }
};

// What the fill knows of a row besides its cells.
struct RowFacts {
    bool cueImage = false;  // its kind can be an image
    std::optional<quint64> sampleCount;
    std::optional<CueSheet> embeddedSheet;
};

// Sheets larger than this are no sheets.
inline constexpr qint64 kMaxSheetBytes = 1024 * 1024;

// Reads the sheets `sheetNames` of `folder` (in the coding chosen for a sheet's path, when
// one is), finds their images among `rows` and appends one row per track. A FILE finds
// the row of its name (also written in another case, or with a folder in front), else a
// row of the same name with another audio extension ("Album.wav" finds "Album.flac"). One
// sheet per image: the one of the image's own name, else the first in name order; a FLAC
// image without a sheet file beside it takes the sheet it carries. An image whose tracks
// are listed is marked covered. Sheets that find no image at all are left out; the others
// are returned in the order read. The part before an image's first track is `hidden`.
QList<std::shared_ptr<const ListedSheet>> ListSheetTracks(
    const QString& folder, const QStringList& sheetNames, QList<FileListRow>& rows,
    const QList<RowFacts>& facts, const QHash<QString, QByteArray>& chosenCodings,
    HiddenPart hidden = HiddenPart::LeaveOut);

// "Album.cue: line 14 not understood".
QString SheetNoteText(const ListedSheet& sheet, const CueNote& note, UiLanguage language);
// The tooltip of a track's row or of an image with a sheet; empty for any other row.
QString SheetRowTip(const FileListRow& row, UiLanguage language);

}  // namespace kw
