#pragma once

#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <array>
#include <memory>

#include "conversion/BatchLog.h"
#include "conversion/BatchPlan.h"
#include "conversion/BatchSource.h"
#include "conversion/CoderSetup.h"
#include "conversion/ConversionHost.h"
#include "conversion/ConversionListModel.h"
#include "conversion/JobVerdict.h"
#include "conversion/ProgressDisplay.h"
#include "conversion/WorkJournal.h"
#include "platform/Platform.h"

namespace kw {

// One of the eight process slots. `job` is 1-based (0: none yet); `step` is the index of
// the job's step that runs or ran last.
struct ConversionSlot {
    int job = 0;
    int step = 0;
    ProcessHandle handle = 0;
    double startTime = 0;
    bool taskRunning = false;  // an in-process step is still at work
    bool sideRunning = false;  // a step that runs beside the others is still at work
    StepResult taskResult;     // what the last in-process step reported
};

// Runs a prepared batch: at most SlotsInUse jobs at a time, each job's steps in order in
// its slot. It has no thread of its own: `tmrEncode` (100 ms) calls tick(), which refreshes
// the display, polls the slots in ascending order and services every free one (judge the
// step that ended, start the job's next step, or judge the job and start the lowest
// pending one). The start of a batch, a coder's exit and an in-process step's end also
// trigger a slot pass from the event loop straight away, so no slot idles until the next
// tick. In-process steps run on a small pool and report back to this thread. Tests call
// tick() and ServiceSlot() directly.
class BatchRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSlots = 8;
    static constexpr int kTickMs = 100;
    // How long one piece of a batch's planning keeps the event loop waiting, at most about.
    static constexpr double kPlanSliceSeconds = 0.02;
    static constexpr int kFirstPlanRows = 256;

    BatchRunner(Platform& platform, ConversionHost& host, QObject* parent = nullptr);
    ~BatchRunner() override;

    // Plans the batch from the file list (BatchPlanner) and starts it. False when no batch
    // starts: no row chosen, or a sample-rate cell or the cmbCbr text is not a number (rows
    // planned before that stay in the list). A large batch starts with the rows planned
    // within a slice of kPlanSliceSeconds (at least kFirstPlanRows); the rest follow a slice
    // per event-loop pass, and the note line, the album groups and the first estimate wait
    // for the last of them.
    bool PrepareBatch(const CoderSetup& setup, const BatchSource& source);
    // Starts a planned batch; false, with its rows listed, when it has no job or is not
    // readable.
    bool startPlan(BatchPlan plan, const QString& listedFolder);
    // What the last batch that started nothing left out, though every row was readable (none
    // chosen: an empty list); nothing when it started or a row was unreadable.
    const std::optional<QList<LeftOutCount>>& refusedLeftOut() const { return refusedLeftOut_; }
    // True while rows of the running batch are still being planned.
    bool isPlanning() const { return planner_ != nullptr; }

    // The last step of every job PrepareBatch plans (FinishOutput); none when empty. Tests
    // whose files exist only in a fake file system set their own.
    void setFinisher(OutputFinisher finisher) { finisher_ = std::move(finisher); }
    // Where each batch keeps its journal while it runs (the settings folder), so that a start
    // after a crash removes its work files; none when empty.
    void setJournalFolder(const QString& folder) { journalFolder_ = folder; }
    const WorkJournal& journal() const { return journal_; }
    // The plan PrepareBatch would start, with this runner's last step and texts.
    BatchPlan planFor(const CoderSetup& setup, const BatchSource& source) const {
        return PlanBatch(setup, source, platform_, host_.texts(), kMaxSlots, finisher_);
    }

    void tick();
    void ServiceSlot(int s);  // 1-based
    void stop();              // cmbEncode(0)
    void close();             // cmbEncode(1); only after the batch has ended
    // Why the window refused a request while the area is shown ("Close the conversion area
    // first"), on the note line ahead of the batch's own note.
    void showRefusal(const QString& reason);

    ConversionListModel& model() { return model_; }
    const ConversionListModel& model() const { return model_; }
    const ProgressDisplayState& display() const { return display_; }
    QTimer& tmrEncode() { return tmrEncode_; }

    // True from PrepareBatch until the batch's end actions ran.
    bool isRunning() const { return running_; }
    int SlotsInUse() const { return slotsInUse_; }
    bool StopRequested() const { return stopRequested_; }
    double BatchTotalKb() const { return batchTotalKb_; }
    float BatchStart() const { return batchStart_; }
    const ConversionSlot& slot(int s) const { return slots_.at(s - 1); }
    const JobPlan& plan(int row) const { return plans_.at(row); }
    // What the batch ran so far, job by job (the rows of the conversion list). The command
    // lines are written when the log is first asked for, not at the batch's start.
    const BatchLog& log();

