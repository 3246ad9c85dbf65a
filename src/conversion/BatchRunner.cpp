#include "BatchRunner.h"

#include <algorithm>

#include "audioinfo/Duration.h"
#include "audioinfo/Rounding.h"
#include "conversion/BatchEstimate.h"
#include "conversion/BatchTexts.h"
#include "platform/ShellQuoting.h"
#include "platform/ThreadHandover.h"

namespace kw {

namespace {

// The whole number a cell such as "1953 KB" begins with; 0 when it begins with none.
qint64 leadingNumber(const QString& text) {
    qint64 value = 0;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit()) break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

QString wholeText(double value) {
    return QString::number(static_cast<qint64>(roundHalfEven(value)));
}

}  // namespace

BatchRunner::BatchRunner(Platform& platform, ConversionHost& host, QObject* parent)
    : QObject(parent), platform_(platform), host_(host) {
    tmrEncode_.setInterval(kTickMs);
    connect(&tmrEncode_, &QTimer::timeout, this, &BatchRunner::tick);
    // The next piece of a batch's planning follows the event loop's pass: input, the ticks and
    // the coders' exits are served in between.
    planTimer_.setSingleShot(true);
    planTimer_.setInterval(0);
    connect(&planTimer_, &QTimer::timeout, this, &BatchRunner::planNextSlice);
    taskPool_.setMaxThreadCount(kMaxSlots);
    exitSubscription_ =
        platform_.subscribeProcessExits([this](ProcessHandle h) { onProcessExited(h); });
}

BatchRunner::~BatchRunner() {
    stopPlanning();
    platform_.unsubscribeProcessExits(exitSubscription_);
    // A step still at work reports to this object; the reports left queued die with it.
    taskPool_.waitForDone();
    clearSlots();
}

// ---- preparation ---------------------------------------------------------------------

bool BatchRunner::PrepareBatch(const CoderSetup& setup, const BatchSource& source) {
    stopPlanning();
    auto planner = std::make_unique<BatchPlanner>(setup, source, platform_, host_.texts(),
                                                  kMaxSlots, finisher_);
    // A batch that stops at an unreadable row never starts: it is planned whole.
    planSlice(*planner, planner->readable(), true);
    BatchPlan first = planner->takePlanned();
    if (!planner->finished()) planner_ = std::move(planner);
    return beginBatch(std::move(first), source.listedFolder);
}

bool BatchRunner::startPlan(BatchPlan plan, const QString& listedFolder) {
    stopPlanning();
    return beginBatch(std::move(plan), listedFolder);
}

// A piece ends once it took kPlanSliceSeconds and has a job. The click plans at least the
// first kFirstPlanRows rows, so a batch of a few hundred files starts planned whole as it always
// did, and until it has a job, so a batch without one is refused at once; with `sliced` false
// it plans every row.
void BatchRunner::planSlice(BatchPlanner& planner, bool sliced, bool first) {
    const double start = platform_.timeOfDay();
    int rows = 0;
    planner.planRows([&] {
        ++rows;
        if (!sliced || planner.jobCount() == 0 || (first && rows < kFirstPlanRows)) return false;
        const double spent = platform_.timeOfDay() - start;
        return spent < 0 || spent >= kPlanSliceSeconds;
    });
}

// The first piece of a batch, or all of it; more follow from planNextSlice while planner_ is
// set.
bool BatchRunner::beginBatch(BatchPlan plan, const QString& listedFolder) {
    listedFolder_ = listedFolder;
    model_.reset(std::move(plan.rows));
    plans_ = std::move(plan.jobs);
    groups_ = std::move(plan.groups);
    groupStarted_ = QList<bool>(groups_.size(), false);
    groupsRunning_ = 0;
    endWaitsForGroups_ = false;
    groupNotes_.clear();
    totalSourceKb_ = plan.totalSourceKb;
    startLog();
    refusedLeftOut_.reset();
    if (!plan.readable) return false;
    clearSlots();
    if (model_.jobCount() == 0) {
        stopPlanning();
        refusedLeftOut_ = plan.leftOut;
        return false;
    }

    host_.StopPreview();
    slotsInUse_ = std::clamp(plan.slotsInUse, 1, kMaxSlots);
    display_.cmbEncodeEnabled = {true, false};
    stopRequested_ = false;
    batchTotalKb_ = 0;
    batchTotalComputed_ = false;
    doneCount_ = 0;
    doneKb_ = 0;
    ratioSum_ = 0;
    ratioCount_ = 0;
    nextPending_ = 0;
    displayDirty_ = false;
    freeSpaceDirty_ = false;
    estimateDirty_ = false;
    lastFreeSpaceAt_ = -kFreeSpaceSeconds;
    // An estimate of an earlier batch would make the remaining time count down from it.
    display_.pbMaximum = 1;
    display_.pbValue = 0;
    for (int s = 0; s < slotsInUse_; ++s) display_.imProc[s] = SlotPicture::Green;
    display_.lblEncodeTime[2] = DoneCaption(0, model_.jobCount(), host_.texts());
    display_.frEncode0Visible = true;
    const auto& jobs = model_.jobs();
    replacedFiles_ = static_cast<int>(std::count_if(
        jobs.begin(), jobs.end(), [](const ConversionJob& job) { return job.replacesFile; }));
    // A batch still being planned has its note once every row is planned.
    batchNote_ = planner_ ? QString() : BatchNoteText(plan.leftOut, replacedFiles_, host_.texts());
    display_.lblNote = batchNote_;
    emit displayChanged();
    emit listFocusRequested();
    batchStart_ = static_cast<float>(platform_.timeOfDay());
    // Before the first coder: from here on the work files can be found after a crash.
    journalEntry_ = {plan.workPrefix, plan.workFolders};
    if (!journalFolder_.isEmpty()) journal_.begin(platform_, journalFolder_, journalEntry_);
    passFlushed_ = false;
    lastFlushAt_ = -kTickMs;  // the first coders show as soon as they run
    running_ = true;
    tmrEncode_.start();
    // The first coders start as soon as the event loop runs, not a tick later.
    queueSlotPass();
    if (planner_) planTimer_.start();
    return true;
}

void BatchRunner::planNextSlice() {
    if (!planner_) return;
    planSlice(*planner_, true, false);
    BatchPlan piece = planner_->takePlanned();
    const bool finished = planner_->finished();
    if (finished) planner_.reset();
    const QList<LeftOutCount> leftOut = piece.leftOut;
    QList<JobGroup> groups = std::move(piece.groups);
    appendPlanned(std::move(piece));
    if (finished)
        finishPlanning(leftOut, std::move(groups));
    else
        planTimer_.start();
}

// The rows of a later piece join the list and the log as they would have been at the start; a
// Stop before them made them Break.
void BatchRunner::appendPlanned(BatchPlan piece) {
    const int first = model_.jobCount();
    const TextEntries& texts = host_.texts();
    for (ConversionJob& job : piece.rows) {
        if (job.replacesFile) ++replacedFiles_;
        if (stopRequested_) {
            job.status = JobStatus::Break;
            job.statusText = texts.TxtJobBreak;
            job.bold = true;
        }
    }
    totalSourceKb_ = piece.totalSourceKb;
    plans_.append(std::move(piece.jobs));
    model_.append(std::move(piece.rows));
    appendLog(first);
    if (stopRequested_) {
        for (int j = first; j < log_.jobs.size(); ++j) log_.jobs[j].status = JobStatus::Break;
    }
    // The new folders are in the journal before any of their coders starts.
    if (piece.workFolders.size() > journalEntry_.folders.size()) {
        journalEntry_.folders = piece.workFolders;
        journal_.rewrite(journalEntry_);
    }
    display_.lblEncodeTime[2] = DoneCaption(doneCount_, model_.jobCount(), texts);
    displayDirty_ = true;
    logDirty_ = true;
    if (running_) queueSlotPass();
}

// The last piece: what needed every row (the note's counts, the album groups, the first
// estimate's total) follows, and a batch whose jobs have all ended meanwhile ends.
void BatchRunner::finishPlanning(const QList<LeftOutCount>& leftOut, QList<JobGroup> groups) {
    groups_ = std::move(groups);
    groupStarted_ = QList<bool>(groups_.size(), false);
    batchNote_ = BatchNoteText(leftOut, replacedFiles_, host_.texts());
    display_.lblNote = JoinNotes(QStringList{batchNote_} + groupNotes_);
    if (doneCount_ > 0) startEstimate();
    displayDirty_ = true;
    startReadyGroups();
    endIfNothingLeft();
}

// A new batch, or the runner's end, drops the rows of an earlier one not yet planned.
void BatchRunner::stopPlanning() {
    planTimer_.stop();
    planner_.reset();
}

// The log's records are made with the rows; their command lines, quoted for the system's shell
// as the coders get them, are written when the log is first read (log()).
void BatchRunner::startLog() {
    logFlavour_ = platform_.pathStyle().flavour();
    log_ = BatchLog{};
    log_.startTime = platform_.timeOfDay();
    linesWritten_ = 0;
    appendLog(0);
    logDirty_ = false;
    emit logChanged();
}

void BatchRunner::appendLog(int firstJob) {
    for (int j = firstJob; j < plans_.size(); ++j) {
        const JobPlan& plan = plans_.at(j);
        JobRecord record;
        record.fileName = j < model_.jobCount() ? model_.job(j).fileName : plan.paths.source;
        record.workOutput = plan.workOutput;
        record.output = plan.paths.output;
        for (int s = 0; s < plan.steps.size(); ++s) {
            StepRecord stepRecord;
            if (plan.steps.at(s).isTask()) stepRecord.taskName = plan.taskNames.value(s);
            record.steps << stepRecord;
        }
        log_.jobs << record;
    }
}

const BatchLog& BatchRunner::log() {
    for (; linesWritten_ < log_.jobs.size() && linesWritten_ < plans_.size(); ++linesWritten_) {
        const QList<JobStep>& steps = plans_.at(linesWritten_).steps;
        QList<StepRecord>& records = log_.jobs[linesWritten_].steps;
        for (int s = 0; s < steps.size() && s < records.size(); ++s) {
            if (!steps.at(s).isTask())
                records[s].commandLine = ShellCommandLine(logFlavour_, steps.at(s).request);
        }
    }
    return log_;
}

StepRecord& BatchRunner::stepRecord(int s) {
    const ConversionSlot& slot = slots_[s - 1];
    return log_.jobs[slot.job - 1].steps[slot.step];
}

// Read while the slot still holds the step's process: the next step releases it.
void BatchRunner::recordEndedStep(int s) {
    const ConversionSlot& slot = slots_[s - 1];
    StepRecord& record = stepRecord(s);
    if (record.state != StepRecord::State::Running) return;
    record.state = StepRecord::State::Ended;
    record.endTime = platform_.timeOfDay();
    if (plans_[slot.job - 1].steps.at(slot.step).isTask()) {
        record.ok = slot.taskResult.ok;
        record.errorOutput = slot.taskResult.ok ? slot.taskResult.note : slot.taskResult.errorText;
    } else {
        record.exit = platform_.processExit(slot.handle);
        record.ok = CoderStepSucceeded(record.exit);
        record.errorOutput = platform_.processErrorTail(slot.handle);
    }
    logDirty_ = true;
}

void BatchRunner::clearSlots() {
    for (ConversionSlot& slot : slots_) {
        if (slot.handle != 0) platform_.releaseProcess(slot.handle);
        slot = ConversionSlot{};
    }
    // Reports of steps from an earlier batch no longer have a slot to go to.
    ++batchSerial_;
}

// ---- ticks ---------------------------------------------------------------------------

void BatchRunner::tick() {
    if (!running_) return;
    refreshEstimate();
    updateDisplay();
    serviceFreeSlots();
    flushDisplay();
    passFlushed_ = false;
}

// Many jobs may end within one tick: the list, the area and the free-space panel follow once
// per tick, so what the window redraws does not grow with the number of jobs that ended. A
// new free-space text relays out the whole status bar, so a slot pass between ticks leaves
// it to the tick.
void BatchRunner::flushDisplay(bool withFreeSpace) {
    lastFlushAt_ = platform_.timeOfDay();
    refreshEstimate();
    model_.emitPendingChanges();
    if (logDirty_) {
        logDirty_ = false;
        emit logChanged();
    }
    if (displayDirty_) {
        displayDirty_ = false;
        emit displayChanged();
    }
    // Asking a volume for its free space reads the system's mount table: while the batch
    // runs, the panel follows at most once a second.
    const double sinceFreeSpace = lastFlushAt_ - lastFreeSpaceAt_;
    if (freeSpaceDirty_ && withFreeSpace &&
        (!running_ || sinceFreeSpace < 0 || sinceFreeSpace >= kFreeSpaceSeconds)) {
        freeSpaceDirty_ = false;
        lastFreeSpaceAt_ = lastFlushAt_;
        host_.UpdateFreeSpacePanel(listedFolder_);
    }
}

void BatchRunner::updateDisplay() {
    const qint64 e = ElapsedSeconds(platform_.timeOfDay(), batchStart_);
    const double seconds = static_cast<double>(e);
    display_.pbValue = (display_.pbMaximum > seconds && e >= 0) ? seconds : display_.pbMaximum;
    display_.lblEncodeTime[0] = FormatDuration(e);
    const double left = display_.pbMaximum - display_.pbValue;
    const qint64 r = left > 0 ? static_cast<qint64>(roundHalfEven(left)) : 0;
    display_.lblEncodeTime[1] = FormatDuration(r);
    displayDirty_ = true;
    host_.UpdateWindowTitle(TitleMode::Progress);
}

bool BatchRunner::slotBusy(int s) const {
    const ConversionSlot& slot = slots_[s - 1];
    return slot.taskRunning || slot.sideRunning || platform_.processRunning(slot.handle);
}

void BatchRunner::serviceFreeSlots() {
    for (int s = 1; s <= slotsInUse_ && running_; ++s) {
        if (!slotBusy(s)) serviceOneSlot(s);
    }
}

void BatchRunner::onProcessExited(ProcessHandle handle) {
    if (!running_) return;
    const bool ours =
        std::any_of(slots_.begin(), slots_.begin() + slotsInUse_,
                    [handle](const ConversionSlot& slot) { return slot.handle == handle; });
    if (ours) queueSlotPass();
}

void BatchRunner::onTaskEnded(int s, int serial, const StepResult& result) {
    if (serial != batchSerial_) return;
    ConversionSlot& slot = slots_[s - 1];
    slot.taskRunning = false;
    slot.taskResult = result;
    if (running_) queueSlotPass();
}

void BatchRunner::onSideTaskEnded(int s, int serial) {
    if (serial != batchSerial_) return;
    slots_[s - 1].sideRunning = false;
    if (running_) queueSlotPass();
}

// A group whose jobs have all ended runs its task; the batch ends only after it.
void BatchRunner::startReadyGroups() {
    for (qsizetype g = 0; g < groups_.size(); ++g) {
        if (groupStarted_[g] || !groups_[g].task) continue;
        QList<bool> done;
        bool ended = true;
        for (const int j : groups_[g].jobs) {
            const JobStatus status = model_.job(j).status;
            ended = ended && status != JobStatus::Pending && status != JobStatus::InProgress;
            done << (status == JobStatus::Done);
        }
        if (!ended) continue;
        groupStarted_[g] = true;
        ++groupsRunning_;
        StartOnPool(taskPool_, [this, work = groups_[g].task, done, serial = batchSerial_] {
            const StepResult result = work(done);
            QMetaObject::invokeMethod(
                this, HandedOver([this, serial, result] { onGroupEnded(serial, result); }),
                Qt::QueuedConnection);
        });
    }
}

void BatchRunner::onGroupEnded(int serial, const StepResult& result) {
    if (serial != batchSerial_) return;
    --groupsRunning_;
    if (!result.note.isEmpty()) {
        groupNotes_ << result.note;
        display_.lblNote = JoinNotes(QStringList{batchNote_} + groupNotes_);
        emit displayChanged();
    }
    if (groupsRunning_ == 0 && endWaitsForGroups_) {
        endWaitsForGroups_ = false;
        endBatch();
    }
}

// One full pass in slot order, from the event loop, keeps the lower slot taking the lower
// pending row when several coders end together. The views follow the first pass after a
// tick at once, unless the tick showed its changes less than half a tick ago, and the later
// ones at the next tick (or the batch's end): at most two redraws a tick, however many jobs
// end in it.
void BatchRunner::queueSlotPass() {
    if (passQueued_) return;
    passQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            passQueued_ = false;
            if (running_) serviceFreeSlots();
            // A pass just after the tick's own flush would redraw the window twice within a
            // few milliseconds: it shows its changes only half a tick after the last flush.
            const double sinceFlush = platform_.timeOfDay() - lastFlushAt_;
            if (!passFlushed_ && (sinceFlush < 0 || sinceFlush >= kTickMs / 2000.0)) {
                passFlushed_ = true;
                flushDisplay(!running_);
            }
        },
        Qt::QueuedConnection);
}

