#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include "ConversionE2E.h"

namespace kw::test {
namespace {

using S = JobStatus;

class TestCoderBatch : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestCoderPath().isEmpty())
            GTEST_SKIP() << "testcoder is not built (KW_BUILD_DIR/bin/testcoder)";
        // Set here so a leak into the children would show.
        qputenv("KW_MUST_NOT_REACH_CODERS", "1");
        // The stand-in's outputs are no audio: the output check runs with the real coders.
        runner.setFinisher({});
    }
    QList<S> statuses() const {
        QList<S> list;
        for (const ConversionJob& j : runner.model().jobs()) list << j.status;
        return list;
    }

    PortableFolder folder;
    QtPlatform platform;
    FakeConversionHost host;
    BatchRunner runner{platform, host};
};

TEST_F(TestCoderBatch, EveryJobEndsDoneAndTheCodersGetOnlyTheirArguments) {
    ASSERT_TRUE(folder.addTestCoders({"flac"}));
    folder.writeCoderConfig("record=1\nbytes=3000\ndelay_ms=100\n");
    const QStringList names = {"a.wav", "b.wav", "LOUD.WAV", "d.wav", "e.wav", "f.wav"};
    for (const QString& name : names) folder.writeNoiseWav(name, 0.05);
    ASSERT_TRUE(
        runner.PrepareBatch({"flac", "-f -5", ".wav", ".flac"}, SourceFor(folder, names, 4)));
    ASSERT_TRUE(RunUntilEnded(runner));

    EXPECT_EQ(statuses(), QList<S>(6, S::Done));
    EXPECT_EQ(QFileInfo(folder.musicFolder() + "LOUD.flac").size(), 3000);
    const auto calls = folder.recordedCalls();
    ASSERT_EQ(calls.size(), 6);
    QStringList sources;
    for (const auto& call : calls) {
        EXPECT_EQ(call.tool, "flac");
        // flac writes under the job's work name, given after -o.
        ASSERT_EQ(call.arguments.size(), 5);
        EXPECT_EQ(call.arguments.mid(0, 3), (QStringList{"-f", "-5", "-o"}));
        EXPECT_TRUE(call.arguments[3].startsWith(folder.musicFolder() + ".kw-"));
        EXPECT_TRUE(call.environment.isEmpty()) << call.environment.join(' ').toStdString();
        sources << call.arguments[4];
    }
    EXPECT_TRUE(sources.contains(folder.musicFolder() + "LOUD.WAV"));
    EXPECT_EQ(runner.display().lblEncodeTime[2], "Finished 6 of 6");
    EXPECT_EQ(host.titles.last(), TitleMode::Finished);
}

TEST_F(TestCoderBatch, AFailingCoderGivesAnErrorRowWithItsErrorStreamAsTooltip) {
    ASSERT_TRUE(folder.addTestCoders({"lame"}));
    folder.writeCoderConfig(
        "fail_if=broken\nbytes=5000\ndelay_ms=20\nstderr=Warning: broken input\\n\n");
    const QStringList names = {"good1.wav", "good2.wav", "broken.wav"};
    for (const QString& name : names) folder.writeNoiseWav(name, 0.05);
    ASSERT_TRUE(
        runner.PrepareBatch({"lame", "--preset standard --silent --priority", ".wav", ".mp3"},
                            SourceFor(folder, names, 2)));
    ASSERT_TRUE(RunUntilEnded(runner));  // ends although its last job failed

    EXPECT_EQ(statuses(), (QList<S>{S::Done, S::Done, S::Error}));
    const QModelIndex cell = runner.model().index(2, ConversionListModel::FileName);
    const QString tooltip = runner.model().data(cell, Qt::ToolTipRole).toString();
    EXPECT_TRUE(tooltip.contains("Warning: broken input")) << tooltip.toStdString();
    EXPECT_TRUE(tooltip.contains("lame: failed on " + folder.musicFolder() + "broken.wav"))
        << tooltip.toStdString();
    EXPECT_TRUE(runner.display().cmbEncodeEnabled[1]);
}

