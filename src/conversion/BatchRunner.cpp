#include "BatchRunner.h"

#include <QLocale>
#include <algorithm>

#include "audioinfo/Duration.h"
#include "audioinfo/Rounding.h"
#include "conversion/CommandLine.h"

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

QString kbText(double kb, const TextEntries& texts) {
    return QString::number(static_cast<qint64>(roundHalfEven(kb))) + texts.TxtUnitKb;
}

QString caption(int done, int rows, const TextEntries& texts) {
    return texts.TxtFinished + QString::number(done) + texts.TxtOf + QString::number(rows);
}

// A number in the user's number format, as the file list's cells and cmbCbr hold them.
std::optional<double> userNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return value;
}

// An Error row's tooltip: the signal that ended the coder, then the last lines it wrote to
// its error stream, or its exit code when it wrote none.
QString failureText(const std::optional<ProcessExit>& exit, const QString& errorTail,
                    const TextEntries& texts) {
    QStringList lines;
    if (exit && exit->crashed) {
        lines << texts.TxtJobSignal.arg(exit->crashName.isEmpty() ? QString::number(exit->code)
                                                                  : exit->crashName);
    }
    if (!errorTail.isEmpty())
        lines << errorTail;
    else if (exit && !exit->crashed && exit->code != 0)
        lines << texts.TxtJobExitCode.arg(exit->code);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

BatchRunner::BatchRunner(Platform& platform, ConversionHost& host, QObject* parent)
    : QObject(parent), platform_(platform), host_(host) {
    tmrEncode_.setInterval(kTickMs);
    connect(&tmrEncode_, &QTimer::timeout, this, &BatchRunner::tick);
    exitSubscription_ =
        platform_.subscribeProcessExits([this](ProcessHandle h) { onProcessExited(h); });
}

BatchRunner::~BatchRunner() {
    platform_.unsubscribeProcessExits(exitSubscription_);
    clearSlots();
}

// ---- preparation ---------------------------------------------------------------------

bool BatchRunner::PrepareBatch(const CoderSetup& setup, const BatchSource& source) {
    setup_ = setup;
    listedFolder_ = source.listedFolder;
    toolFolder_ = source.toolFolder;
    windowsToolNames_ = source.windowsToolNames;
    flavour_ = platform_.pathStyle().flavour();
    if (!fillConversionList(source)) return false;
    clearSlots();
    if (model_.jobCount() == 0) return false;

    host_.StopPreview();
    slotsInUse_ = setup_.SourceExt == QLatin1String(".wav")
                      ? std::clamp(source.processorCount, 1, kMaxSlots)
                      : 1;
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
    // An estimate of an earlier batch would make the remaining time count down from it.
    display_.pbMaximum = 1;
    display_.pbValue = 0;
    for (int s = 0; s < slotsInUse_; ++s) display_.imProc[s] = SlotPicture::Green;
    display_.lblEncodeTime[2] = caption(0, model_.jobCount(), host_.texts());
    display_.frEncode0Visible = true;
    display_.lblNote = noteText();
    emit displayChanged();
    emit listFocusRequested();
    batchStart_ = static_cast<float>(platform_.timeOfDay());
    running_ = true;
    tmrEncode_.start();
    // The first coders start as soon as the event loop runs, not a tick later.
    queueSlotPass();
    return true;
}

// One row per chosen file. Every row's sample rate is read, chosen or not, so one
// unreadable cell fails the whole preparation; the rows appended before it stay. Chosen files
// that cannot be encoded with these options are left out and counted for the note.
bool BatchRunner::fillConversionList(const BatchSource& source) {
    const TextEntries& texts = host_.texts();
    const bool cbrOptions = setup_.Options.startsWith(QLatin1String("--preset cbr"));
    model_.clear();
    totalSourceKb_ = 0;
    leftOutMpc_ = 0;
    leftOutCbr_ = 0;
    QString sourceExt = setup_.SourceExt;
    for (const BatchFileRow& row : source.rows) {
        const bool chosen = source.allFiles || row.checked;
        const auto rate = userNumber(row.sampleRateText);
        if (!rate) return false;
        if (setup_.TargetExt == QLatin1String(".mpc") && *rate != 44100) {
            leftOutMpc_ += chosen ? 1 : 0;
            continue;
        }
        const auto cbr = userNumber(source.cmbCbrText.value_or(QString()).left(3));
        if (!cbr) return false;
        // Rates below 32 kHz cannot carry constant bitrates above 160 kbps.
        if (cbrOptions && *cbr > 160 && *rate < 32000) {
            leftOutCbr_ += chosen ? 1 : 0;
            continue;
        }
        if (!chosen) continue;
        ConversionJob job;
        job.fileName = row.fileName;
        job.sourceBytes = sizeOf(listedFolder_ + row.fileName);
        job.sourceSize = kbText(job.sourceBytes / 1024.0, texts);
        totalSourceKb_ += job.sourceBytes / 1024.0;
        // The output name as the start will form it: a lossless decode keeps the last
        // decoder's source extension for a file that has none of its own.
        if (IsLosslessSourceExt(sourceExt)) {
            if (const auto decoder = LosslessDecoderFor(row.fileName))
                sourceExt = decoder->sourceExt;
        }
        const JobPaths paths =
            JobPathsFor(flavour_, listedFolder_, row.fileName, sourceExt, setup_.TargetExt);
        job.replacesFile = paths.output != paths.source && platform_.fileExists(paths.output);
        if (job.replacesFile) job.replacesText = texts.TxtJobReplacesFile;
        model_.append(job);
    }
    return true;
}

// "2 files left out: Musepack needs 44100 Hz", and how many existing files go to the trash.
QString BatchRunner::noteText() const {
    const TextEntries& texts = host_.texts();
    QStringList parts;
    const auto leftOut = [&](int count, const QString& reason) {
        if (count == 0) return;
        const QString& form = count == 1 ? texts.TxtNoteLeftOutOne : texts.TxtNoteLeftOutMany;
        parts << form.arg(count).arg(reason);
    };
    leftOut(leftOutMpc_, texts.TxtLeftOutMpcRate);
    leftOut(leftOutCbr_, texts.TxtLeftOutCbrRate);
    const auto& jobs = model_.jobs();
    const int replaced = static_cast<int>(std::count_if(
        jobs.begin(), jobs.end(), [](const ConversionJob& job) { return job.replacesFile; }));
    if (replaced > 0)
        parts << (replaced == 1 ? texts.TxtNoteToTrashOne : texts.TxtNoteToTrashMany).arg(replaced);
    return parts.join(QStringLiteral(" \u00B7 "));
}

void BatchRunner::clearSlots() {
    for (ConversionSlot& slot : slots_) {
        if (slot.handle != 0) platform_.releaseProcess(slot.handle);
        slot = ConversionSlot{};
    }
}

// ---- ticks ---------------------------------------------------------------------------

void BatchRunner::tick() {
    if (!running_) return;
    updateDisplay();
    serviceFreeSlots();
    flushDisplay();
}

// Many jobs may end within one tick: the view and the free-space panel follow once per pass.
void BatchRunner::flushDisplay() {
    if (displayDirty_) {
        displayDirty_ = false;
        emit displayChanged();
    }
    if (freeSpaceDirty_) {
        freeSpaceDirty_ = false;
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

void BatchRunner::serviceFreeSlots() {
    for (int s = 1; s <= slotsInUse_ && running_; ++s) {
        if (!platform_.processRunning(slots_[s - 1].handle)) serviceSlot(s);
    }
}

void BatchRunner::onProcessExited(ProcessHandle handle) {
    if (!running_) return;
    const bool ours =
        std::any_of(slots_.begin(), slots_.begin() + slotsInUse_,
                    [handle](const ConversionSlot& slot) { return slot.handle == handle; });
    if (ours) queueSlotPass();
}

// One full pass in slot order, from the event loop, keeps the lower slot taking the lower
// pending row when several coders end together. The tick's display update is left to the
// tick: only the slots are serviced.
void BatchRunner::queueSlotPass() {
    if (passQueued_) return;
    passQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            passQueued_ = false;
            if (running_) serviceFreeSlots();
            flushDisplay();
        },
        Qt::QueuedConnection);
}

// ---- slot service --------------------------------------------------------------------

void BatchRunner::ServiceSlot(int s) {
    serviceSlot(s);
    flushDisplay();
}

void BatchRunner::serviceSlot(int s) {
    if (s < 1 || s > kMaxSlots) return;
    const ConversionSlot& slot = slots_[s - 1];
    if (slot.job > 0 && model_.job(slot.job - 1).status == JobStatus::InProgress) completeJob(s);
    startNextJob(s);
    endIfNothingLeft();
}

double BatchRunner::sizeOf(const QString& path) const {
    return static_cast<double>(platform_.fileSizeByName(path).value_or(0));
}

void BatchRunner::completeJob(int s) {
    const int j = slots_[s - 1].job - 1;
    judgeJob(s);
    const DoneFigures done = countDone();
    updateEstimate(done.count, done.kb);
    const int rows = model_.jobCount();
    display_.lblEncodeTime[2] = caption(done.count, rows, host_.texts());
    model_.selectRow(j, j + 1 < rows ? j + 1 : j);
    displayDirty_ = true;
    if (done.count >= rows) endBatch();
    if (stopRequested_ && !anyJobRunning()) endBatch();
}

// Done when the coder exited normally with status 0 and its output holds at least a rounded
// KiB; the row's cells follow. A failed job leaves nothing behind: what is at its output path
// was written by its own coder, since an old output was moved away before the start.
void BatchRunner::judgeJob(int s) {
    const ConversionSlot& slot = slots_[s - 1];
    const TextEntries& texts = host_.texts();
    ConversionJob job = model_.job(slot.job - 1);
    const qint64 srcKb = leadingNumber(job.sourceSize);
    const std::optional<ProcessExit> exit = platform_.processExit(slot.handle);
    const bool failed = exit && (exit->crashed || exit->code != 0);
    const double outBytes = sizeOf(job.outputPath);
    job.outputBytes = outBytes;
    const qint64 outKb = static_cast<qint64>(roundHalfEven(outBytes / 1024.0));
    if (!failed && outKb != 0) {
        // A source under half a KiB shows 0 KB: its ratio comes from the byte sizes instead.
        if (srcKb != 0)
            job.ratio = wholeText(outKb * 100.0 / srcKb);
        else
            job.ratio =
                job.sourceBytes > 0 ? wholeText(outBytes * 100.0 / job.sourceBytes) : QString();
        job.sourceSize = QString::number(srcKb) + texts.TxtUnitKb;
        job.outputSize = QString::number(outKb) + texts.TxtUnitKb;
        job.status = JobStatus::Done;
        job.statusText = texts.TxtJobDone;
        display_.imProc[s - 1] = SlotPicture::Green;
        countDoneJob(job);
    } else {
        job.status = JobStatus::Error;
        job.statusText = texts.TxtJobError;
        job.red = true;
        job.bold = true;
        job.errorText = failureText(exit, platform_.processErrorTail(slot.handle), texts);
        if (platform_.fileExists(job.outputPath)) platform_.deleteFile(job.outputPath);
    }
    job.time = FormatDuration(ElapsedSeconds(platform_.timeOfDay(), slot.startTime));
    model_.setJob(slot.job - 1, job);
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
            done.kb += (sizeOf(row.outputPath) / meanRatio * 100.0) / 1024.0;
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

void BatchRunner::updateEstimate(int doneCount, double doneKb) {
    if (slotsInUse_ < model_.jobCount() && doneCount == 1 && !batchTotalComputed_) {
        batchTotalKb_ = totalSourceKb_;
        batchTotalComputed_ = true;
        display_.lblEncodeTime1Visible = true;
        display_.pbVisible = true;
    }
    if (doneKb > 0) {
        const qint64 elapsed = ElapsedSeconds(platform_.timeOfDay(), batchStart_);
        const float total =
            static_cast<float>(batchTotalKb_ / doneKb * static_cast<double>(elapsed));
        if (total > 0) display_.pbMaximum = total;
    }
}

// A lossless decode takes each file's own decoder; everything else keeps the setup.
CommandForm BatchRunner::chooseCoder(const QString& fileName) {
    if (IsLosslessSourceExt(setup_.SourceExt)) {
        if (const auto decoder = LosslessDecoderFor(fileName)) {
            setup_.ToolName = ToolFileName(decoder->tool, windowsToolNames_);
            setup_.Options = decoder->options;
            setup_.SourceExt = decoder->sourceExt;
            return decoder->form;
        }
    }
    return FormForTarget(setup_.TargetExt);
}

void BatchRunner::startNextJob(int s) {
    const int p = nextPendingRow();
    if (p < 0) {
        freeSpaceDirty_ = true;
        return;
    }
    ConversionSlot& slot = slots_[s - 1];
    ConversionJob job = model_.job(p);
    const CommandForm form = chooseCoder(job.fileName);
    const JobPaths paths =
        JobPathsFor(flavour_, listedFolder_, job.fileName, setup_.SourceExt, setup_.TargetExt);
    job.outputPath = paths.output;
    const TextEntries& texts = host_.texts();
    // An old output goes to the trash before the coder may overwrite it; one that cannot go
    // there stays untouched, and then the coder is not started.
    if (platform_.fileExists(paths.output) && !platform_.moveToTrash(paths.output)) {
        job.status = JobStatus::ReadOnly;
        job.statusText = texts.TxtJobReadOnly;
        job.red = true;
        job.bold = true;
        job.errorText = texts.TxtJobNotTrashed;
        model_.setJob(p, job);
        slot.job = p + 1;
        slot.startTime = platform_.timeOfDay();
        freeSpaceDirty_ = true;
        return;
    }
    const ProcessRequest request =
        BuildCommandLine(flavour_, toolFolder_ + setup_.ToolName, setup_.Options, form, paths);
    const ProcessHandle handle = platform_.startProcess(request);
    if (handle != 0) {
        job.status = JobStatus::InProgress;
        job.statusText = texts.TxtJobInProgress;
        if (slot.handle != 0) platform_.releaseProcess(slot.handle);
        slot.handle = handle;
        display_.imProc[s - 1] = SlotPicture::Red;
    } else {
        job.status = JobStatus::ReadOnly;
        job.statusText = texts.TxtJobReadOnly;
    }
    model_.setJob(p, job);
    slot.job = p + 1;
    slot.startTime = platform_.timeOfDay();
    displayDirty_ = true;
    freeSpaceDirty_ = true;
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
    if (!running_) return;
    running_ = false;
    tmrEncode_.stop();
    display_.cmbEncodeEnabled = {false, true};
    display_.pbValue = display_.pbMaximum;
    // Coders that exit between ticks can end a short batch before any tick wrote the time.
    display_.lblEncodeTime[0] = FormatDuration(ElapsedSeconds(platform_.timeOfDay(), batchStart_));
    display_.lblEncodeTime[1] = FormatDuration(0);
    emit displayChanged();
    host_.UpdateWindowTitle(TitleMode::Finished);
    platform_.beep();
    emit batchEnded();
}

void BatchRunner::Stop() {
    if (!running_ || !display_.cmbEncodeEnabled[0]) return;
    stopRequested_ = true;
    const TextEntries& texts = host_.texts();
    for (int row = 0; row < model_.jobCount(); ++row) {
        ConversionJob job = model_.job(row);
        if (job.status != JobStatus::Pending) continue;
        job.status = JobStatus::Break;
        job.statusText = texts.TxtJobBreak;
        job.bold = true;
        model_.setJob(row, job);
    }
    display_.cmbEncodeEnabled[0] = false;
    emit displayChanged();
}

void BatchRunner::Close() {
    if (running_ || !display_.cmbEncodeEnabled[1] || !display_.frEncode0Visible) return;
    host_.UpdateFreeSpacePanel(listedFolder_);
    display_.frEncode0Visible = false;
    display_.lblEncodeTime1Visible = false;
    display_.pbVisible = false;
    emit displayChanged();
    host_.UpdateWindowTitle(TitleMode::Plain);
}

QString BatchRunner::ProgressTitleText(const QString& plainTitle) const {
    return ProgressTitle(display_.lblEncodeTime[2], display_.lblEncodeTime[1],
                         host_.texts().TxtFinished, plainTitle);
}

}  // namespace kw