// ---- slot service --------------------------------------------------------------------

void BatchRunner::ServiceSlot(int s) {
    serviceOneSlot(s);
    flushDisplay();
}

// A running job whose step ended goes on with its next step in the same slot; after its
// last step, or a failed one, it is judged and the slot takes the lowest pending job.
void BatchRunner::serviceOneSlot(int s) {
    if (s < 1 || s > kMaxSlots) return;
    ConversionSlot& slot = slots_[s - 1];
    if (slot.taskRunning) return;
    if (slot.job > 0 && model_.job(slot.job - 1).status == JobStatus::InProgress) {
        recordEndedStep(s);
        const bool stepSucceeded = endedStepSucceeded(s);
        if (stepSucceeded && slot.step + 1 < plans_[slot.job - 1].steps.size()) {
            ++slot.step;
            ConversionJob job = model_.job(slot.job - 1);
            if (!startStep(s, job)) markNotStarted(s, job);
            model_.setJobLater(slot.job - 1, job);
            return;
        }
        completeJob(s, stepSucceeded);
    }
    startNextJob(s);
    endIfNothingLeft();
}

double BatchRunner::sizeOf(const QString& path) const {
    return static_cast<double>(platform_.fileSizeByName(path).value_or(0));
}

bool BatchRunner::endedStepSucceeded(int s) const {
    const ConversionSlot& slot = slots_[s - 1];
    if (plans_[slot.job - 1].steps.at(slot.step).isTask()) return slot.taskResult.ok;
    return CoderStepSucceeded(platform_.processExit(slot.handle));
}

