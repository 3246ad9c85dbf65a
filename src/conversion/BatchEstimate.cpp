/*
 * Extrapolates a batch's time from the source done so far: 2048 KiB in all with 512 done after 30
 * seconds gives 120 seconds.
 */
#include "BatchEstimate.h"

namespace kw {

double RunningSourceKb(double outputBytes, double meanRatio) {
    if (meanRatio <= 0) return 0;
    // At a ratio of 50, 512000 output bytes stand for 1024000 source bytes, or 1000 KiB.
    return (outputBytes / meanRatio * 100.0) / 1024.0;
}

std::optional<float> EstimatedTotalSeconds(double batchTotalKb, double doneKb, qint64 elapsed) {
    if (doneKb <= 0) return std::nullopt;
    const float total = static_cast<float>(batchTotalKb / doneKb * static_cast<double>(elapsed));
    if (total > 0) return total;
    return std::nullopt;
}

}  // namespace kw
