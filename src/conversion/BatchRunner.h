#pragma once

#include <QObject>
#include <QTimer>
#include <array>

#include "conversion/BatchSource.h"
#include "conversion/CoderSetup.h"
#include "conversion/ConversionHost.h"
#include "conversion/ConversionListModel.h"
#include "conversion/ProgressDisplay.h"
#include "platform/Platform.h"

namespace kw {

// One of the eight process slots. `job` is 1-based (0: none yet).
struct ConversionSlot {
    int job = 0;
    ProcessHandle handle = 0;
    double startTime = 0;
};

// Runs a conversion batch: one coder process per job, at most SlotsInUse at a time. It has
// no thread: `tmrEncode` (100 ms) calls tick(), which refreshes the display, polls the slots
// in ascending order and services every free one (judge its last job by the output it left,
// start the lowest pending job). The start of a batch and a coder's exit also trigger a slot
// pass from the event loop straight away, so no slot idles until the next tick. Tests call
// tick() and ServiceSlot() directly.
class BatchRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxSlots = 8;
    static constexpr int kTickMs = 100;

    BatchRunner(Platform& platform, ConversionHost& host, QObject* parent = nullptr);
    ~BatchRunner() override;

    // Fills the conversion list from the file list and starts the batch. False when no
    // batch starts: no row chosen, or a sample-rate cell or the cmbCbr text is not a number
    // (rows appended before that stay in the list).
    bool PrepareBatch(const CoderSetup& setup, const BatchSource& source);

    void tick();
    void ServiceSlot(int s);  // 1-based
    void Stop();              // cmbEncode(0)
    void Close();             // cmbEncode(1); only after the batch has ended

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
    const CoderSetup& setup() const { return setup_; }
    const QString& listedFolder() const { return listedFolder_; }

    // The window title for TitleMode::Progress.
    QString ProgressTitleText(const QString& plainTitle) const;

signals:
    // The display state changed; the view mirrors it.
    void displayChanged();
    // The conversion list should take the keyboard focus (batch start).
    void listFocusRequested();
    void batchEnded();

private:
    bool fillConversionList(const BatchSource& source);
    QString noteText() const;
    void updateDisplay();
    void serviceFreeSlots();
    void serviceSlot(int s);
    void flushDisplay();
    void onProcessExited(ProcessHandle handle);
    void queueSlotPass();
    struct DoneFigures {
        int count = 0;
        double kb = 0;
    };
    void completeJob(int s);
    void judgeJob(int s);
    DoneFigures countDone() const;
    void countDoneJob(const ConversionJob& job);
    bool anyJobRunning() const;
    int nextPendingRow();
    void updateEstimate(int doneCount, double doneKb);
    CommandForm chooseCoder(const QString& fileName);
    void startNextJob(int s);
    void endBatch();
    void endIfNothingLeft();
    void clearSlots();
    double sizeOf(const QString& path) const;
    QString sourceOf(const ConversionJob& job) const { return listedFolder_ + job.fileName; }

    Platform& platform_;
    ConversionHost& host_;
    ConversionListModel model_;
    ProgressDisplayState display_;
    QTimer tmrEncode_;
    int exitSubscription_ = 0;
    bool passQueued_ = false;

    CoderSetup setup_;
    QString listedFolder_;
    QString toolFolder_;
    bool windowsToolNames_ = false;
    PathFlavour flavour_ = PathFlavour::Posix;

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
    int leftOutMpc_ = 0;  // chosen files left out: Musepack needs 44100 Hz
    int leftOutCbr_ = 0;  // chosen files left out: CBR above 160 kbps needs 32 kHz
};

}  // namespace kw
