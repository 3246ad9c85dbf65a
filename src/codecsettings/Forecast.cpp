/*
 * Estimates the average output bitrate of each lossy codec from the option panels.
 * ForecastBitrates() goes through the targets in menu order, EstimateOf() picks the codec's
 * estimator, and that one reads the mode index first and then the control this mode uses. Controls
 * translate to kbit/s by list position, slider value, formula or entry text. Nothing is stored
 * between calls, so a new forecast is needed after an option changes.
 */
#include "Forecast.h"

#include <array>
#include <cmath>

#include "audioinfo/Rounding.h"
#include "formats/CodecKind.h"

namespace kw {

namespace {

// The forecast of a command line, whatever its text says.
constexpr qint32 kCommandLineKbps = 224;

qint32 roundedKbps(double value) { return static_cast<qint32>(roundHalfEven(value)); }

// LAME's documented average bitrates of -V 0 to -V 9 for typical music.
constexpr std::array<qint32, 10> kLameVbrKbps = {245, 225, 190, 175, 165, 130, 115, 100, 85, 65};

// Looks up a figure by the selected position; no selection (-1) or a position past the figures
// gives none, which is not a failure. The figures must stay in the order in which the list was
// filled: index 1 of cmbPreset is --preset extreme, 234.
std::optional<qint32> EntryKbps(const ComboState& list, std::initializer_list<qint32> kbpsByEntry) {
    if (list.index < 0 || list.index >= static_cast<int>(kbpsByEntry.size())) return std::nullopt;
    return *(kbpsByEntry.begin() + list.index);
}

// A failed estimate stops the forecast; an absent one is simply none.
struct Estimate {
    // Set only by Mp3Estimate() for an unreadable constant-bitrate text; it ends the loop in
    // ForecastBitrates().
    bool failed = false;
    std::optional<qint32> kbps;
};

Estimate Mp3Estimate(const OptionPanels& panels) {
    switch (panels.combo(OptCombo::cmbMode).index) {
        // The first four presets keep their figures by list position; "fast standard" is
        // -V 2 and both "medium" presets are -V 4.
        case 0:
            return {false, EntryKbps(panels.combo(OptCombo::cmbPreset),
                                     {320, 234, 198, 149, kLameVbrKbps[2], kLameVbrKbps[4],
                                      kLameVbrKbps[4]})};
        case 1:
            return {false, Mp3VbrBitrate(panels.slider(OptSlider::sliVbr).value)};
        case 2:
            return {false, panels.slider(OptSlider::sliAbr).value};
        case 3: {
            const std::optional<qint32> kbps = ParseCbrText(panels.combo(OptCombo::cmbCbr).text());
            return {!kbps.has_value(), kbps};
        }
        case 4:
            return {false, kCommandLineKbps};
        default:
            return {};
    }
}

Estimate OggEstimate(const OptionPanels& panels) {
    switch (panels.combo(OptCombo::cmbModeOgg).index) {
        case 0:
            return {false, OggQualityBitrate(panels.slider(OptSlider::sliPresetOgg).value)};
        case 1:
            return {false, panels.slider(OptSlider::sliAbrOgg).value};
        case 2:
            return {false, kCommandLineKbps};
        default:
            return {};
    }
}

Estimate MpcEstimate(const OptionPanels& panels) {
    switch (panels.combo(OptCombo::cmbModeMpc).index) {
        case 0:
            return {false, EntryKbps(panels.combo(OptCombo::cmbPresetMpc),
                                     {270, 240, 210, 180, 130, 90, 60})};
        case 1:
            return {false, MpcQualityBitrate(panels.slider(OptSlider::sliMpc).value)};
        case 2:
            return {false, kCommandLineKbps};
        default:
            return {};
    }
}

// opusenc holds its average close to the asked bitrate in every mode.
Estimate OpusEstimate(const OptionPanels& panels) {
    const int mode = panels.combo(OptCombo::cmbModeOpus).index;
    if (mode >= 0 && mode <= 2) return {false, panels.slider(OptSlider::sliOpus).value};
    if (mode == 3) return {false, kCommandLineKbps};
    return {};
}

Estimate EstimateOf(CodecKind kind, const OptionPanels& panels) {
    switch (kind) {
        case CodecKind::Mp3:
            return Mp3Estimate(panels);
        case CodecKind::Ogg:
            return OggEstimate(panels);
        case CodecKind::Mpc:
            return MpcEstimate(panels);
        case CodecKind::Opus:
            return OpusEstimate(panels);
        default:
            return {};
    }
}

}  // namespace

std::optional<qint32> Mp3VbrBitrate(int quality) {
    if (quality < 0 || quality >= static_cast<int>(kLameVbrKbps.size())) return std::nullopt;
    return kLameVbrKbps[static_cast<std::size_t>(quality)];
}

// q is the quality in tenths. Each range has its own line, and they meet without a drop: 39 gives
// 126.4, rounded to 126, 40 gives 128, and 90 gives 320. The last range is whole-numbered and
// needs no rounding. Together they cover exactly the -10 to 100 of sliPresetOgg.
std::optional<qint32> OggQualityBitrate(int q) {
    if (q >= -10 && q < 0) return roundedKbps(q * 1.9 + 64);
    if (q >= 0 && q < 40) return roundedKbps(q * 1.6 + 64);
    if (q >= 40 && q < 80) return roundedKbps(q * 3.2);
    if (q >= 80 && q < 90) return roundedKbps(q * 6.4 - 256);
    if (q >= 90 && q <= 100) return q * 18 - 1300;
    return std::nullopt;
}

// Whole-number formulas over tenths of quality; the default slider value 60 falls in the last
// range and gives 60 * 3 + 30 = 210.
std::optional<qint32> MpcQualityBitrate(int q) {
    if (q >= 0 && q < 20) return q * 2 + 20;
    if (q >= 20 && q < 30) return q * 3;
    if (q >= 30 && q < 40) return q * 4 - 50;
    if (q >= 40 && q < 50) return q * 5 - 70;
    if (q >= 50 && q <= 100) return q * 3 + 30;
    return std::nullopt;
}

// Shorter numbers bring their blank along: "96 kbps" is cut to "96 ", and trimming leaves 96.
std::optional<qint32> ParseCbrText(const QString& entryText) {
    bool ok = false;
    const qint32 kbps = entryText.left(3).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return kbps;
}

ExpectedBitrates ForecastBitrates(const OptionPanels& panels) {
    const QList<CodecKind> targets = TargetsOf(EncoderButton::Lossy);
    // Starts with none for each target, so a break leaves the remaining ones at none while the
    // list keeps its full length. MP3 comes first in menu order, so its failure leaves all four
    // without a forecast.
    ExpectedBitrates result(targets.size());
    for (qsizetype panel = 0; panel < targets.size(); ++panel) {
        const Estimate estimate = EstimateOf(targets.at(panel), panels);
        if (estimate.failed) break;
        result[panel] = estimate.kbps;
    }
    return result;
}

}  // namespace kw