// Why the job's ended step failed: a task's own words, or what its coder left behind.
QString BatchRunner::endedStepFailure(int s) const {
    const ConversionSlot& slot = slots_[s - 1];
    const JobPlan& plan = plans_[slot.job - 1];
    if (plan.steps.at(slot.step).isTask()) return slot.taskResult.errorText;
    const QString failure = CoderFailureText(
        platform_.processExit(slot.handle), platform_.processErrorTail(slot.handle), host_.texts());
    const QString form = plan.failureForms.value(slot.step);
    return form.isEmpty() ? failure : form.arg(failure);
}

void BatchRunner::completeJob(int s, bool stepsSucceeded) {
    const int j = slots_[s - 1].job - 1;
    judgeJob(s, stepsSucceeded);
    startReadyGroups();
    startEstimate();
    const int rows = model_.jobCount();
    display_.lblEncodeTime[2] = DoneCaption(doneCount_, rows, host_.texts());
    model_.selectRow(j, j + 1 < rows ? j + 1 : j);
    displayDirty_ = true;
    if (doneCount_ >= rows) endBatch();
    if (stopRequested_ && !anyJobRunning()) endBatch();
}

// Done when every step succeeded, the output holds at least a rounded KiB and it took its
// final name; the row's cells follow. A job that did not end Done leaves nothing behind: its
// work files are removed, and an existing file of the output's name was never touched.
void BatchRunner::judgeJob(int s, bool stepsSucceeded) {
    const ConversionSlot& slot = slots_[s - 1];
    const TextEntries& texts = host_.texts();
    const JobPlan& plan = plans_[slot.job - 1];
    ConversionJob job = model_.job(slot.job - 1);
    const qint64 srcKb = leadingNumber(job.sourceSize);
    const double outBytes = sizeOf(job.outputPath);
    job.outputBytes = outBytes;
    JobVerdict verdict{EndedJobStatus(stepsSucceeded, outBytes), {}};
    const Commit commit = verdict.status == JobStatus::Done ? commitOutput(plan) : Commit::Done;
    if (commit == Commit::NotTrashed) {
        verdict = {JobStatus::ReadOnly, texts.TxtJobNotTrashed};
        job.statusText = texts.TxtJobReadOnly;
    } else if (commit == Commit::NotRenamed) {
        verdict = {JobStatus::Error, texts.TxtJobNotRenamed};
        job.statusText = texts.TxtJobError;
    }
    if (verdict.status == JobStatus::Done) {
        job.outputPath = plan.paths.output;
        const qint64 outKb = static_cast<qint64>(roundHalfEven(outBytes / 1024.0));
        // A source under half a KiB shows 0 KB: its ratio comes from the byte sizes instead.
        if (srcKb != 0)
            job.ratio = wholeText(outKb * 100.0 / srcKb);
        else
            job.ratio =
                job.sourceBytes > 0 ? wholeText(outBytes * 100.0 / job.sourceBytes) : QString();
        job.sourceSize = QString::number(srcKb) + texts.TxtUnitKb;
        job.outputSize = QString::number(outKb) + texts.TxtUnitKb;
        job.statusText = texts.TxtJobDone;
        job.gain = slot.taskResult.gain;
        if (!slot.taskResult.note.isEmpty()) {
            job.noteText = job.noteText.isEmpty()
                               ? slot.taskResult.note
                               : job.noteText + QLatin1Char('\n') + slot.taskResult.note;
        }
        display_.imProc[s - 1] = SlotPicture::Green;
        countDoneJob(job);
    } else {
        if (verdict.status == JobStatus::Error && commit == Commit::Done) {
            job.statusText = texts.TxtJobError;
            verdict.errorText = endedStepFailure(s);
        }
        job.red = true;
        job.bold = true;
        job.errorText = verdict.errorText;
        if (platform_.fileExists(job.outputPath)) platform_.deleteFile(job.outputPath);
    }
    removeWorkFiles(plan, verdict.status == JobStatus::Done);
    job.status = verdict.status;
    job.time = FormatDuration(ElapsedSeconds(platform_.timeOfDay(), slot.startTime));
    model_.setJobLater(slot.job - 1, job);
    JobRecord& record = log_.jobs[slot.job - 1];
    record.status = verdict.status;
    record.reason = verdict.errorText;
    record.renamed = verdict.status == JobStatus::Done && !plan.workOutput.isEmpty();
    logDirty_ = true;
    emit jobEnded(slot.job - 1, verdict);
}

