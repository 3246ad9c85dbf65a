#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "conversion/ConversionJob.h"
#include "platform/Platform.h"
#include "texts/UiTexts.h"

namespace kw {

// What one step of a job did. A coder step keeps its command line as the system's shell takes
// it; a step of the program's own keeps what it does.
struct StepRecord {
    enum class State { NotRun, Running, Ended, NotStarted };
    QString commandLine;  // a coder step
    QString taskName;     // a task step
    State state = State::NotRun;
    std::optional<ProcessExit> exit;  // a coder step that ended, when its end could be read
    bool ok = false;
    // What the coder wrote last to its error stream (at most 2 KiB), or why a task failed.
    QString errorOutput;
    double startTime = 0;  // seconds since local midnight
    double endTime = 0;
};

struct JobRecord {
    QString fileName;    // the source's name, as the conversion list shows it
    QString workOutput;  // the name the steps write; empty when it is the output itself
    QString output;      // the name a done job's output takes
    QList<StepRecord> steps;
    JobStatus status = JobStatus::Pending;
    QString reason;        // why it failed, as its row's tooltip says
    bool renamed = false;  // the work output took its final name
};

// The log of a batch: per job the exact command lines it ran and how each ended.
struct BatchLog {
    double startTime = 0;
    QList<JobRecord> jobs;
};

// A job's coder steps as one line for the shell (sh or cmd.exe): each runs once the one
// before it succeeded, as in the batch.
QString JobCommandLines(const JobRecord& job);

// The whole log as plain text in the language of `texts`.
QString BatchLogText(const BatchLog& log, const TextEntries& texts);

// Writes the text as UTF-8 in one step; false when it could not be written.
bool SaveBatchLog(const QString& path, const QString& text);

}  // namespace kw
