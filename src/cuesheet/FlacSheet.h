#pragma once

#include <QString>
#include <optional>

#include "CueSheet.h"

namespace kw {

// The sheet a FLAC file carries within itself: the text of its CUESHEET comment, or else
// its CUESHEET metadata block (positions in samples, no titles). Such a sheet describes that
// file alone (ParseCueSheet's oneImage, named `imageName`). Only the metadata blocks are
// read, and of those only the comment and the cue sheet: a picture is skipped, not read.
// Nothing when the file is no FLAC file or carries no sheet.
std::optional<CueSheet> ReadFlacSheet(const QString& path, const QString& imageName);

}  // namespace kw