// A done job's part of the figures, from the sizes read at preparation and at its end. A
// file changed after that is not read again.
void BatchRunner::countDoneJob(const ConversionJob& job) {
    ++doneCount_;
    doneKb_ += job.sourceBytes / 1024.0;
    if (job.sourceBytes > 0) {
        ratioSum_ += job.outputBytes / job.sourceBytes * 100.0;
        ++ratioCount_;
    }
}

// The done jobs and the KiB of source done so far. Only the running jobs, at most one per
// slot, are looked up now: a running job's partial output stands for part of its source.
BatchRunner::DoneFigures BatchRunner::countDone() const {
    DoneFigures done{doneCount_, doneKb_};
    const double meanRatio = ratioCount_ > 0 ? ratioSum_ / ratioCount_ : 0;
    if (meanRatio <= 0) return done;
    for (int s = 1; s <= slotsInUse_; ++s) {
        const ConversionSlot& slot = slots_[s - 1];
        if (slot.job == 0) continue;
        const ConversionJob& row = model_.job(slot.job - 1);
        if (row.status == JobStatus::InProgress)
            done.kb += RunningSourceKb(sizeOf(row.outputPath), meanRatio);
    }
    return done;
}

bool BatchRunner::anyJobRunning() const {
    for (int s = 1; s <= slotsInUse_; ++s) {
        const int job = slots_[s - 1].job;
        if (job > 0 && model_.job(job - 1).status == JobStatus::InProgress) return true;
    }
    return false;
}

