#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace kw {

// Sample peak reads the samples as they are; true peak (4× oversampled, ITU-R BS.1770)
// also finds the peaks between them, at about four times the cost of the measurement.
enum class PeakKind { Sample, True };

// One track's gating histogram, kept so that its album can be measured as one programme.
class LoudnessState;

struct TrackLoudness {
    // Integrated loudness in LUFS; nothing when no block passed the gate (silence).
    std::optional<double> loudness;
    double peak = 0;  // the largest of the channels' peaks, linear (1 = full scale)
    std::shared_ptr<const LoudnessState> state;
};

struct LoudnessResult {
    std::optional<TrackLoudness> track;
    QString error;  // why not, when there is no track
};

// EBU R128 integrated loudness of a WAV file's samples in histogram mode, so the memory
// does not grow with the length. Five channels and more follow the WAV order (L R C LFE Ls
// Rs): the LFE channel is left out.
LoudnessResult MeasureWavLoudness(const QString& path, PeakKind peak);

// The integrated loudness of tracks taken as one programme: the gates apply to the blocks
// of them all, so a quiet track weighs by its length and not by its own loudness. Nothing
// when no track has a state or no block passed the gate.
std::optional<double> AlbumLoudness(const QList<TrackLoudness>& tracks);

}  // namespace kw
