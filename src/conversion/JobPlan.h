#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "formats/CommandLine.h"
#include "platform/Platform.h"

namespace kw {

// How a step ended. A failed step ends its job as an Error with `errorText` as the reason.
struct StepResult {
    bool ok = true;
    QString errorText;
};

// One step of a job: a coder process, or a task of the program's own (tags, loudness) that
// runs off the GUI thread. A task works on files only; it never touches the models.
struct JobStep {
    ProcessRequest request;            // a coder step
    std::function<StepResult()> task;  // a task step when set
    bool isTask() const { return static_cast<bool>(task); }
};

// What a job does, computed once when the batch is prepared: its files and its steps in
// order. The last step leaves the output at `paths.output`.
struct JobPlan {
    JobPaths paths;
    QList<JobStep> steps;
};

}  // namespace kw