    // The window title for TitleMode::Progress.
    QString progressTitleText(const QString& plainTitle) const;

signals:
    // The display state changed; the view mirrors it.
    void displayChanged();
    // The conversion list should take the keyboard focus (batch start).
    void listFocusRequested();
    // A job's row has its final status.
    void jobEnded(int row, const kw::JobVerdict& verdict);
    void batchEnded();
    // The log has news; sent at most once per slot pass.
    void logChanged();

private:
    void updateDisplay();
    void serviceFreeSlots();
    void serviceOneSlot(int s);
    bool slotBusy(int s) const;
    void flushDisplay(bool withFreeSpace = true);
    void onProcessExited(ProcessHandle handle);
    void queueSlotPass();
    struct DoneFigures {
        int count = 0;
        double kb = 0;
    };
    void onTaskEnded(int s, int serial, const StepResult& result);
    void onSideTaskEnded(int s, int serial);
    void startReadyGroups();
    void onGroupEnded(int serial, const StepResult& result);
    bool endedStepSucceeded(int s) const;
    QString endedStepFailure(int s) const;
    void completeJob(int s, bool stepsSucceeded);
    void judgeJob(int s, bool stepsSucceeded);
    DoneFigures countDone() const;
    void countDoneJob(const ConversionJob& job);
    bool anyJobRunning() const;
    int nextPendingRow();
    void startEstimate();
    void refreshEstimate();
    void startNextJob(int s);
    bool startStep(int s, ConversionJob& job);
    void markNotStarted(int s, ConversionJob& job);
    bool beginBatch(BatchPlan plan, const QString& listedFolder);
    void planSlice(BatchPlanner& planner, bool sliced, bool first);
    void planNextSlice();
    void appendPlanned(BatchPlan piece);
    void finishPlanning(const QList<LeftOutCount>& leftOut, QList<JobGroup> groups);
    void stopPlanning();
    void noteWorkFolders(const BatchPlan& plan);
    void startLog();
    void appendLog(int firstJob);
    void recordEndedStep(int s);
    StepRecord& stepRecord(int s);
    enum class Commit { Done, NotTrashed, NotRenamed };
    Commit commitOutput(const JobPlan& plan);
    void removeWorkFiles(const JobPlan& plan, bool renamed);
    void endBatch();
    void endIfNothingLeft();
    void clearSlots();
    double sizeOf(const QString& path) const;

    Platform& platform_;
    ConversionHost& host_;
    ConversionListModel model_;
    QList<JobPlan> plans_;
    QList<JobGroup> groups_;
    QList<bool> groupStarted_;
    int groupsRunning_ = 0;
    bool endWaitsForGroups_ = false;
    QStringList groupNotes_;
    BatchLog log_;
    bool logDirty_ = false;
    PathFlavour logFlavour_ = PathFlavour::Posix;
    int linesWritten_ = 0;                   // the log's jobs before it have their command lines
    std::unique_ptr<BatchPlanner> planner_;  // the rows of the batch not yet planned
    QTimer planTimer_;
    std::optional<QList<LeftOutCount>> refusedLeftOut_;
    int replacedFiles_ = 0;  // rows whose output replaces a file
    WorkJournalEntry journalEntry_;
    OutputFinisher finisher_ = FinishOutput;
    ProgressDisplayState display_;
    QTimer tmrEncode_;
    QThreadPool taskPool_;
    int exitSubscription_ = 0;
    int batchSerial_ = 0;
    bool passQueued_ = false;
    bool passFlushed_ = false;  // a slot pass showed its changes since the last tick
    double lastFlushAt_ = 0;    // the time of day the views last heard of the changes

    QString journalFolder_;
    WorkJournal journal_;
    QString listedFolder_;
    QString batchNote_;  // files left out and files to the trash
    std::array<ConversionSlot, kMaxSlots> slots_{};
    int slotsInUse_ = 1;
    bool stopRequested_ = false;
    float batchStart_ = 0;
    double batchTotalKb_ = 0;
    bool batchTotalComputed_ = false;
    bool running_ = false;
    // Running figures of the batch, so a completion costs the same in any batch size.
    int doneCount_ = 0;
    double doneKb_ = 0;
    double ratioSum_ = 0;  // output / source × 100 of the done jobs with a source
    int ratioCount_ = 0;
    double totalSourceKb_ = 0;
    int nextPending_ = 0;  // no row above it is pending
    bool displayDirty_ = false;
    bool freeSpaceDirty_ = false;
    bool estimateDirty_ = false;  // a job ended since the estimate was made
    static constexpr double kFreeSpaceSeconds = 1;
    double lastFreeSpaceAt_ = 0;  // the time of day the free-space panel last followed
};

}  // namespace kw