// Rows never return to Pending, so the first pending row only moves down the list.
int BatchRunner::nextPendingRow() {
    const int rows = model_.jobCount();
    while (nextPending_ < rows && model_.job(nextPending_).status != JobStatus::Pending)
        ++nextPending_;
    return nextPending_ < rows ? nextPending_ : -1;
}

// A job ended: the estimate shows from the first done job on, when rows outnumber slots. The
// total is the whole batch's: a batch still being planned computes it with its last piece.
void BatchRunner::startEstimate() {
    if (!planner_ && slotsInUse_ < model_.jobCount() && doneCount_ >= 1 && !batchTotalComputed_) {
        batchTotalKb_ = totalSourceKb_;
        batchTotalComputed_ = true;
        display_.lblEncodeTime1Visible = true;
        display_.pbVisible = true;
    }
    estimateDirty_ = true;
}

// The running outputs' sizes are read once per display refresh, not at each job's end: many
// short jobs end between two refreshes.
void BatchRunner::refreshEstimate() {
    if (!estimateDirty_) return;
    estimateDirty_ = false;
    const DoneFigures done = countDone();
    const qint64 elapsed = ElapsedSeconds(platform_.timeOfDay(), batchStart_);
    if (const auto total = EstimatedTotalSeconds(batchTotalKb_, done.kb, elapsed))
        display_.pbMaximum = *total;
}

