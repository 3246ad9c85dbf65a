#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>

#include "RunnerFixture.h"
#include "platform/ShellQuoting.h"

namespace kw::test {
namespace {

using S = JobStatus;

class Runner : public RunnerFixture {};

// A batch larger than the click's piece is planned a piece per event-loop pass while its first
// jobs run. A Stop between pieces makes the rows still to come Break as they arrive and starts
// nothing more; the batch ends once, after its last piece, with every row listed and logged,
// the names and the note of the whole plan.
TEST_F(Runner, AStopWhileABigBatchIsStillPlannedEndsItOnceWithEveryRow) {
    const int kFiles = 3 * BatchRunner::kFirstPlanRows;
    const QStringList files = names(kFiles);
    for (const QString& name : files) platform.addFile(kFolder + name, 1024000);
    // Every output is named alike, and two late ones exist: each piece sees what the rows
    // before it took.
    BatchSource source = sourceOf(files);
    source.naming.pattern = "mix";
    for (const char* taken : {"mix (700).flac", "mix (768).flac"})
        platform.addFile(kFolder + taken, 5000);
    const BatchPlan whole = runner.planFor(flacSetup(), source);
    ASSERT_EQ(whole.jobs.size(), kFiles);
    int ended = 0;
    QObject::connect(&runner, &BatchRunner::batchEnded, [&] { ++ended; });
    platform.setClockStep(0.001);
    ASSERT_TRUE(runner.PrepareBatch(flacSetup(), source));
    ASSERT_TRUE(runner.isPlanning());
    ASSERT_LT(runner.model().jobCount(), kFiles);
    tick();
    ASSERT_EQ(platform.processes().size(), 4);
    runner.stop();
    for (int s = 1; s <= 4; ++s) finishSlot(s, 100000);
    tick();
    // Its jobs have all ended, but rows are still to come.
    EXPECT_TRUE(runner.isRunning());
    EXPECT_EQ(ended, 0);
    for (int pass = 0; pass < 100000 && runner.isPlanning(); ++pass)
        QCoreApplication::processEvents();
    ASSERT_FALSE(runner.isPlanning());
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(platform.processes().size(), 4);
    QList<S> expected(kFiles, S::Break);
    for (int j = 0; j < 4; ++j) expected[j] = S::Done;
    EXPECT_EQ(statuses(), expected);
    ASSERT_EQ(runner.log().jobs.size(), kFiles);
    EXPECT_EQ(runner.log().jobs.back().status, S::Break);
    EXPECT_EQ(runner.log().jobs.back().steps[0].commandLine,
              ShellCommandLine(PathFlavour::Windows, runner.plan(kFiles - 1).steps[0].request));
    for (int j = 0; j < kFiles; ++j) {
        ASSERT_EQ(runner.plan(j).paths.output, whole.jobs[j].paths.output) << j;
        ASSERT_EQ(job(j + 1).noteText, whole.rows[j].noteText) << j;
    }
    EXPECT_EQ(runner.plan(kFiles - 1).paths.output, kFolder + "mix (768).flac");
    EXPECT_EQ(runner.display().lblNote, "2 existing files go to the trash");
    EXPECT_EQ(runner.display().lblEncodeTime[2], "Finished 4 of 768");
}

TEST_F(Runner, TenFilesOnFourSlotsStartInOrderAndAFreedSlotTakesTheNextRow) {
    const QStringList files = names(10);
    ASSERT_TRUE(startBatch(files, flacSetup()));
    tick();
    ASSERT_EQ(platform.processes().size(), 4);
    for (int s = 1; s <= 4; ++s) {
        EXPECT_EQ(runner.slot(s).job, s);
        // The coder writes under a work name, which flac takes after -o.
        const QString work = runner.plan(s - 1).workOutput;
        EXPECT_TRUE(work.startsWith(kFolder + ".kw-")) << work.toStdString();
        EXPECT_TRUE(work.endsWith(QString(files[s - 1]).replace(".wav", ".flac")));
        EXPECT_EQ(platform.processes()[s - 1].request.commandLine,
                  QString(R"("C:\Kestrelwave\codec\flac.exe" -f -5 -o "%1" "C:\Music\%2")")
                      .arg(work, files[s - 1]));
        EXPECT_EQ(runner.display().imProc[s - 1], SlotPicture::Red);
    }
    EXPECT_EQ(statuses().mid(0, 5),
              (QList<S>{S::InProgress, S::InProgress, S::InProgress, S::InProgress, S::Pending}));
    EXPECT_EQ(job(1).statusText, "In Progress");

    finishSlot(3, 100000);
    tick();
    EXPECT_EQ(job(3).status, S::Done);
    EXPECT_EQ(runner.slot(3).job, 5);
    EXPECT_EQ(job(5).status, S::InProgress);
    EXPECT_EQ(runner.model().selectedRow(), 2);
    EXPECT_EQ(runner.model().scrollRow(), 3);
    EXPECT_EQ(runner.display().lblEncodeTime[2], "Finished 1 of 10");
    EXPECT_EQ(platform.processes().size(), 5);
}

TEST_F(Runner, SizeCellsRatioAndTimeOfACompletedJob) {
    ASSERT_TRUE(startBatch({"song.wav"}, mp3Setup(), 4, 2000000));
    tick();
    platform.advance(64.9);
    finishSlot(1, 180000);
    runner.tick();
    const ConversionJob& j = job(1);
    EXPECT_EQ(j.status, S::Done);
    EXPECT_EQ(j.statusText, "Done");
    EXPECT_EQ(j.sourceSize, "1953 KB");
    EXPECT_EQ(j.outputSize, "176 KB");
    EXPECT_EQ(j.ratio, "9");
    EXPECT_EQ(j.time, "0:01:05");
    EXPECT_FALSE(j.red);
    EXPECT_EQ(runner.display().imProc[0], SlotPicture::Green);
}

TEST_F(Runner, OutputsOfHalfAKibOrLessAreErrors) {
    const struct {
        quint64 bytes;
        bool write;
        S status;
        const char* size;
    } cases[] = {{0, false, S::Error, ""},
                 {511, true, S::Error, ""},
                 {512, true, S::Error, ""},
                 {1536, true, S::Done, "2 KB"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(startBatch({"a.wav", "b.wav"}, flacSetup(), 1));
        tick();
        finishSlot(1, c.bytes, c.write);
        tick();
        EXPECT_EQ(job(1).status, c.status) << c.bytes;
        EXPECT_EQ(job(1).outputSize, QString(c.size));
        EXPECT_EQ(job(1).red, c.status == S::Error);
        EXPECT_EQ(job(1).bold, c.status == S::Error);
        if (c.status == S::Error) {
            EXPECT_EQ(job(1).ratio, "");
            EXPECT_EQ(job(1).statusText, "Error");
            EXPECT_EQ(runner.display().imProc[0],
                      SlotPicture::Red);  // left red until the next start
            EXPECT_EQ(runner.display().lblEncodeTime[2], "Finished 0 of 2");
        }
        // The next job starts in the same slot at once.
        EXPECT_EQ(job(2).status, S::InProgress);
        EXPECT_EQ(runner.slot(1).job, 2);
        finishSlot(1, 4096);
        tick();
    }
}

// A coder's failure status wins over whatever it wrote, and the failed job leaves nothing.
TEST_F(Runner, ACoderThatFailsOrIsKilledIsAnErrorAndItsOutputGoes) {
    const struct {
        ProcessExit exit;
        quint64 bytes;
        const char* errorTail;
        S status;
        const char* tooltip;
    } cases[] = {
        {{false, 0, {}}, 40000, "", S::Done, ""},
        {{false, 1, {}}, 40000, "Error writing mp3 output", S::Error, "Error writing mp3 output"},
        {{false, 3, {}}, 40000, "", S::Error, "The coder ended with exit code 3"},
        {{true, 9, "SIGKILL"}, 40000, "", S::Error, "The coder was ended by signal SIGKILL"},
        {{true, 11, "SIGSEGV"},
         0,
         "frame 12",
         S::Error,
         "The coder was ended by signal SIGSEGV\nframe 12"},
        {{false, 0, {}}, 300, "", S::Error, ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(startBatch({"a.wav", "b.wav"}, flacSetup(), 1));
        tick();
        FakePlatform::FakeProcess* coder = platform.process(runner.slot(1).handle);
        coder->exit = c.exit;
        coder->errorTail = c.errorTail;
        finishSlot(1, c.bytes, c.bytes > 0);
        tick();
        EXPECT_EQ(job(1).status, c.status) << c.exit.code;
        EXPECT_EQ(job(1).errorText, QString(c.tooltip)) << c.exit.code;
        EXPECT_EQ(platform.hasFile(job(1).outputPath), c.status == S::Done) << c.exit.code;
        EXPECT_EQ(runner.display().lblEncodeTime[2],
                  c.status == S::Done ? "Finished 1 of 2" : "Finished 0 of 2");
        finishSlot(1, 4096);
        tick();
        EXPECT_FALSE(runner.isRunning());
    }
}

TEST_F(Runner, AnErrorRowShowsWhatTheCoderWroteToItsErrorStream) {
    ASSERT_TRUE(startBatch({"a.wav"}, flacSetup()));
    tick();
    platform.process(runner.slot(1).handle)->errorTail = "a.wav: not a WAVE file";
    finishSlot(1, 0, false);
    tick();
    const QModelIndex cell = runner.model().index(0, ConversionListModel::Status);
    EXPECT_EQ(runner.model().data(cell, Qt::ToolTipRole).toString(), "a.wav: not a WAVE file");
    EXPECT_TRUE(runner.model().data(cell, ConversionListModel::RedRole).toBool());
}

TEST_F(Runner, ThreeFilesOnFourSlotsNeverShowTheEstimate) {
    ASSERT_TRUE(startBatch(names(3), flacSetup()));
    tick();
    for (int s : {2, 1, 3}) {
        finishSlot(s, 100000);
        tick();
        EXPECT_FALSE(runner.display().pbVisible);
        EXPECT_FALSE(runner.display().lblEncodeTime1Visible);
    }
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.BatchTotalKb(), 0);
}

TEST_F(Runner, TheFirstDoneJobMakesTheEstimateWhenRowsOutnumberSlots) {
    ASSERT_TRUE(startBatch(names(10), flacSetup(), 4, 1024000));  // 1000 KiB each
    tick(0.5);
    platform.advance(9.5);  // 10 s since the start
    finishSlot(1, 102400);  // ratio 10 %
    for (int s = 2; s <= 4; ++s) platform.addFile(runner.model().job(s - 1).outputPath, 51200);
    runner.tick();
    // done: 1000 KiB + three running jobs at 500 KiB each; 10000 KiB in all after 10 s.
    EXPECT_DOUBLE_EQ(runner.BatchTotalKb(), 10000);
    EXPECT_TRUE(runner.display().pbVisible);
    EXPECT_TRUE(runner.display().lblEncodeTime1Visible);
    EXPECT_FLOAT_EQ(runner.display().pbMaximum, 40);
    tick(1.0);
    EXPECT_EQ(runner.display().pbValue, 11);
    EXPECT_EQ(runner.display().lblEncodeTime[0], "0:00:11");
    EXPECT_EQ(runner.display().lblEncodeTime[1], "0:00:29");
    EXPECT_EQ(host.lastProgressTitle, " 1 of 10 (0:00:29) - Kestrelwave v2.6");
}

TEST_F(Runner, LosslessDecodingPicksEachFilesDecoderOneJobAtATime) {
    const QStringList files = {"a.flac", "b.wv", "c.ape"};
    ASSERT_TRUE(startBatch(files, *DecodeSetup(TypeFilter::Lossless, true), 8));
    EXPECT_EQ(runner.SlotsInUse(), 1);
    const char* expected[] = {
        R"("C:\Kestrelwave\codec\flac.exe" -d -f -o "%1" "C:\Music\a.flac")",
        R"("C:\Kestrelwave\codec\wvunpack.exe" -l -q -y "C:\Music\b.wv" "%1")",
        R"("C:\Kestrelwave\codec\mac.exe" "C:\Music\c.ape" "%1" -d)",
    };
    for (int i = 0; i < 3; ++i) {
        tick();
        ASSERT_EQ(platform.processes().size(), i + 1);
        EXPECT_EQ(platform.processes().back().request.commandLine,
                  QString(expected[i]).arg(runner.plan(i).workOutput));
        tick();  // still running: nothing more starts
        EXPECT_EQ(platform.processes().size(), i + 1);
        finishSlot(1, 50000);
    }
    tick();
    EXPECT_EQ(statuses(), (QList<S>{S::Done, S::Done, S::Done}));
    EXPECT_FALSE(runner.isRunning());
}

// An old output goes to the trash only once the new one is complete, and the new one then
// takes its name; one that cannot go there is left untouched, and the new output is removed.
TEST_F(Runner, OldOutputsGoToTheTrashAndOneThatCannotIsLeftAlone) {
    platform.addFile(kFolder + "song.mp3", 5000);
    platform.untrashable.insert(kFolder + "song.mp3");
    platform.addFile(kFolder + "other.mp3", 5000);
    ASSERT_TRUE(startBatch({"song.wav", "other.wav", "third.wav"}, mp3Setup()));
    EXPECT_EQ(runner.display().lblNote, "2 existing files go to the trash");
    tick();
    ASSERT_EQ(platform.processes().size(), 3);
    EXPECT_TRUE(platform.trashed.isEmpty());  // nothing moves while the coders write
    for (int s = 1; s <= 3; ++s) finishSlot(s, 80000);
    tick();
    EXPECT_EQ(statuses(), (QList<S>{S::ReadOnly, S::Done, S::Done}));
    EXPECT_TRUE(job(1).red);
    EXPECT_TRUE(job(1).bold);
    EXPECT_EQ(job(1).errorText,
              "The existing file could not be moved to the trash, so it was left as it is");
    EXPECT_EQ(platform.fileSize(kFolder + "song.mp3"), 5000u);
    EXPECT_FALSE(platform.hasFile(runner.plan(0).workOutput));
    EXPECT_FALSE(job(2).red);
    EXPECT_EQ(platform.trashed, QStringList{kFolder + "other.mp3"});
    EXPECT_EQ(platform.fileSize(kFolder + "other.mp3"), 80000u);
    EXPECT_EQ(job(2).outputPath, kFolder + "other.mp3");
    EXPECT_EQ(platform.fileSize(kFolder + "third.mp3"), 80000u);
    EXPECT_FALSE(runner.isRunning());
}

// A failed job leaves the existing file of its output's name where it was, and removes what
// it wrote; a rename that fails is an Error too.
TEST_F(Runner, AFailedJobLeavesTheExistingFileAndItsWorkFilesGo) {
    platform.addFile(kFolder + "a.mp3", 5000);
    platform.addFile(kFolder + "b.mp3", 6000);
    ASSERT_TRUE(startBatch({"a.wav", "b.wav"}, mp3Setup()));
    tick();
    platform.process(runner.slot(1).handle)->exit = {false, 1, {}};
    platform.unrenamable.insert(runner.plan(1).workOutput);
    finishSlot(1, 80000);
    finishSlot(2, 80000);
    tick();
    EXPECT_EQ(statuses(), (QList<S>{S::Error, S::Error}));
    EXPECT_EQ(job(2).errorText, "The finished output could not be given its name");
    EXPECT_EQ(platform.fileSize(kFolder + "a.mp3"), 5000u);
    EXPECT_FALSE(platform.hasFile(runner.plan(0).workOutput));
    EXPECT_FALSE(platform.hasFile(runner.plan(1).workOutput));
    // The rename came after the trash: b.mp3 can be restored from there.
    EXPECT_EQ(platform.trashed, QStringList{kFolder + "b.mp3"});
}

// A job that decodes before it encodes runs both coders in its slot; a failed decode says so
// in the tooltip, and the work WAV goes whichever way the job ends.
TEST_F(Runner, ADecodeAndEncodeJobRunsInOneSlotAndItsWorkWavAlwaysGoes) {
    ASSERT_TRUE(startBatch({"a.flac", "b.flac"}, mp3Setup(), 1));
    tick();
    const QString wavA = runner.plan(0).scratch.value(0);
    ASSERT_FALSE(wavA.isEmpty());
    platform.addFile(wavA, 400000);  // the decoder's output
    platform.process(runner.slot(1).handle)->exit = {false, 1, {}};
    platform.process(runner.slot(1).handle)->errorTail = "a.flac: ERROR while decoding data";
    finishSlot(1, 0, false);
    tick();
    EXPECT_EQ(job(1).status, S::Error);
    EXPECT_EQ(job(1).errorText, "Decoding failed: a.flac: ERROR while decoding data");
    EXPECT_FALSE(platform.hasFile(wavA));

    ASSERT_EQ(runner.slot(1).job, 2);
    const JobPlan& b = runner.plan(1);
    platform.addFile(b.scratch[0], 400000);
    platform.finishProcess(runner.slot(1).handle);
    tick();  // the decoder ended: the encoder starts in the same slot
    EXPECT_EQ(runner.slot(1).job, 2);
    EXPECT_EQ(runner.slot(1).step, 1);
    EXPECT_TRUE(platform.processes().back().request.commandLine.contains(b.scratch[0]));
    finishSlot(1, 90000);
    tick();
    EXPECT_EQ(job(2).status, S::Done);
    EXPECT_FALSE(platform.hasFile(b.scratch[0]));
    EXPECT_EQ(platform.fileSize(kFolder + "b.mp3"), 90000u);
}

TEST_F(Runner, ACoderThatCannotStartIsReadOnlyAndTheBatchStillEnds) {
    platform.failEveryStart = true;
    ASSERT_TRUE(startBatch(names(3), flacSetup(), 2));
    tick();
    EXPECT_EQ(statuses(), (QList<S>{S::ReadOnly, S::ReadOnly, S::Pending}));
    EXPECT_EQ(job(1).statusText, "Read only");
    tick();
    EXPECT_EQ(statuses(), (QList<S>{S::ReadOnly, S::ReadOnly, S::ReadOnly}));
    EXPECT_FALSE(runner.isRunning());
    EXPECT_TRUE(runner.display().cmbEncodeEnabled[1]);
    EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Runner, ABatchEndingInAnErrorStillEndsOnce) {
    ASSERT_TRUE(startBatch(names(3), flacSetup()));
    tick();
    finishSlot(1, 9000);
    finishSlot(2, 9000);
    finishSlot(3, 0, false);
    tick();
    EXPECT_EQ(statuses(), (QList<S>{S::Done, S::Done, S::Error}));
    EXPECT_FALSE(runner.isRunning());
    EXPECT_FALSE(runner.tmrEncode().isActive());
    EXPECT_FALSE(runner.display().cmbEncodeEnabled[0]);
    EXPECT_TRUE(runner.display().cmbEncodeEnabled[1]);
    EXPECT_EQ(runner.display().lblEncodeTime[1], "0:00:00");
    EXPECT_EQ(runner.display().pbValue, runner.display().pbMaximum);
    EXPECT_EQ(host.titles.count(TitleMode::Finished), 1);
    EXPECT_EQ(platform.beeps, 1);
    tick();
    runner.ServiceSlot(1);
    EXPECT_EQ(platform.beeps, 1);
}

TEST_F(Runner, StopBreaksThePendingRowsAndTheBatchEndsWithTheLastRunningJob) {
    ASSERT_TRUE(startBatch(names(7), flacSetup(), 2));
    tick();
    runner.stop();
    EXPECT_TRUE(runner.StopRequested());
    EXPECT_FALSE(runner.display().cmbEncodeEnabled[0]);
    for (int row = 3; row <= 7; ++row) {
        EXPECT_EQ(job(row).status, S::Break);
        EXPECT_EQ(job(row).statusText, "Break");
        EXPECT_TRUE(job(row).bold);
        EXPECT_FALSE(job(row).red);
    }
    finishSlot(1, 9000);
    tick();
    EXPECT_TRUE(runner.isRunning());
    EXPECT_EQ(platform.processes().size(), 2);  // nothing new starts
    finishSlot(2, 9000);
    tick();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(platform.beeps, 1);
    EXPECT_EQ(host.titles.last(), TitleMode::Finished);
}

TEST_F(Runner, CloseHidesTheAreaAfterTheEndOnly) {
    ASSERT_TRUE(startBatch({"a.wav"}, flacSetup()));
    tick();
    runner.close();  // not yet: Close is disabled while the batch runs
    EXPECT_TRUE(runner.display().frEncode0Visible);
    finishSlot(1, 9000);
    tick();
    host.freeSpaceFolders.clear();
    runner.close();
    EXPECT_FALSE(runner.display().frEncode0Visible);
    EXPECT_FALSE(runner.display().pbVisible);
    EXPECT_FALSE(runner.display().lblEncodeTime1Visible);
    EXPECT_EQ(host.freeSpaceFolders, QStringList{kFolder});
    EXPECT_EQ(host.titles.last(), TitleMode::Plain);
    EXPECT_EQ(runner.model().jobCount(), 1);  // the rows stay until the next batch
}

// A job starts at each tick here; the panel asks the volume at most once a second, and the
// batch's end shows the space that is left.
TEST_F(Runner, TheFreeSpacePanelFollowsAtMostOnceASecondWhileTheBatchRuns) {
    ASSERT_TRUE(startBatch(names(30), flacSetup(), 1));
    tick();
    host.freeSpaceFolders.clear();
    for (int t = 0; t < 25; ++t) {
        finishSlot(1, 9000);
        tick();
    }
    EXPECT_GE(host.freeSpaceFolders.size(), 2);
    EXPECT_LE(host.freeSpaceFolders.size(), 3);
    const qsizetype before = host.freeSpaceFolders.size();
    while (runner.isRunning()) {
        finishSlot(1, 9000);
        runner.ServiceSlot(1);
    }
    EXPECT_GT(host.freeSpaceFolders.size(), before);
    EXPECT_EQ(host.freeSpaceFolders.last(), kFolder);
    EXPECT_EQ(statuses(), QList<JobStatus>(30, JobStatus::Done));
}

TEST_F(Runner, ATickAcrossMidnightYieldsPositiveTimes) {
    platform.setTimeOfDay(86399.0);
    ASSERT_TRUE(startBatch({"a.wav", "b.wav"}, flacSetup(), 1));
    tick(0.2);
    platform.advance(1.3);  // 00:00:00.5
    finishSlot(1, 9000);
    runner.tick();
    EXPECT_EQ(runner.display().lblEncodeTime[0], "0:00:02");
    EXPECT_EQ(job(1).time, "0:00:01");
}

TEST_F(Runner, ASourceUnderHalfAKibGetsItsRatioFromTheByteSizes) {
    ASSERT_TRUE(startBatch({"tiny.wav"}, mp3Setup(), 4, 300));
    EXPECT_EQ(job(1).sourceSize, "0 KB");
    tick();
    finishSlot(1, 600);
    tick();
    EXPECT_EQ(job(1).status, S::Done);
    EXPECT_EQ(job(1).ratio, "200");
    EXPECT_EQ(job(1).outputSize, "1 KB");
    EXPECT_FALSE(runner.isRunning());
}

TEST_F(Runner, StatusesKeepTheLanguageTheyWereWrittenIn) {
    ASSERT_TRUE(startBatch({"a.wav", "b.wav"}, flacSetup(), 1));
    host.entries = TextEntries::of(UiLanguage::Russian);
    tick();
    EXPECT_EQ(job(1).statusText, QString::fromUtf8("Кодируется"));
    host.entries = TextEntries::of(UiLanguage::English);
    finishSlot(1, 9000);
    tick();
    EXPECT_EQ(job(1).statusText, "Done");
    EXPECT_EQ(job(2).statusText, "In Progress");
}

TEST_F(Runner, TheBatchStartAndACodersExitServiceTheSlotsWithoutWaitingForATick) {
    platform.notifyProcessExits = true;
    ASSERT_TRUE(startBatch(names(3), flacSetup(), 2));
    EXPECT_EQ(job(1).status, S::Pending);
    QCoreApplication::processEvents();
    EXPECT_EQ(statuses(), (QList<S>{S::InProgress, S::InProgress, S::Pending}));
    EXPECT_TRUE(host.titles.isEmpty());  // the display waits for the tick
    platform.advance(2.0);
    finishSlot(2, 9000);
    EXPECT_EQ(job(3).status, S::Pending);  // the pass runs from the event loop
    QCoreApplication::processEvents();
    EXPECT_EQ(job(2).status, S::Done);
    EXPECT_EQ(runner.slot(2).job, 3);
    EXPECT_EQ(job(3).status, S::InProgress);
}

TEST_F(Runner, ABatchThatEndsBeforeAnyTickStillShowsItsElapsedTime) {
    platform.notifyProcessExits = true;
    ASSERT_TRUE(startBatch(names(1), flacSetup(), 2));
    QCoreApplication::processEvents();
    platform.advance(3.2);
    finishSlot(1, 9000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(runner.display().lblEncodeTime[0], "0:00:03");
}

// The figures come from sizes read once: a completion looks up only its own output and the
// running jobs', so its cost does not grow with the batch (nor is a done job's file re-read).
TEST_F(Runner, ACompletionLooksUpOnlyTheRunningJobsWhateverTheBatchSize) {
    for (const int rows : {20, 2000}) {
        ASSERT_TRUE(startBatch(names(rows), flacSetup(), 4, 1024000));
        tick();
        int most = 0;
        for (int done = 0; done < 12; ++done) {
            const int before = platform.fileLookups;
            finishSlot(done % 4 + 1, 102400);
            platform.advance(1.0);
            runner.tick();
            most = std::max(most, platform.fileLookups - before);
        }
        // Its output, the three other running outputs, the next job's output name.
        EXPECT_LE(most, 6) << rows;
    }
}

// A job of several steps runs them in order in its slot: the coder, then a step of the
// program's own off the GUI thread. A failed step ends the job as an Error with its reason,
// removes what the job wrote and skips the steps after it.
TEST_F(Runner, AJobRunsItsStepsInOrderAndAFailedStepEndsIt) {
    std::atomic<int> tasksRun{0};
    std::atomic<bool> offGuiThread{true};
    QThread* const guiThread = QThread::currentThread();
    BatchPlan plan;
    for (const char* base : {"a", "b", "c"}) {
        const QString name = QString(base) + ".wav";
        platform.addFile(kFolder + name, 4096);
        ConversionJob row;
        row.fileName = name;
        row.sourceBytes = 4096;
        row.sourceSize = "4 KB";
        JobPlan job;
        job.paths = {kFolder + name, kFolder + base + ".flac"};
        job.steps.append({BuildCommandLine(PathFlavour::Windows, kTools + "flac.exe", "-f -5",
                                           CommandForm::B, job.paths),
                          {}});
        const bool tagsFail = name == "b.wav";
        job.steps.append({{}, [&, tagsFail] {
                              ++tasksRun;
                              if (QThread::currentThread() == guiThread) offGuiThread = false;
                              return tagsFail ? StepResult{false, "The tags could not be written"}
                                              : StepResult{};
                          }});
        plan.rows.append(row);
        plan.jobs.append(job);
    }
    QList<std::pair<int, JobVerdict>> ended;
    QObject::connect(&runner, &BatchRunner::jobEnded, [&](int row, const JobVerdict& verdict) {
        ended.append({row, verdict});
    });
    ASSERT_TRUE(runner.startPlan(plan, kFolder));
    const auto runUntilNotInProgress = [&](int row) {
        QDeadlineTimer deadline(60000);
        while (job(row).status == S::InProgress && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    };
    for (int row = 1; row <= 3; ++row) {
        tick();
        ASSERT_EQ(runner.slot(1).job, row);
        EXPECT_EQ(runner.slot(1).step, 0);
        if (row == 3) platform.process(runner.slot(1).handle)->exit = {false, 1, {}};
        finishSlot(1, 9000);
        tick();  // the coder's end starts the job's second step, or ends a failed job
        runUntilNotInProgress(row);
    }
    EXPECT_EQ(statuses(), (QList<S>{S::Done, S::Error, S::Error}));
    EXPECT_EQ(tasksRun, 2);  // the third job's coder failed: its task never ran
    EXPECT_TRUE(offGuiThread);
    EXPECT_EQ(job(2).errorText, "The tags could not be written");
    EXPECT_TRUE(platform.hasFile(kFolder + "a.flac"));
    EXPECT_FALSE(platform.hasFile(kFolder + "b.flac"));
    EXPECT_FALSE(platform.hasFile(kFolder + "c.flac"));
    ASSERT_EQ(ended.size(), 3);
    EXPECT_EQ(ended.at(1).first, 1);
    EXPECT_EQ(ended.at(1).second.status, S::Error);
    EXPECT_EQ(ended.at(1).second.errorText, "The tags could not be written");
    EXPECT_FALSE(runner.isRunning());
}

// A step beside the coder (a measurement) starts with it; the job's next step waits for
// both. A group's task runs once all its jobs have ended, told which ended Done, and the
// batch ends after it with the task's note on the note line.
TEST_F(Runner, AStepBesideTheCoderAndAGroupTaskHoldTheJobAndTheBatchUntilTheyEnd) {
    std::atomic<bool> release{false};
    std::atomic<int> sidesDone{0};
    std::atomic<int> finishesAfterSide{0};
    QList<bool> groupSaw;
    BatchPlan plan;
    for (const char* base : {"a", "b"}) {
        const QString name = QString(base) + ".wav";
        platform.addFile(kFolder + name, 4096);
        ConversionJob row;
        row.fileName = name;
        row.sourceSize = "4 KB";
        JobPlan job;
        job.paths = {kFolder + name, kFolder + base + ".flac"};
        JobStep side{{}, [&] {
                         QDeadlineTimer deadline(60000);
                         while (!release && !deadline.hasExpired()) QThread::msleep(5);
                         ++sidesDone;
                         return StepResult{};
                     }};
        side.alongside = true;
        job.steps.append(side);
        job.steps.append({BuildCommandLine(PathFlavour::Windows, kTools + "flac.exe", "-f -5",
                                           CommandForm::B, job.paths),
                          {}});
        job.steps.append({{}, [&] {
                              if (sidesDone > 0) ++finishesAfterSide;
                              return StepResult{true, {}, {}, "-1.00 dB"};
                          }});
        plan.rows.append(row);
        plan.jobs.append(job);
    }
    plan.slotsInUse = 2;
    plan.groups.append({{0, 1}, [&groupSaw](const QList<bool>& done) {
                            groupSaw = done;
                            return StepResult{true, {}, "Album gain written to 2 files"};
                        }});
    ASSERT_TRUE(runner.startPlan(plan, kFolder));
    tick();
    // Both coders run while the steps beside them are still at work.
    ASSERT_EQ(platform.processes().size(), 2);
    EXPECT_EQ(runner.slot(1).step, 1);
    finishSlot(1, 9000);
    finishSlot(2, 9000);
    for (int i = 0; i < 5; ++i) {
        tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(statuses(), (QList<S>{S::InProgress, S::InProgress}));
    EXPECT_EQ(finishesAfterSide, 0);
    release = true;
    QDeadlineTimer deadline(60000);
    while (runner.isRunning() && !deadline.hasExpired()) {
        tick();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(statuses(), (QList<S>{S::Done, S::Done}));
    EXPECT_EQ(finishesAfterSide, 2);
    EXPECT_EQ(job(1).gain, "-1.00 dB");
    EXPECT_EQ(groupSaw, (QList<bool>{true, true}));
    EXPECT_TRUE(runner.display().lblNote.endsWith("Album gain written to 2 files"))
        << runner.display().lblNote.toStdString();
    EXPECT_FALSE(runner.isRunning());
}

// The log keeps per job the command lines as the shell takes them, how each step ended and
// where the output went.
TEST_F(Runner, TheLogHoldsEachStepsCommandLineAndHowItEnded) {
    platform.setTimeOfDay(3600);
    ASSERT_TRUE(startBatch({"a.flac", "b & c.flac"}, mp3Setup(), 1));
    tick();
    platform.addFile(runner.plan(0).scratch[0], 400000);
    platform.advance(2.5);
    // Progress that wrote over itself reads as the terminal would have shown it.
    platform.process(runner.slot(1).handle)->errorTail =
        "a.flac: 50% complete\b\b\b\b\b\b\b\b\b\b\b\bdone        \n\x1b[K12%\r\x1b[Kready\n"
        "b: 9% complete\b\b\b\b\b\b\b\b\b\b\bdone";  // its blanks trimmed away
    platform.finishProcess(runner.slot(1).handle);
    tick();
    finishSlot(1, 90000);
    tick();
    ASSERT_EQ(job(1).status, S::Done);
    platform.process(runner.slot(1).handle)->exit = {true, -1073741819, "STATUS_ACCESS_VIOLATION"};
    platform.process(runner.slot(1).handle)->errorTail = "ERROR while decoding\nframe 3";
    finishSlot(1, 0, false);
    tick();
    ASSERT_EQ(job(2).status, S::Error);

    const BatchLog& log = runner.log();
    ASSERT_EQ(log.jobs.size(), 2);
    const JobRecord& a = log.jobs[0];
    ASSERT_EQ(a.steps.size(), 2);
    // On Windows the line is the CreateProcess one; with nothing for cmd to read, unchanged.
    EXPECT_EQ(a.steps[0].commandLine, runner.plan(0).steps[0].request.commandLine);
    EXPECT_EQ(JobCommandLines(a), runner.plan(0).steps[0].request.commandLine + " && " +
                                      runner.plan(0).steps[1].request.commandLine);
    EXPECT_EQ(a.steps[0].state, StepRecord::State::Ended);
    EXPECT_EQ(a.steps[0].startTime, 3600.1);
    EXPECT_NEAR(a.steps[0].endTime - a.steps[0].startTime, 2.6, 1e-9);
    EXPECT_TRUE(a.steps[0].errorOutput.startsWith("a.flac: 50% complete\b"));
    EXPECT_TRUE(a.steps[1].ok);
    EXPECT_TRUE(a.renamed);
    const JobRecord& b = log.jobs[1];
    EXPECT_EQ(b.status, S::Error);
    EXPECT_FALSE(b.steps[0].ok);
    EXPECT_EQ(b.steps[1].state, StepRecord::State::NotRun);
    EXPECT_FALSE(b.renamed);

    const QString text = BatchLogText(log, host.texts());
    for (const QString& part : {
             QString("Batch started at 01:00:00\n"),
             QString("1. a.flac — Done\n"),
             "   Step 1, 01:00:00, 2.6 s: exit code 0\n   " + a.steps[0].commandLine + "\n",
             QString("   | a.flac: done\n   | ready\n   | b: done\n"),
             QString("Written as .kw-"),
             QString("a.mp3, then renamed to a.mp3\n"),
             QString("2. b & c.flac — Error\n"),
             QString("ended by signal -1073741819 (STATUS_ACCESS_VIOLATION)\n"),
             QString("   | ERROR while decoding\n   | frame 3\n"),
             QString("   Step 2: not run\n"),
             QString("b & c.mp3 was not written"),
         })
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    // Read again in the other language.
    EXPECT_TRUE(
        BatchLogText(log, TextEntries::of(UiLanguage::Russian)).contains("Шаг 2: не выполнялся"));
}

TEST_F(Runner, TheLogFollowsJobsThatBreakOrCannotStart) {
    platform.failingPrograms.insert(kTools + "flac.exe");
    ASSERT_TRUE(startBatch(names(3), flacSetup(), 1));
    for (int i = 0; i < 3; ++i) tick();  // a slot takes one job a pass
    EXPECT_EQ(runner.log().jobs[0].status, S::ReadOnly);
    EXPECT_EQ(runner.log().jobs[0].steps[0].state, StepRecord::State::NotStarted);
    EXPECT_EQ(runner.log().jobs[1].status, S::ReadOnly);
    EXPECT_EQ(runner.log().jobs[2].status, S::ReadOnly);

    platform.failingPrograms.clear();
    ASSERT_TRUE(startBatch(names(3), flacSetup(), 1));
    tick();
    EXPECT_EQ(runner.log().jobs[0].status, S::InProgress);
    EXPECT_EQ(runner.log().jobs[0].steps[0].state, StepRecord::State::Running);
    runner.stop();
    EXPECT_EQ(runner.log().jobs[1].status, S::Break);
    EXPECT_EQ(runner.log().jobs[2].status, S::Break);
    EXPECT_TRUE(
        BatchLogText(runner.log(), host.texts()).contains("   Step 1, 10:00:00: running\n"));
}

TEST(ProgressTitle, StartsAtTheBlankEndingTheFinishedText) {
    EXPECT_EQ(ProgressTitle("Finished 3 of 10", "0:04:10", "Finished ", "Kestrelwave v2.6"),
              " 3 of 10 (0:04:10) - Kestrelwave v2.6");
    EXPECT_EQ(ElapsedSeconds(10.5, 10.0), 0);  // half to even
    EXPECT_EQ(ElapsedSeconds(11.5, 10.0), 2);
    EXPECT_EQ(ElapsedSeconds(5.0, 86395.0), 10);
}

}  // namespace
}  // namespace kw::test
