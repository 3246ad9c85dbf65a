/*
 * Turns the record of a batch into a readable log and saves it as a file. BatchLogText writes a
 * start line, then for each job a numbered heading, a reason where one is needed, its steps with
 * times and outcomes, and a note on its work file. Wording comes from TextEntries, so the log
 * follows the language passed in. The small helpers above it format one value each and keep no
 * state.
 */
#include "BatchLog.h"

#include <QTime>
#include <algorithm>
#include <cmath>

#include "audioinfo/Duration.h"
#include "conversion/TerminalText.h"
#include "platform/FileReplace.h"
#include "platform/NativeName.h"

namespace kw {

namespace {

// Wraps at midnight and drops fractions: 90000 seconds leave 3600 and show as 01:00:00. Staying
// below one day keeps the QTime valid; negative input counts as 0.
QString clockText(double secondsOfDay) {
    return QTime::fromMSecsSinceStartOfDay(
               static_cast<int>(std::fmod(std::max(0.0, secondsOfDay), 86400.0) * 1000))
        .toString(QStringLiteral("HH:mm:ss"));
}

// One decimal; a negative duration shows as 0.0.
QString secondsText(double seconds) { return QString::number(std::max(0.0, seconds), 'f', 1); }

QString statusText(JobStatus status, const TextEntries& texts) {
    switch (status) {
        case JobStatus::Pending:
            return texts.TxtLogPending;
        case JobStatus::InProgress:
            return texts.TxtJobInProgress;
        case JobStatus::Done:
            return texts.TxtJobDone;
        case JobStatus::Error:
            return texts.TxtJobError;
        case JobStatus::ReadOnly:
            return texts.TxtJobReadOnly;
        case JobStatus::Break:
            return texts.TxtJobBreak;
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new status has no text.
    return {};
}

QString outcomeText(const StepRecord& step, const TextEntries& texts) {
    switch (step.state) {
        case StepRecord::State::NotRun:
            return texts.TxtLogNotRun;
        case StepRecord::State::Running:
            return texts.TxtLogRunning;
        case StepRecord::State::NotStarted:
            return texts.TxtLogNotStarted;
        case StepRecord::State::Ended:
            break;
    }
    // A step with a command line is judged by how its process exited, and so is one with neither
    // command line nor task name. A step with only a task name has no exit code and is judged by
    // `ok`.
    if (!step.commandLine.isEmpty() || step.taskName.isEmpty()) {
        if (!step.exit) return texts.TxtLogExitUnknown;
        if (!step.exit->crashed) return texts.TxtLogExitCode.arg(step.exit->code);
        // For a crash the code is shown as a signal: code 11 with the name SIGSEGV gives "11
        // (SIGSEGV)", without a name just "11".
        const QString signal =
            step.exit->crashName.isEmpty()
                ? QString::number(step.exit->code)
                : QStringLiteral("%1 (%2)").arg(step.exit->code).arg(step.exit->crashName);
        return texts.TxtLogSignal.arg(signal);
    }
    return step.ok ? texts.TxtLogTaskDone : texts.TxtLogTaskFailed;
}

// A coder's error stream as the terminal would have shown it, so progress written over
// itself reads as its last state.
void appendIndented(QString& out, const QString& text, const QString& indent) {
    const QString shown = TerminalText(text);
    // Empty lines are kept and get the indent too.
    for (const QStringView line : QStringView(shown).split(QLatin1Char('\n')))
        out += indent + line.toString() + QLatin1Char('\n');
}

QString nameOf(const QString& path) {
    // Accepts both separators on every system. Without one, both searches give -1 and mid(0)
    // returns the whole name.
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return DisplayName(path.mid(slash + 1));
}

}  // namespace

// Joins the commands as a shell would chain them, each running only if the one before succeeded.
// Steps without a command line are left out, so a job of tasks alone gives an empty text.
QString JobCommandLines(const JobRecord& job) {
    QStringList lines;
    for (const StepRecord& step : job.steps) {
        if (!step.commandLine.isEmpty()) lines << step.commandLine;
    }
    return lines.join(QStringLiteral(" && "));
}

QString BatchLogText(const BatchLog& log, const TextEntries& texts) {
    QString out = texts.TxtLogBatchStarted.arg(clockText(log.startTime)) + QLatin1Char('\n');
    const QString indent = QStringLiteral("   ");
    for (int j = 0; j < log.jobs.size(); ++j) {
        const JobRecord& job = log.jobs.at(j);
        out += QLatin1Char('\n');
        // The last two values go in through a single arg call, which replaces both markers in one
        // pass, so a file name that contains "%3" is left as it is.
        out += QStringLiteral("%1. %2 — %3\n")
                   .arg(j + 1)
                   .arg(DisplayName(job.fileName), statusText(job.status, texts));
        // A failed coder's own lines follow below; any other reason is told here.
        const bool coderFailed =
            std::any_of(job.steps.begin(), job.steps.end(), [](const StepRecord& step) {
                return !step.commandLine.isEmpty() && step.state == StepRecord::State::Ended &&
                       !step.ok;
            });
        if (!job.reason.isEmpty() && !coderFailed) appendIndented(out, job.reason, indent);
        for (int s = 0; s < job.steps.size(); ++s) {
            const StepRecord& step = job.steps.at(s);
            // Only a step that has begun has a start time to show. An ended one adds its length,
            // as in "10:15:00, 2.3 s"; a running one shows the start alone, and the others show no
            // time.
            const bool ran =
                step.state == StepRecord::State::Ended || step.state == StepRecord::State::Running;
            const QString when = ran ? (step.state == StepRecord::State::Ended
                                            ? QStringLiteral("%1, %2 s")
                                                  .arg(clockText(step.startTime),
                                                       secondsText(step.endTime - step.startTime))
                                            : clockText(step.startTime))
                                     : QString();
            QString head = texts.TxtLogStep.arg(s + 1);
            if (!when.isEmpty()) head += QStringLiteral(", ") + when;
            head += QStringLiteral(": ") + outcomeText(step, texts);
            out += indent + head + QLatin1Char('\n');
            // The second line tells what the step was: its full command, or the task's name where
            // no program was called.
            out += indent + (step.commandLine.isEmpty() ? step.taskName : step.commandLine) +
                   QLatin1Char('\n');
            if (!step.errorOutput.isEmpty())
                appendIndented(out, step.errorOutput, indent + QStringLiteral("| "));
        }
        // A finished job whose work file was renamed gets the renaming line. In any other case
        // with a work name, such as a failed job, the log gives both names, so a file left under
        // the work name can be matched to its output.
        if (!job.workOutput.isEmpty() && job.status == JobStatus::Done && job.renamed) {
            out += indent + texts.TxtLogRenamed.arg(nameOf(job.workOutput), nameOf(job.output)) +
                   QLatin1Char('\n');
        } else if (!job.workOutput.isEmpty()) {
            out += indent + texts.TxtLogWorkName.arg(nameOf(job.workOutput), nameOf(job.output)) +
                   QLatin1Char('\n');
        }
    }
    return out;
}

bool SaveBatchLog(const QString& path, const QString& text) {
    // Writes UTF-8 without a byte order mark on every system; the result is that of
    // WriteWholeFile, so the caller has to report a failure.
    return WriteWholeFile(path, text.toUtf8());
}

}  // namespace kw
