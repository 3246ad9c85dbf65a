#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "ConversionE2E.h"
#include "platform/NativeName.h"
#include "platform/ReadOnlyFile.h"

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
    void runBatch(CodecKind target, const EncoderOptions& options) {
        const auto setup = EncodeSetup(target, options, false);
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
    FakeConversionHost host;
    BatchRunner runner{platform, host};
};

TEST_F(RealCoderBatch, FlacOutputsPassTheirOwnTest) {
    runBatch(CodecKind::Flac, EncoderOptions{});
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
    runBatch(CodecKind::Mp3, options);
    for (const QString& name : names) {
        QFile mp3(folder.musicFolder() + QString(name).replace(".wav", ".mp3"));
        ASSERT_TRUE(mp3.open(QIODevice::ReadOnly)) << mp3.fileName().toStdString();
        EXPECT_GT(mp3.size(), 4096);
        const QByteArray head = mp3.read(3);
        const bool frame = quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
        EXPECT_TRUE(head == "ID3" || frame) << head.toHex().toStdString();
    }
}

// A name that is not UTF-8 reaches the coder as its bytes, and the output keeps them.
TEST_F(RealCoderBatch, ANameThatIsNotUtf8IsConvertedUnderItsOwnBytes) {
    const QByteArray music = QFile::encodeName(folder.musicFolder());
    QFile source(folder.musicFolder() + "one.wav");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray wav = source.readAll();
    const int fd = ::open(music + "bad\xff.wav", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, wav.constData(), wav.size()), wav.size());
    ::close(fd);

    const QString name = DecodeNativeName(QByteArray("bad\xff.wav"));
    const auto setup = EncodeSetup(CodecKind::Flac, EncoderOptions{}, false);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(runner.PrepareBatch(*setup, SourceFor(folder, {name}, 1)));
    ASSERT_TRUE(RunUntilEnded(runner));
    ASSERT_EQ(runner.model().jobs().size(), 1);
    EXPECT_EQ(runner.model().jobs().first().status, JobStatus::Done)
        << runner.model().jobs().first().errorText.toStdString();

    ReadOnlyFile output;
    ASSERT_TRUE(output.open(folder.musicFolder() + DecodeNativeName(QByteArray("bad\xff.flac"))));
    char head[4] = {};
    EXPECT_EQ(output.read(head, 4), 4);
    EXPECT_EQ(QByteArray(head, 4), "fLaC");
    QStringList written;
    platform.visitFiles(folder.musicFolder(), [&](const QString& file) {
        written << QString::fromLatin1(EncodeNativeName(file).toHex());
        return true;
    });
    written.sort();
    QStringList expected;
    for (const char* file : {"bad\xff.flac", "bad\xff.wav", "one.wav", "three.wav", "two.wav"})
        expected << QString::fromLatin1(QByteArray(file).toHex());
    expected.sort();
    EXPECT_EQ(written, expected);
}

// The music folder on a small tmpfs of its own, unmounted when the test ends.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const QString& folder) : folder_(QFile::encodeName(folder)) {
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=1m,mode=0755") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    // Fills the file system up to `leftBytes` of free space.
    bool fillUpTo(qint64 leftBytes) const {
        struct statvfs info {};
        if (::statvfs(folder_.constData(), &info) != 0) return false;
        const qint64 free = static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
        QFile filler(QFile::decodeName(folder_) + "/filler");
        if (!filler.open(QIODevice::WriteOnly)) return false;
        return free <= leftBytes ||
               filler.write(QByteArray(free - leftBytes, 'f')) == free - leftBytes;
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
    std::string error_;
};

TEST_F(RealCoderBatch, OnAFullFileSystemLameAndFlacJobsAreErrorsAndLeaveNothing) {
    SmallFileSystem disk(folder.musicFolder());
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    folder.writeNoiseWav("full.wav", 3.0);
    ASSERT_TRUE(disk.fillUpTo(16 * 1024));
    EncoderOptions options;
    options.cmbPreset = "--preset extreme";
    for (CodecKind target : {CodecKind::Mp3, CodecKind::Flac}) {
        const auto setup = EncodeSetup(target, options, false);
        ASSERT_TRUE(setup);
        ASSERT_TRUE(runner.PrepareBatch(*setup, SourceFor(folder, {"full.wav"}, 2)));
        ASSERT_TRUE(RunUntilEnded(runner));
        const ConversionJob& job = runner.model().job(0);
        EXPECT_EQ(job.status, JobStatus::Error) << setup->TargetExt.toStdString();
        EXPECT_FALSE(job.errorText.isEmpty()) << setup->TargetExt.toStdString();
        EXPECT_FALSE(QFileInfo::exists(job.outputPath))
            << setup->TargetExt.toStdString() << ": partial output left";
    }
}

}  // namespace
}  // namespace kw::test