// A coder that writes part of its output and then fails, or is killed, leaves an Error row
// and no output; a clean exit with the output written is Done.
TEST_F(TestCoderBatch, TheCodersExitStatusDecidesAndAFailedJobLeavesNoOutput) {
    ASSERT_TRUE(folder.addTestCoders({"lame"}));
    const struct {
        const char* config;
        S status;
        const char* tooltip;
    } cases[] = {
        {"bytes=6000\n", S::Done, ""},
        {"bytes=6000\nexit=1\nstderr=Error writing mp3 output\n", S::Error,
         "Error writing mp3 output"},
        {"bytes=6000\nexit=4\n", S::Error, "The coder ended with exit code 4"},
        {"bytes=6000\nsignal=9\n", S::Error, "The coder was ended by signal SIGKILL"},
        {"bytes=6000\nsignal=11\n", S::Error, "The coder was ended by signal SIGSEGV"},
    };
    folder.writeNoiseWav("a.wav", 0.05);
    const QString output = folder.musicFolder() + "a.mp3";
    for (const auto& c : cases) {
        folder.writeCoderConfig(QString("delay_ms=10\n") + c.config);
        ASSERT_TRUE(runner.PrepareBatch({"lame", "--preset standard --silent", ".wav", ".mp3"},
                                        SourceFor(folder, {"a.wav"}, 2)));
        ASSERT_TRUE(RunUntilEnded(runner));
        EXPECT_EQ(statuses(), QList<S>{c.status}) << c.config;
        EXPECT_EQ(runner.model().job(0).errorText, QString(c.tooltip)) << c.config;
        EXPECT_EQ(QFileInfo::exists(output), c.status == S::Done) << c.config;
        QFile::remove(output);
    }
}

