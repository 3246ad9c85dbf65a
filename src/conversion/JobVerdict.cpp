/*
 * Turns a coder's exit and the output's size into success or failure.
 */
#include "JobVerdict.h"

#include "audioinfo/Rounding.h"

namespace kw {

bool CoderStepSucceeded(const std::optional<ProcessExit>& exit) {
    return !exit || (!exit->crashed && exit->code == 0);
}

// 512 bytes make 0.5, rounded to 0; 513 round to 1.
bool OutputCounts(double outputBytes) { return roundHalfEven(outputBytes / 1024.0) != 0; }

JobStatus EndedJobStatus(bool stepsSucceeded, double outputBytes) {
    return stepsSucceeded && OutputCounts(outputBytes) ? JobStatus::Done : JobStatus::Error;
}

}  // namespace kw