void BatchRunner::startNextJob(int s) {
    const int p = nextPendingRow();
    if (p < 0) {
        freeSpaceDirty_ = true;
        return;
    }
    ConversionSlot& slot = slots_[s - 1];
    ConversionJob job = model_.job(p);
    job.outputPath = plans_[p].writtenOutput();
    slot.job = p + 1;
    slot.step = 0;
    slot.startTime = platform_.timeOfDay();
    freeSpaceDirty_ = true;
    if (!startStep(s, job)) markNotStarted(s, job);
    model_.setJobLater(p, job);
    displayDirty_ = true;
}

// Starts the slot's current step; a task goes to the pool, a coder is started directly.
bool BatchRunner::startStep(int s, ConversionJob& job) {
    ConversionSlot& slot = slots_[s - 1];
    const JobStep& step = plans_[slot.job - 1].steps.at(slot.step);
    if (step.isTask() && step.alongside) {
        slot.sideRunning = true;
        StartOnPool(taskPool_, [this, work = step.task, s, serial = batchSerial_] {
            work();
            QMetaObject::invokeMethod(this,
                                      HandedOver([this, s, serial] { onSideTaskEnded(s, serial); }),
                                      Qt::QueuedConnection);
        });
        // The log shows it ended as it starts: its result reaches the job through its finish.
        StepRecord& side = stepRecord(s);
        side.startTime = side.endTime = platform_.timeOfDay();
        side.state = StepRecord::State::Ended;
        side.ok = true;
        logDirty_ = true;
        ++slot.step;
        return startStep(s, job);
    }
    StepRecord& record = stepRecord(s);
    record.startTime = platform_.timeOfDay();
    record.state = StepRecord::State::Running;
    logDirty_ = true;
    if (step.isTask()) {
        slot.taskRunning = true;
        slot.taskResult = {};
        StartOnPool(taskPool_, [this, work = step.task, s, serial = batchSerial_] {
            const StepResult result = work();
            QMetaObject::invokeMethod(
                this, HandedOver([this, s, serial, result] { onTaskEnded(s, serial, result); }),
                Qt::QueuedConnection);
        });
    } else {
        const ProcessHandle handle = platform_.startProcess(step.request);
        if (handle == 0) {
            record.state = StepRecord::State::NotStarted;
            return false;
        }
        if (slot.handle != 0) platform_.releaseProcess(slot.handle);
        slot.handle = handle;
    }
    job.status = JobStatus::InProgress;
    log_.jobs[slot.job - 1].status = JobStatus::InProgress;
    job.statusText = host_.texts().TxtJobInProgress;
    display_.imProc[s - 1] = SlotPicture::Red;
    return true;
}

