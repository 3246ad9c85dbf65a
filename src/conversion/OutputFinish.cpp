#include "OutputFinish.h"

#include <algorithm>

#include "audioinfo/Probes.h"

namespace kw {

namespace {

std::optional<AudioFileInfo> probe(const QString& path, CodecKind kind) {
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
    return InfoOf(kind).probe(path.left(cut), path.mid(cut));
}

// The MPEG probe times a stream without a frame count from its first frames.
bool estimated(const AudioFileInfo& info, CodecKind kind) {
    return kind == CodecKind::Mp3 && info.bitrateApproximate;
}

}  // namespace

LengthVerdict CompareLengths(const QString& source, CodecKind sourceKind, const QString& output,
                             CodecKind targetKind) {
    const auto out = probe(output, targetKind);
    if (!out || !out->durationSeconds) return LengthVerdict::Unreadable;
    if (targetKind == CodecKind::Mpc && !MpcStreamComplete(output)) return LengthVerdict::Shorter;
    const auto in = probe(source, sourceKind);
    if (!in || !in->durationSeconds) return LengthVerdict::Fits;  // nothing to hold it to
    const double sourceSeconds = *in->durationSeconds;
    const double tolerance = estimated(*in, sourceKind) || estimated(*out, targetKind)
                                 ? std::max(1.0, sourceSeconds * 0.02)
                                 : 1.0;
    return *out->durationSeconds + tolerance < sourceSeconds ? LengthVerdict::Shorter
                                                             : LengthVerdict::Fits;
}

StepResult FinishOutput(const FinishRequest& request) {
    if (CompareLengths(request.source, request.sourceKind, request.output, request.targetKind) !=
        LengthVerdict::Fits)
        return {false, request.shorterText, {}};
    return {};
}

}  // namespace kw
