#include "Loudness.h"

#include <ebur128.h>

#include <cmath>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "loudness/WavPcm.h"

namespace kw {

class LoudnessState {
public:
    explicit LoudnessState(ebur128_state* state) : state_(state) {}
    ~LoudnessState() { ebur128_destroy(&state_); }
    LoudnessState(const LoudnessState&) = delete;
    LoudnessState& operator=(const LoudnessState&) = delete;
    ebur128_state* get() const { return state_; }

private:
    ebur128_state* state_;
};

namespace {

// A block of about a second: large enough that the per-call cost does not count.
constexpr qsizetype kFramesPerBlock = 48000;

// libebur128 1.2 keeps tables that all its states share and rewrites them at every
// ebur128_init, without a lock, while other states read them as they take samples and give
// their loudness; measure steps run on several threads. A start of a measurement waits until
// no other state is inside the library, and the others may read together.
std::shared_mutex& libraryTables() {
    static std::shared_mutex tables;
    return tables;
}

std::optional<double> finite(double loudness) {
    if (!std::isfinite(loudness)) return std::nullopt;
    return loudness;
}

}  // namespace

LoudnessResult MeasureWavLoudness(const QString& path, PeakKind peakKind) {
    LoudnessResult result;
    const std::optional<WavFormat> format = ReadWavFormat(path, &result.error);
    if (!format) return result;
    const int mode =
        EBUR128_MODE_I | EBUR128_MODE_HISTOGRAM |
        (peakKind == PeakKind::True ? EBUR128_MODE_TRUE_PEAK : EBUR128_MODE_SAMPLE_PEAK);
    ebur128_state* raw = nullptr;
    {
        const std::unique_lock<std::shared_mutex> rewriting(libraryTables());
        raw = ebur128_init(static_cast<unsigned>(format->channels), format->sampleRate, mode);
    }
    if (!raw) {
        result.error = QStringLiteral("the loudness of %1 channels at %2 Hz cannot be measured")
                           .arg(format->channels)
                           .arg(format->sampleRate);
        return result;
    }
    auto state = std::make_shared<LoudnessState>(raw);
    const bool read = ReadWavSamples(
        path, *format, kFramesPerBlock,
        [&](const float* frames, qsizetype count) {
            const std::shared_lock<std::shared_mutex> reading(libraryTables());
            return ebur128_add_frames_float(raw, frames, static_cast<size_t>(count)) ==
                   EBUR128_SUCCESS;
        },
        &result.error);
    if (!read) return result;
    TrackLoudness track;
    double loudness = 0;
    const std::shared_lock<std::shared_mutex> reading(libraryTables());
    if (ebur128_loudness_global(raw, &loudness) != EBUR128_SUCCESS) {
        result.error = QStringLiteral("the loudness could not be measured");
        return result;
    }
    track.loudness = finite(loudness);
    for (unsigned c = 0; c < static_cast<unsigned>(format->channels); ++c) {
        double peak = 0;
        const int rc = peakKind == PeakKind::True ? ebur128_true_peak(raw, c, &peak)
                                                  : ebur128_sample_peak(raw, c, &peak);
        if (rc == EBUR128_SUCCESS) track.peak = std::max(track.peak, peak);
    }
    track.state = std::move(state);
    result.track = std::move(track);
    result.error.clear();
    return result;
}

std::optional<double> AlbumLoudness(const QList<TrackLoudness>& tracks) {
    std::vector<ebur128_state*> states;
    for (const TrackLoudness& track : tracks) {
        if (track.state) states.push_back(track.state->get());
    }
    if (states.empty()) return std::nullopt;
    double loudness = 0;
    const std::shared_lock<std::shared_mutex> reading(libraryTables());
    if (ebur128_loudness_global_multiple(states.data(), states.size(), &loudness) !=
        EBUR128_SUCCESS)
        return std::nullopt;
    return finite(loudness);
}

}  // namespace kw