// A coder that cannot be started ends its job as ReadOnly; the slot keeps its last handle.
void BatchRunner::markNotStarted(int s, ConversionJob& job) {
    job.status = JobStatus::ReadOnly;
    job.statusText = host_.texts().TxtJobReadOnly;
    removeWorkFiles(plans_[slots_[s - 1].job - 1], false);
    log_.jobs[slots_[s - 1].job - 1].status = job.status;
    logDirty_ = true;
    emit jobEnded(slots_[s - 1].job - 1, {job.status, {}});
}

// What a job wrote on the way: its intermediate files and, unless it was renamed into
// place, its work output.
void BatchRunner::removeWorkFiles(const JobPlan& plan, bool renamed) {
    QStringList files = plan.scratch;
    if (!plan.workOutput.isEmpty() && !renamed) files << plan.workOutput;
    for (const QString& file : files) {
        if (platform_.fileExists(file)) platform_.deleteFile(file);
    }
}

// The output is complete: an existing file of its final name goes to the trash, and the work
// output takes that name. A file that cannot go to the trash stays as it is, and so does the
// name when the rename fails; the work output is removed either way.
BatchRunner::Commit BatchRunner::commitOutput(const JobPlan& plan) {
    if (plan.workOutput.isEmpty()) return Commit::Done;
    // The rename refuses a taken name, so most outputs take theirs in one call and only a
    // refused one looks for a file to move to the trash.
    if (platform_.renameFile(plan.workOutput, plan.paths.output)) return Commit::Done;
    if (!platform_.fileExists(plan.paths.output)) return Commit::NotRenamed;
    if (!platform_.moveToTrash(plan.paths.output)) return Commit::NotTrashed;
    return platform_.renameFile(plan.workOutput, plan.paths.output) ? Commit::Done
                                                                    : Commit::NotRenamed;
}

