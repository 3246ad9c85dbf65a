#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "OptionPanels.h"

namespace kw {

// Expected output bitrates in kbit/s of the targets of toolbar button 1 in menu order (MP3,
// Ogg Vorbis, Musepack, Opus); none where the options give no estimate.
using ExpectedBitrates = QList<std::optional<qint32>>;

// From the selected mode of each panel. When a panel's estimate cannot be worked out (an
// unreadable constant-bitrate text), that panel and the ones after it get none.
ExpectedBitrates ForecastBitrates(const OptionPanels& panels);

// The estimates of single controls, exposed for the tables that define them.
// LAME's average for -V 0 .. -V 9 (sliVbr); none outside.
std::optional<qint32> Mp3VbrBitrate(int quality);
std::optional<qint32> OggQualityBitrate(int tenths);
std::optional<qint32> MpcQualityBitrate(int tenths);
// The first three characters of a constant-bitrate entry, blanks trimmed, as an integer
// ("320 kbps" -> 320, " 8 kbps" -> 8); none when they are not a number.
std::optional<qint32> ParseCbrText(const QString& entryText);

}  // namespace kw
