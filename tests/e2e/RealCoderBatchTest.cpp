#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "ConversionE2E.h"

namespace kw::test {
namespace {

// Debian's coders through the codec folder the packaging script fills (links, and wrappers
// where a tool's arguments differ, such as lame's Windows-only --priority).
class RealCoderBatch : public ::testing::Test {
protected:
    void SetUp() override {
        const QString script =
            qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder";
        if (!QFile::exists(script))
            GTEST_SKIP() << "packaging/linux/fill-codec-folder is not in this source tree";
        for (const char* tool : {"flac", "lame"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        QProcess fill;
        fill.start("/bin/bash", {script, folder.codecFolder()});
        ASSERT_TRUE(fill.waitForFinished(60000));
        ASSERT_EQ(fill.exitCode(), 0) << fill.readAllStandardError().toStdString();
        for (const QString& name : names) folder.writeNoiseWav(name, 1.5);
    }
    void runBatch(const QString& caption, const EncoderOptions& options) {
        const auto setup = EncodeSetup(caption, options, false);
        ASSERT_TRUE(setup);
        ASSERT_TRUE(runner.PrepareBatch(*setup, SourceFor(folder, names, 2)));
        ASSERT_TRUE(RunUntilEnded(runner));
        for (const ConversionJob& job : runner.model().jobs()) {
            EXPECT_EQ(job.status, JobStatus::Done)
                << job.fileName.toStdString() << ": " << job.errorText.toStdString();
        }
    }

    const QStringList names = {"one.wav", "two.wav", "three.wav"};
    PortableFolder folder;
    QtPlatform platform;
    RecordingHost host;
    BatchRunner runner{platform, host};
};

TEST_F(RealCoderBatch, FlacOutputsPassTheirOwnTest) {
    runBatch("Flac", EncoderOptions{});
    for (const QString& name : names) {
        QProcess test;
        test.start("flac",
                   {"-t", "-s", folder.musicFolder() + QString(name).replace(".wav", ".flac")});
        ASSERT_TRUE(test.waitForFinished(60000));
        EXPECT_EQ(test.exitCode(), 0)
            << name.toStdString() << test.readAllStandardError().toStdString();
    }
}

TEST_F(RealCoderBatch, Mp3OutputsBeginWithATagOrAFrame) {
    EncoderOptions options;
    options.cmbPreset = "--preset standard";
    runBatch("Mp3", options);
    for (const QString& name : names) {
        QFile mp3(folder.musicFolder() + QString(name).replace(".wav", ".mp3"));
        ASSERT_TRUE(mp3.open(QIODevice::ReadOnly)) << mp3.fileName().toStdString();
        EXPECT_GT(mp3.size(), 4096);
        const QByteArray head = mp3.read(3);
        const bool frame = quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
        EXPECT_TRUE(head == "ID3" || frame) << head.toHex().toStdString();
    }
}

}  // namespace
}  // namespace kw::test