// ---- the end ---------------------------------------------------------------------------

// A batch whose last jobs end Error, ReadOnly or Break would otherwise never reach its end:
// once nothing is pending or running, it ends as a finished batch does.
void BatchRunner::endIfNothingLeft() {
    if (!running_) return;
    if (nextPendingRow() >= 0 || anyJobRunning()) return;
    endBatch();
}

void BatchRunner::endBatch() {
    // Rows still to be planned end the batch with their last piece (finishPlanning).
    if (!running_ || planner_) return;
    startReadyGroups();
    if (groupsRunning_ > 0) {
        endWaitsForGroups_ = true;
        return;
    }
    running_ = false;
    tmrEncode_.stop();
    // Every job was judged and its work files removed.
    journal_.end();
    display_.cmbEncodeEnabled = {false, true};
    refreshEstimate();
    display_.pbValue = display_.pbMaximum;
    // Coders that exit between ticks can end a short batch before any tick wrote the time.
    display_.lblEncodeTime[0] = FormatDuration(ElapsedSeconds(platform_.timeOfDay(), batchStart_));
    display_.lblEncodeTime[1] = FormatDuration(0);
    displayDirty_ = true;
    flushDisplay();
    host_.UpdateWindowTitle(TitleMode::Finished);
    platform_.beep();
    emit batchEnded();
}

void BatchRunner::stop() {
    if (!running_ || !display_.cmbEncodeEnabled[0]) return;
    stopRequested_ = true;
    const TextEntries& texts = host_.texts();
    for (int row = 0; row < model_.jobCount(); ++row) {
        ConversionJob job = model_.job(row);
        if (job.status != JobStatus::Pending) continue;
        job.status = JobStatus::Break;
        job.statusText = texts.TxtJobBreak;
        job.bold = true;
        model_.setJobLater(row, job);
        if (row < log_.jobs.size()) log_.jobs[row].status = JobStatus::Break;
    }
    display_.cmbEncodeEnabled[0] = false;
    displayDirty_ = true;
    logDirty_ = true;
    flushDisplay();
}

void BatchRunner::close() {
    if (running_ || !display_.cmbEncodeEnabled[1] || !display_.frEncode0Visible) return;
    host_.UpdateFreeSpacePanel(listedFolder_);
    display_.frEncode0Visible = false;
    display_.lblEncodeTime1Visible = false;
    display_.pbVisible = false;
    emit displayChanged();
    host_.UpdateWindowTitle(TitleMode::Plain);
}

void BatchRunner::showRefusal(const QString& reason) {
    const QString note = JoinNotes({reason, batchNote_});
    if (!display_.frEncode0Visible || display_.lblNote == note) return;
    display_.lblNote = note;
    emit displayChanged();
}

QString BatchRunner::progressTitleText(const QString& plainTitle) const {
    return ProgressTitle(display_.lblEncodeTime[2], display_.lblEncodeTime[1],
                         host_.texts().TxtFinished, plainTitle);
}

}  // namespace kw
