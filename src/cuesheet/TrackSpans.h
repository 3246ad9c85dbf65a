#pragma once

#include <QList>
#include <optional>

#include "CueSheet.h"

namespace kw {

// What becomes of an image's audio before its first track's INDEX 01 (a hidden track, or
// the first track's pregap).
enum class HiddenPart { LeaveOut, AddToFirstTrack };

// The part of one image a track takes, in samples: from `start` up to `end` (not
// included); no end means the end of the image.
struct TrackSpan {
    int track = 0;  // index into CueSheet::tracks
    qint64 start = 0;
    std::optional<qint64> end;

    qint64 length(qint64 imageSamples) const { return end.value_or(imageSamples) - start; }
    bool operator==(const TrackSpan&) const = default;
};

// The image one FILE of a sheet names, as the list found it.
struct ImageLength {
    quint32 sampleRate = 0;
    qint64 samples = 0;  // the image's length, exact where its header says
};

// The tracks of the sheet's FILE `file` in its image, in sheet order. A track runs from its
// INDEX 01 to the next track's INDEX 01 in the same file, so a pregap (INDEX 00) belongs to
// the track before it, as players have it; the last track of a file runs to its end. Tracks
// that are not audio, have no index, start at or after the end of the image, or start
// before the track ahead of them are left out, each with a note in `notes`.
QList<TrackSpan> TrackSpans(const CueSheet& sheet, int file, const ImageLength& image,
                            HiddenPart hidden, QList<CueNote>* notes = nullptr);

}  // namespace kw
