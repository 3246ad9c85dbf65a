#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <utility>

#include "formats/CommandLine.h"
#include "platform/Platform.h"

namespace kw {

// How a step ended. A failed step ends its job as an Error with `errorText` as the reason.
struct StepResult {
    StepResult(bool ok = true, QString errorText = {}, QString note = {}, QString gain = {})
        : ok(ok), errorText(std::move(errorText)), note(std::move(note)), gain(std::move(gain)) {}
    bool ok = true;
    QString errorText;
    // Something a Done job's row should tell all the same (tags that could not be written).
    QString note;
    // The track gain written into the output ("-6.48 dB"), for the row's Gain cell.
    QString gain;
};

// One step of a job: a coder process, or a task of the program's own (tags, loudness) that
// runs off the GUI thread. A task works on files only; it never touches the models.
struct JobStep {
    ProcessRequest request;            // a coder step
    std::function<StepResult()> task;  // a task step when set
    // A task that runs beside the step after it (a measurement beside the encoder): the job
    // goes on at once, and its later steps wait until both have ended. Its result is not the
    // job's; it hands what it found to a later step itself.
    bool alongside = false;
    bool isTask() const { return static_cast<bool>(task); }
};

// What a job does, computed once when the batch is prepared: its files and its steps in
// order. The steps leave the output at `workOutput`; once they all succeeded the runner moves
// an existing file of the final name (`paths.output`) to the trash and renames the work
// output into place, so a half-written file never carries the final name.
struct JobPlan {
    JobPaths paths;
    QString workOutput;   // empty: the steps write `paths.output` itself
    QStringList scratch;  // intermediate files, removed when the job ends, however it ends
    QList<JobStep> steps;
    // By step index: the form ("Decoding failed: %1") that wraps what a failed coder left, so
    // the row says which step it was.
    QMap<int, QString> failureForms;
    // By step index: what a task step does, as the batch's log tells it.
    QMap<int, QString> taskNames;
    // Where the steps write.
    const QString& writtenOutput() const {
        return workOutput.isEmpty() ? paths.output : workOutput;
    }
};

}  // namespace kw
