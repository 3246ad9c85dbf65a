#pragma once

#include <QtGlobal>
#include <optional>

namespace kw {

// The time estimate of a running batch, from the KiB of source done so far.

// A running job's partial output stands for part of its source: output bytes over the mean
// ratio (output / source × 100) of the done jobs, in KiB; 0 without a mean ratio.
double RunningSourceKb(double outputBytes, double meanRatio);

// The whole batch's expected seconds: its total KiB over the KiB done, times the elapsed
// seconds, in single precision; nothing while nothing is done or the result is not positive.
std::optional<float> EstimatedTotalSeconds(double batchTotalKb, double doneKb, qint64 elapsed);

}  // namespace kw
