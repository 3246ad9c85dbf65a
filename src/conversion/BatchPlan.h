#pragma once

#include <QList>
#include <functional>
#include <memory>

#include "conversion/BatchSource.h"
#include "conversion/CoderSetup.h"
#include "conversion/ConversionJob.h"
#include "conversion/JobPlan.h"
#include "conversion/OutputFinish.h"
#include "formats/CodecKind.h"
#include "texts/UiTexts.h"

namespace kw {

// Chosen files a batch leaves out, by the rule that excludes them.
struct LeftOutCount {
    LeftOutRule rule;
    int count = 0;
};

// Jobs that get something of them all once the last of them has ended (an album's gain).
struct JobGroup {
    QList<int> jobs;  // indexes into BatchPlan::jobs
    // Runs on the runner's pool once every job of the group has ended, told which ended
    // Done; its note goes to the batch's note line.
    std::function<StepResult(const QList<bool>& done)> task;
};

// A prepared batch: one conversion-list row and one plan per chosen file.
struct BatchPlan {
    QList<ConversionJob> rows;
    QList<JobPlan> jobs;  // jobs[i] belongs to rows[i]
    QList<LeftOutCount> leftOut;
    QList<JobGroup> groups;
    int slotsInUse = 1;
    double totalSourceKb = 0;
    // False when a sample-rate cell or the cmbCbr text is not a number; the rows planned
    // before it are kept, and no batch starts.
    bool readable = true;
    // What every work file of this batch begins with, and the folders they are written to:
    // what a start after a crash looks for (WorkJournal).
    QString workPrefix;
    QStringList workFolders;
};

// The output name of a track without its extension, "%track% %title%": "01 Title", or "01"
// for a track without a title; characters a file name of that system cannot hold become "_".
QString TrackOutputName(int number, const QString& title, PathFlavour flavour);

// Plans the batch of `setup` over the file list. Every row's sample rate is read, chosen or
// not. Chosen files the target cannot take, or whose output would be the source itself, are
// left out and counted. Encoding a file that is not WAV decodes it to a work WAV first, in
// the same job. A track of a CUE sheet is cut from its image (to the work WAV, or straight to
// the output for a WAV target) and named by TrackOutputName; "All files" takes the tracks of
// an image whose tracks are listed, not the image. Every job writes under a work name; `finisher`,
// when set, is its last step. No two jobs get the same output name: later ones get " (2)", " (3)"…
// Encoding runs one job per processor (at most kMaxSlots); decoding runs one at a time.
BatchPlan PlanBatch(const CoderSetup& setup, const BatchSource& source, const Platform& platform,
                    const TextEntries& texts, int maxSlots, const OutputFinisher& finisher);

// PlanBatch row by row, so that a large batch is planned in pieces between passes of the event
// loop while its first jobs run. A row's job depends on the chosen rows and the jobs before
// it, never on those after it, so the pieces together are the plan PlanBatch makes.
class BatchPlanner {
public:
    BatchPlanner(const CoderSetup& setup, BatchSource source, const Platform& platform,
                 const TextEntries& texts, int maxSlots, OutputFinisher finisher);
    ~BatchPlanner();
    BatchPlanner(const BatchPlanner&) = delete;
    BatchPlanner& operator=(const BatchPlanner&) = delete;

    // False when a sample-rate cell or the cmbCbr text is not a number, known before any row
    // is planned: planning stops at that row.
    bool readable() const;
    bool finished() const;
    int jobCount() const;  // planned so far
    // Plans the next rows until `enough` (asked after each row) says so, or to the end.
    void planRows(const std::function<bool()>& enough = {});
    // The rows and jobs planned since the last take, with the slots, the work prefix, and the
    // total source size and the work folders so far; once finished, also the files left out
    // and the album groups.
    BatchPlan takePlanned();

private:
    struct State;
    std::unique_ptr<State> d_;
};

// Plans "Measure loudness" on the chosen files themselves: each job decodes a file that is no
// WAV to a work WAV, measures it, and writes a copy of the file with the gain fields under a
// work name; the runner moves the original to the trash and gives the copy its name, as with
// any output that replaces a file. Albums are written once their last job has ended. Files
// whose tags cannot be written are left out and counted.
BatchPlan PlanLoudnessBatch(const BatchSource& source, const Platform& platform,
                            const TextEntries& texts, int maxSlots);

}  // namespace kw
