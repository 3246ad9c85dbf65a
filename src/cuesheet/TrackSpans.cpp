/*
 * Cuts one image into track spans in a single pass over the sheet. Each accepted start also closes
 * the span before it, so a track left out changes no span.
 */
#include "TrackSpans.h"

namespace kw {

QList<TrackSpan> TrackSpans(const CueSheet& sheet, int file, const ImageLength& image,
                            HiddenPart hidden, QList<CueNote>* notes) {
    const auto note = [notes](CueNote::Kind kind, const CueTrack& track) {
        if (notes) notes->append({kind, track.line, track.number, {}, {}});
    };
    QList<TrackSpan> spans;
    for (int i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& track = sheet.tracks[i];
        const std::optional<CueIndex>& start = track.start();
        // A track counts for the file its start lies in, whichever FILE its TRACK line follows.
        if (start ? start->file != file : track.file != file) continue;
        if (!track.isAudio()) {
            note(CueNote::Kind::NotAudio, track);
            continue;
        }
        if (!start) {
            note(CueNote::Kind::NoIndex, track);
            continue;
        }
        if (!track.index01) note(CueNote::Kind::NoIndex01, track);
        const qint64 position = start->sampleAt(image.sampleRate);
        if (position >= image.samples) {
            note(CueNote::Kind::StartsPastEnd, track);
            continue;
        }
        // Compared with the last track kept: of starts 0, 1000, 900 and 2000, the 900 is dropped
        // and the second span is 1000 to 2000. An equal start is dropped too, as it would leave
        // the span before it empty.
        if (!spans.isEmpty() && position <= spans.last().start) {
            note(CueNote::Kind::StartsTooEarly, track);
            continue;
        }
        if (!spans.isEmpty()) spans.last().end = position;
        spans.append({i, position, std::nullopt});
    }
    // Done after the loop, since the check there needs the first track's real start: with 500
    // already set to 0, a second track at 300 would pass.
    if (hidden == HiddenPart::AddToFirstTrack && !spans.isEmpty()) spans.first().start = 0;
    return spans;
}

}  // namespace kw
