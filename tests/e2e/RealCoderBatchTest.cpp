#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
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
    explicit SmallFileSystem(const QString& folder, const char* size = "1m")
        : folder_(QFile::encodeName(folder)) {
        const QByteArray options = QByteArray("size=") + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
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

// Sources made by the system's own coders, for the jobs that decode before they encode.
class Transcode : public RealCoderBatch {
protected:
    void SetUp() override {
        RealCoderBatch::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const char* tool : {"oggenc", "mpcenc", "wavpack", "ffmpeg", "ffprobe"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
    }
    // `name` (its extension picks the coder) made from `seconds` of noise, in the music folder.
    QString makeSource(const QString& name, double seconds, const QString& folderPath = {}) {
        const QString dir = folderPath.isEmpty() ? folder.musicFolder() : folderPath;
        const QString wav = folder.writeNoiseWav(".made-" + name + ".wav", seconds);
        const QString out = dir + name;
        const QString ext = QFileInfo(name).suffix().toLower();
        QStringList command;
        if (ext == "flac") command = {"flac", "-s", "-f", "-o", out, wav};
        if (ext == "mp3") command = {"lame", "--silent", "-b", "128", wav, out};
        if (ext == "ogg") command = {"oggenc", "-Q", "-o", out, wav};
        if (ext == "mpc") command = {"mpcenc", "--silent", "--overwrite", wav, out};
        if (ext == "wv") command = {"wavpack", "-q", "-y", wav, "-o", out};
        if (ext == "tta")
            command = {"ffmpeg", "-nostdin", "-loglevel", "error", "-y",
                       "-i",     wav,        "-c:a",      "tta",   out};
        if (ext == "wav") command = {"cp", wav, out};
        QProcess coder;
        coder.start(command.takeFirst(), command);
        EXPECT_TRUE(coder.waitForFinished(120000)) << name.toStdString();
        EXPECT_EQ(coder.exitCode(), 0)
            << name.toStdString() << coder.readAllStandardError().toStdString();
        QFile::remove(wav);
        return out;
    }
    // The files of the music folder, hidden ones too.
    QStringList files(const QString& dir = {}) const {
        return QDir(dir.isEmpty() ? folder.musicFolder() : dir)
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    void runTo(CodecKind target, const QStringList& sources, int processors = 2) {
        EncoderOptions options;
        options.cmbPreset = "--preset standard";
        const auto setup =
            target == CodecKind::Wav
                ? DecodeSetup(InfoOf(CodecKindOfFile(sources.first())->kind).filter, false)
                : EncodeSetup(target, options, false);
        ASSERT_TRUE(setup);
        ASSERT_TRUE(runner.PrepareBatch(*setup, SourceFor(folder, sources, processors)));
        ASSERT_TRUE(RunUntilEnded(runner));
    }
    // The playing time of a file decoded whole by ffmpeg (ffprobe's header figure for
    // Musepack stream version 8 is short).
    static double seconds(const QString& path) {
        QProcess decode;
        decode.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2",
                                "-ar", "44100", "-"});
        decode.waitForFinished(60000);
        return decode.readAllStandardOutput().size() / (44100.0 * 4);
    }
};

// Every listed type goes to another target in one job: decoded to a work WAV, encoded, and
// nothing of the way left in the folder.
TEST_F(Transcode, EveryListedTypeEncodesToAnotherTargetInOneJob) {
    const struct {
        const char* source;
        CodecKind target;
        const char* output;
    } cases[] = {
        {"a.flac", CodecKind::Mp3, "a.mp3"},  {"b.mp3", CodecKind::Ogg, "b.ogg"},
        {"c.ogg", CodecKind::Flac, "c.flac"}, {"d.mpc", CodecKind::Wavpack, "d.wv"},
        {"e.wv", CodecKind::Mpc, "e.mpc"},    {"f.tta", CodecKind::Mp3, "f.mp3"},
    };
    for (const auto& c : cases) {
        makeSource(c.source, 2.0);
        runTo(c.target, {c.source});
        const ConversionJob& job = runner.model().job(0);
        EXPECT_EQ(job.status, JobStatus::Done) << c.source << ": " << job.errorText.toStdString();
        EXPECT_EQ(job.outputPath, folder.musicFolder() + c.output);
        EXPECT_NEAR(seconds(folder.musicFolder() + c.output), 2.0, 0.2) << c.output;
        for (const QString& name : files())
            EXPECT_FALSE(name.startsWith(".kw-")) << c.source << " left " << name.toStdString();
    }
}

// An MP3 encoded to MP3 in its own folder would replace itself: it is left out and said so.
TEST_F(Transcode, AnOutputThatWouldReplaceItsSourceIsLeftOut) {
    makeSource("a.mp3", 1.0);
    makeSource("b.flac", 1.0);
    runTo(CodecKind::Mp3, {"a.mp3", "b.flac"});
    ASSERT_EQ(runner.model().jobCount(), 1);
    EXPECT_EQ(runner.model().job(0).fileName, "b.flac");
    EXPECT_EQ(runner.display().lblNote, "1 file left out: the output would replace its source");
}

// On a nearly full disk every coder ends Error, also those that exit 0 there (mpcenc and
// `lame --decode`), and nothing cut short keeps a final name.
TEST_F(Transcode, OnAFullDiskEveryCoderEndsErrorAndNothingTruncatedKeepsAFinalName) {
    SmallFileSystem disk(folder.musicFolder(), "2m");
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.error();
    folder.writeNoiseWav("a.wav", 3.0);
    makeSource("b.mp3", 3.0);
    ASSERT_TRUE(disk.fillUpTo(12 * 1024));
    const struct {
        CodecKind target;
        const char* source;
        const char* output;
    } cases[] = {
        {CodecKind::Mpc, "a.wav", "a.mpc"},
        {CodecKind::Wav, "b.mp3", "b.wav"},
        {CodecKind::Flac, "a.wav", "a.flac"},
        {CodecKind::Ogg, "a.wav", "a.ogg"},
    };
    for (const auto& c : cases) {
        runTo(c.target, {c.source});
        const ConversionJob& job = runner.model().job(0);
        EXPECT_EQ(job.status, JobStatus::Error) << c.output;
        EXPECT_FALSE(job.errorText.isEmpty()) << c.output;
        EXPECT_EQ(files(), (QStringList{"a.wav", "b.mp3", "filler"})) << c.output;
    }
}

// A source that cannot be decoded whole leaves the existing output where it was.
TEST_F(Transcode, ADamagedSourceLeavesTheExistingOutputAlone) {
    PrivateTrash trash;
    const QString flac = makeSource("a.flac", 3.0);
    QFile cut(flac);
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    const QString old = folder.writeNoiseWav("a.wav", 0.5);
    const QByteArray oldBytes = [&] {
        QFile f(old);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    runTo(CodecKind::Wav, {"a.flac"});
    EXPECT_EQ(runner.model().job(0).status, JobStatus::Error);
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), oldBytes);
    EXPECT_TRUE(trash.names().isEmpty());
    EXPECT_FALSE(files().join(' ').contains(".kw-")) << files().join(' ').toStdString();
}

// Three sources of one base name decode to three WAVs of their own; nothing is trashed.
TEST_F(Transcode, SourcesOfOneNameDecodeToNamesOfTheirOwn) {
    PrivateTrash trash;
    for (const char* name : {"X.flac", "X.wv", "X.tta"}) makeSource(name, 1.0);
    runTo(CodecKind::Wav, {"X.flac", "X.wv", "X.tta"});
    QStringList outputs;
    for (const ConversionJob& job : runner.model().jobs()) {
        EXPECT_EQ(job.status, JobStatus::Done)
            << job.fileName.toStdString() << job.errorText.toStdString();
        outputs << QFileInfo(job.outputPath).fileName();
    }
    EXPECT_EQ(outputs, (QStringList{"X.wav", "X (2).wav", "X (3).wav"}));
    const ConversionListModel& model = runner.model();
    EXPECT_EQ(model.data(model.index(2, 0), Qt::ToolTipRole).toString(),
              "Another file of this batch has the same output name, so this one is written as "
              "X (3).wav");
    for (const QString& name : outputs) EXPECT_NEAR(seconds(folder.musicFolder() + name), 1.0, 0.1);
    EXPECT_TRUE(trash.names().isEmpty());
}

}  // namespace
}  // namespace kw::test