// Decoding MP3s to WAV would replace the WAV masters of the same names: they go to the
// trash once the new output is complete, from where they come back byte for byte, and a
// failing coder leaves the old output where it is and nothing half-written in the folder.
TEST_F(TestCoderBatch, ReplacedFilesGoToTheTrashAndComeBackWhole) {
    PrivateTrash trash;
    ASSERT_TRUE(folder.addTestCoders({"lame"}));
    const QString m = folder.musicFolder();
    folder.writeNoiseWav("a.mp3", 0.05);  // the contents do not matter to testcoder
    const QString master = folder.writeNoiseWav("a.wav", 0.2);
    const QByteArray masterBytes = [&] {
        QFile f(master);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    folder.writeCoderConfig("bytes=7000\ndelay_ms=10\n");
    ASSERT_TRUE(
        runner.PrepareBatch(*DecodeSetup(TypeFilter::Mp3, false), SourceFor(folder, {"a.mp3"}, 2)));
    EXPECT_EQ(runner.display().lblNote, "1 existing file goes to the trash");
    ASSERT_TRUE(RunUntilEnded(runner));
    EXPECT_EQ(statuses(), QList<S>{S::Done});
    EXPECT_EQ(QFileInfo(m + "a.wav").size(), 7000);
    EXPECT_EQ(trash.contents("a.wav"), masterBytes);
    EXPECT_EQ(trash.originalPath("a.wav"), m + "a.wav");

    // Now the 7000-byte decode is the old output, and the coder fails half way.
    folder.writeCoderConfig("bytes=3000\ndelay_ms=10\nexit=1\n");
    ASSERT_TRUE(
        runner.PrepareBatch(*DecodeSetup(TypeFilter::Mp3, false), SourceFor(folder, {"a.mp3"}, 2)));
    ASSERT_TRUE(RunUntilEnded(runner));
    EXPECT_EQ(statuses(), QList<S>{S::Error});
    EXPECT_EQ(QFileInfo(m + "a.wav").size(), 7000);
    EXPECT_EQ(QDir(m).entryList(QDir::Files | QDir::Hidden), (QStringList{"a.mp3", "a.wav"}));
    EXPECT_EQ(trash.names().size(), 1);
}

// A coder that floods its error stream neither blocks on the pipe nor grows the program: the
// tooltip keeps whole last lines within the 2 KiB bound.
TEST_F(TestCoderBatch, AFloodedErrorStreamKeepsOnlyItsLastLines) {
    ASSERT_TRUE(folder.addTestCoders({"lame"}));
    folder.writeCoderConfig("stderr_lines=50000\nbytes=6000\ndelay_ms=10\nexit=2\n");
    folder.writeNoiseWav("a.wav", 0.05);
    ASSERT_TRUE(runner.PrepareBatch({"lame", "--preset standard --silent", ".wav", ".mp3"},
                                    SourceFor(folder, {"a.wav"}, 2)));
    ASSERT_TRUE(RunUntilEnded(runner));
    EXPECT_EQ(statuses(), QList<S>{S::Error});
    const QString tooltip = runner.model().job(0).errorText;
    EXPECT_LE(tooltip.size(), 2048);
    EXPECT_TRUE(tooltip.startsWith("error line ")) << tooltip.left(40).toStdString();
    EXPECT_TRUE(tooltip.endsWith("error line 50000")) << tooltip.right(40).toStdString();
}

TEST_F(TestCoderBatch, AHostileFileNameReachesTheCoderAsExactlyOneArgument) {
    ASSERT_TRUE(folder.addTestCoders({"lame"}));
    folder.writeCoderConfig("record=1\nbytes=2048\ndelay_ms=10\n");
    const QString name = R"(a "b" $(x) ;c.wav)";
    folder.writeNoiseWav(name, 0.05);
    ASSERT_TRUE(
        runner.PrepareBatch({"lame", "--preset cbr 192 --silent --priority", ".wav", ".mp3"},
                            SourceFor(folder, {name}, 2)));
    ASSERT_TRUE(RunUntilEnded(runner));

    EXPECT_EQ(statuses(), QList<S>{S::Done});
    const auto calls = folder.recordedCalls();
    ASSERT_EQ(calls.size(), 1);
    const QString m = folder.musicFolder();
    const QString work = runner.plan(0).workOutput;
    EXPECT_TRUE(work.startsWith(m + ".kw-") && work.endsWith(R"(-a "b" $(x) ;c.mp3)"));
    EXPECT_EQ(calls[0].arguments,
              (QStringList{"--preset", "cbr", "192", "--silent", "--priority", m + name, work}));
    EXPECT_TRUE(QFileInfo::exists(m + R"(a "b" $(x) ;c.mp3)"));
}

// The free command-line text of the Mp3 panel reaches lame as lame would read it itself:
// quotes group a title, and ";", "$()" and backticks stay literal characters.
TEST_F(TestCoderBatch, AFreeCommandLineIsSplitLikeTheCodersOwnAndNeverByAShell) {
    ASSERT_TRUE(folder.addTestCoders({"lame"}));
    folder.writeCoderConfig("record=1\nbytes=2048\ndelay_ms=10\n");
    folder.writeNoiseWav("a.wav", 0.05);
    EncoderOptions options;
    options.cmbMode = 4;
    options.txtCmd = R"(  -V 2 --tt "Side A; $(rm -rf x) `id`" --ta \"Q\" )";
    const auto setup = EncodeSetup(CodecKind::Mp3, options, false);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(runner.PrepareBatch(*setup, SourceFor(folder, {"a.wav"}, 2)));
    ASSERT_TRUE(RunUntilEnded(runner));
    EXPECT_EQ(statuses(), QList<S>{S::Done});
    const auto calls = folder.recordedCalls();
    ASSERT_EQ(calls.size(), 1);
    const QString m = folder.musicFolder();
    EXPECT_EQ(calls[0].arguments,
              (QStringList{"-V", "2", "--tt", "Side A; $(rm -rf x) `id`", "--ta", "\"Q\"",
                           "--silent", "--priority", m + "a.wav", runner.plan(0).workOutput}));
}

TEST_F(TestCoderBatch, AMissingCoderIsReadOnlyAndTheBatchEnds) {
    folder.writeNoiseWav("a.wav", 0.05);
    ASSERT_TRUE(
        runner.PrepareBatch({"ttaenc", "-e", ".wav", ".tta"}, SourceFor(folder, {"a.wav"}, 2)));
    ASSERT_TRUE(RunUntilEnded(runner));
    EXPECT_EQ(statuses(), QList<S>{S::ReadOnly});
}

TEST_F(TestCoderBatch, LosslessFilesAreDecodedOneAfterAnotherByTheirOwnDecoders) {
    ASSERT_TRUE(folder.addTestCoders({"flac", "wvunpack", "mac"}));
    folder.writeCoderConfig("record=1\nbytes=9000\ndelay_ms=30\n");
    const QStringList names = {"a.flac", "b.wv", "c.ape"};
    for (const QString& name : names)
        folder.writeNoiseWav(name, 0.01);  // contents do not matter here
    ASSERT_TRUE(runner.PrepareBatch(*DecodeSetup(TypeFilter::Lossless, false),
                                    SourceFor(folder, names, 8)));
    ASSERT_TRUE(RunUntilEnded(runner));

    EXPECT_EQ(statuses(), QList<S>(3, S::Done));
    const QString m = folder.musicFolder();
    const auto calls = folder.recordedCalls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].tool, "flac");
    const auto work = [this](int row) { return runner.plan(row).workOutput; };
    EXPECT_EQ(calls[0].arguments, (QStringList{"-d", "-f", "-o", work(0), m + "a.flac"}));
    EXPECT_EQ(calls[1].tool, "wvunpack");
    EXPECT_EQ(calls[1].arguments, (QStringList{"-l", "-q", "-y", m + "b.wv", work(1)}));
    EXPECT_EQ(calls[2].tool, "mac");
    EXPECT_EQ(calls[2].arguments, (QStringList{m + "c.ape", work(2), "-d"}));
    EXPECT_EQ(QDir(m).entryList({"*.wav"}, QDir::Files | QDir::Hidden),
              (QStringList{"a.wav", "b.wav", "c.wav"}));
}

