/*
 * Maps the loudness choice to and from named values in the program settings, using the same word
 * lists both ways.
 */
#include "LoudnessOptions.h"

namespace kw {

namespace {
const QString kSection = QStringLiteral("ReplayGain");
// The position in each list is the enum's numeric value: reading casts the position, writing
// indexes by the value. Reordering the words, or adding an enum value without one, breaks this.
const QStringList kModes = {"Off", "Track", "TrackAndAlbum"};
const QStringList kAlbums = {"Folder", "Tags"};
}  // namespace

LoudnessChoice ReadLoudnessChoice(const ProgramSettings& settings) {
    LoudnessChoice choice;
    choice.mode = static_cast<ReplayGainMode>(settings.choice(kSection, "Mode", kModes, 0));
    choice.peak = settings.flag(kSection, "TruePeak", false) ? PeakKind::True : PeakKind::Sample;
    choice.grouping = static_cast<AlbumGrouping>(settings.choice(kSection, "Albums", kAlbums, 0));
    return choice;
}

void WriteLoudnessChoice(ProgramSettings& settings, const LoudnessChoice& choice) {
    settings.setText(kSection, "Mode", kModes.at(static_cast<int>(choice.mode)));
    settings.setFlag(kSection, "TruePeak", choice.peak == PeakKind::True);
    settings.setText(kSection, "Albums", kAlbums.at(static_cast<int>(choice.grouping)));
}

}  // namespace kw
