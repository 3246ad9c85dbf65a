#pragma once

#include "codecsettings/ProgramSettings.h"
#include "conversion/LoudnessSteps.h"

namespace kw {

// The [ReplayGain] section of the second settings file: Mode (Off, Track, TrackAndAlbum),
// TruePeak and Albums (Folder, Tags). Off, sample peak and folders by default.
LoudnessChoice ReadLoudnessChoice(const ProgramSettings& settings);
void WriteLoudnessChoice(ProgramSettings& settings, const LoudnessChoice& choice);

}  // namespace kw