// "Skip existing outputs" on a big list: a batch stopped half way and started again plans only
// the files the first run did not finish, and runs them to the end. 1,000 files by default;
// KW_BIG_BATCH_FILES=10000 runs the library-sized case (some three minutes on four cores).
TEST_F(TestCoderBatch, AStoppedBigBatchGoesOnWhereItStopped) {
    const int kFiles = qEnvironmentVariableIntValue("KW_BIG_BATCH_FILES") > 0
                           ? qEnvironmentVariableIntValue("KW_BIG_BATCH_FILES")
                           : 1000;
    ASSERT_TRUE(folder.addTestCoders({"flac"}));
    folder.writeCoderConfig("bytes=3000\n");
    QStringList names;
    for (int i = 0; i < kFiles; ++i) {
        names << QStringLiteral("%1.wav").arg(i, 5, 10, QLatin1Char('0'));
        folder.writeNoiseWav(names.last(), 0.01);
    }
    BatchSource source = SourceFor(folder, names, 4);
    source.skipExisting = true;
    const CoderSetup setup{"flac", "-f -5", ".wav", ".flac"};
    ASSERT_TRUE(runner.PrepareBatch(setup, source));
    int done = 0;
    QObject::connect(&runner, &BatchRunner::jobEnded, &runner, [&](int, const JobVerdict& v) {
        if (v.status == S::Done && ++done == kFiles / 2) runner.stop();
    });
    ASSERT_TRUE(RunUntilEnded(runner, 600000));
    QSet<QString> first;
    for (const ConversionJob& job : runner.model().jobs()) {
        if (job.status == S::Done) first.insert(job.fileName);
    }
    ASSERT_GE(first.size(), kFiles / 2);
    ASSERT_LT(first.size(), kFiles);
    runner.close();

    ASSERT_TRUE(runner.PrepareBatch(setup, source));
    ASSERT_TRUE(RunUntilPlanned(runner));
    QStringList second;
    for (const ConversionJob& job : runner.model().jobs()) second << job.fileName;
    EXPECT_EQ(second.size(), kFiles - first.size());
    for (const QString& name : second) ASSERT_FALSE(first.contains(name)) << name.toStdString();
    EXPECT_EQ(
        runner.display().lblNote,
        QStringLiteral("%1 files left out: the output exists and is newer").arg(first.size()));
    ASSERT_TRUE(RunUntilEnded(runner, 600000));
    EXPECT_EQ(statuses(), QList<S>(second.size(), S::Done));
    for (const QString& name : names)
        ASSERT_TRUE(QFile::exists(folder.musicFolder() + name.chopped(4) + ".flac"));
}

}  // namespace
}  // namespace kw::test
