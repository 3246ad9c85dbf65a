#pragma once

#include <QString>
#include <optional>

#include "conversion/ConversionJob.h"
#include "conversion/JobPlan.h"
#include "platform/Platform.h"
#include "texts/UiTexts.h"

namespace kw {

// How a job ended, as its row shows it.
struct JobVerdict {
    JobStatus status = JobStatus::Done;
    QString errorText;  // why it failed; empty for Done
};

// A coder step succeeds when its process exited normally with status 0, or its end could
// not be read.
bool CoderStepSucceeded(const std::optional<ProcessExit>& exit);

// An output counts when it holds at least a rounded KiB (more than 512 bytes).
bool OutputCounts(double outputBytes);

// Done only when every step succeeded and the output counts; otherwise Error.
JobStatus EndedJobStatus(bool stepsSucceeded, double outputBytes);

}  // namespace kw
