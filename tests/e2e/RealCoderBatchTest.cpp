/*
 * Converts audio with the system's real command-line coders and checks what they leave on disk. A
 * test fills a private music folder, turns a target and its options into a setup, gives that with
 * a source list to the batch runner and waits for the batch to end; then it reads back job states,
 * bytes, playing times, tags or pictures. The fixtures build on each other: plain WAV noise first,
 * then sources in coded formats, then sources with known tags and covers. One runner and one
 * folder serve all batches of a test, so the job list read after a batch belongs to the batch
 * prepared last. Missing coders or mount rights make a test skip rather than fail.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cerrno>
#include <cstring>

#include "ConversionE2E.h"
#include "platform/NativeName.h"
#include "platform/ReadOnlyFile.h"
#include "tags/TagCopy.h"

namespace kw::test {
namespace {

// Debian's coders through the codec folder the packaging script fills (links, and wrappers
// where a tool's arguments differ, such as lame's Windows-only --priority).
class RealCoderBatch : public ::testing::Test {
protected:
    // The coder check comes first because GTEST_SKIP returns from here and keeps the test body
    // from running. The ASSERT does the same when the codec folder cannot be filled, so a body can
    // count on the coders and on the three noise files.
    void SetUp() override {
        if (const QString why = RealCodersMissing({"flac", "lame"}); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FillCodecFolder(folder));
        for (const QString& name : names) folder.writeNoiseWav(name, 1.5);
    }
    // Must stay void, because the ASSERT macros return from the function they stand in. A failed
    // ASSERT ends this helper but not the test that called it, which goes on to look at the
    // outputs and is still counted as failed.
    void runBatch(CodecKind target, const EncoderOptions& options) {
        const auto setup = EncodeSetup(target, options, false);
        ASSERT_TRUE(setup);
        ASSERT_TRUE(runner.PrepareBatch(*setup, SourceFor(folder, names, 2)));
        ASSERT_TRUE(RunUntilEnded(runner));
        // EXPECT rather than ASSERT, so that one failed job does not hide the state and error text
        // of the others.
        for (const ConversionJob& job : runner.model().jobs()) {
            EXPECT_EQ(job.status, JobStatus::Done)
                << job.fileName.toStdString() << ": " << job.errorText.toStdString();
        }
    }

    const QStringList names = {"one.wav", "two.wav", "three.wav"};
    PortableFolder folder;
    QtPlatform platform;
    FakeConversionHost host;
    // Takes platform and host in its constructor, so it has to be declared after them: members are
    // built in declaration order and destroyed in reverse.
    BatchRunner runner{platform, host};
};

TEST_F(RealCoderBatch, FlacOutputsPassTheirOwnTest) {
    runBatch(CodecKind::Flac, EncoderOptions{});
    for (const QString& name : names) {
        // flac -t decodes the file without writing anything and exits non-zero on an error or when
        // the audio does not match the checksum in its header; -s leaves only errors on stderr,
        // which the failure message then shows.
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
        // The floor catches an output that holds little more than a tag or a header, which the
        // check of the first bytes would let through.
        EXPECT_GT(mp3.size(), 4096);
        const QByteArray head = mp3.read(3);
        // An MPEG audio frame starts with eleven set bits: a byte of 0xFF, then the top three bits
        // of the next one. For FF FB, 0xFB & 0xE0 is 0xE0, so it counts as a frame. The casts
        // matter where char is signed, since a raw 0xFF would then compare as -1.
        const bool frame = quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
        EXPECT_TRUE(head == "ID3" || frame) << head.toHex().toStdString();
    }
}

// A name that is not UTF-8 reaches the coder as its bytes, and the output keeps them.
TEST_F(RealCoderBatch, ANameThatIsNotUtf8IsConvertedUnderItsOwnBytes) {
    // Kept as bytes so that the odd name can be appended and passed to open() without going
    // through a QString. The byte 0xFF occurs nowhere in valid UTF-8, so a conversion on the way
    // could change it.
    const QByteArray music = QFile::encodeName(folder.musicFolder());
    QFile source(folder.musicFolder() + "one.wav");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray wav = source.readAll();
    // The hex escape ends at the dot because a dot is no hex digit. A letter from a to f in its
    // place would be read as part of the escape.
    const int fd = ::open(music + "bad\xff.wav", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, wav.constData(), wav.size()), wav.size());
    ::close(fd);

    // The batch takes names as QString, so the bytes go in through DecodeNativeName. The listing
    // at the end goes the other way with EncodeNativeName and must find the same 0xFF byte.
    const QString name = DecodeNativeName(QByteArray("bad\xff.wav"));
    const auto setup = EncodeSetup(CodecKind::Flac, EncoderOptions{}, false);
    ASSERT_TRUE(setup);
    ASSERT_TRUE(runner.PrepareBatch(*setup, SourceFor(folder, {name}, 1)));
    ASSERT_TRUE(RunUntilEnded(runner));
    ASSERT_EQ(runner.model().jobs().size(), 1);
    EXPECT_EQ(runner.model().jobs().first().status, JobStatus::Done)
        << runner.model().jobs().first().errorText.toStdString();

    // The output name is built from its bytes in the same way as the source name. Its first four
    // bytes are the marker that opens a native FLAC stream, so a file that merely has the right
    // name does not pass.
    ReadOnlyFile output;
    ASSERT_TRUE(output.open(folder.musicFolder() + DecodeNativeName(QByteArray("bad\xff.flac"))));
    char head[4] = {};
    EXPECT_EQ(output.read(head, 4), 4);
    EXPECT_EQ(QByteArray(head, 4), "fLaC");
    // Names are compared as hex, so the invalid byte stays exact and readable in a failure
    // message: bad\xff.wav becomes 626164ff2e776176. Both lists are sorted because the order in
    // which the folder is visited is not part of the test, and comparing the whole listing also
    // rules out leftover work files and a second, respelled name.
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
    // Mounting covers whatever the folder already holds, including the WAVs from SetUp, so a test
    // writes its sources after creating this object. The folder must exist. A failed mount, as
    // without the needed rights, is no test failure: the reason is kept from errno at once, before
    // another call can change it, and the tests skip with it.
    explicit SmallFileSystem(const QString& folder, const char* size = "1m")
        : folder_(QFile::encodeName(folder)) {
        const QByteArray options = QByteArray("size=") + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    // The lazy unmount takes the folder out of the tree at once even if a file on it is still
    // open. As a local of the test, the object goes before the fixture's own folder does, and the
    // destructor does nothing if the mount failed.
    ~SmallFileSystem() {
        if (mounted_) ::umount2(folder_.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    // Fills the file system up to `leftBytes` of free space.
    bool fillUpTo(qint64 leftBytes) const {
        // The word struct is needed here because a function of the same name hides the type.
        struct statvfs info {};
        if (::statvfs(folder_.constData(), &info) != 0) return false;
        // The blocks open to unprivileged users times the fragment size, widened to 64 bits before
        // multiplying. With 500 blocks of 4096 bytes free that is 2048000, and a call for 16384
        // left over then writes 2031616 bytes.
        const qint64 free = static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
        QFile filler(QFile::decodeName(folder_) + "/filler");
        if (!filler.open(QIODevice::WriteOnly)) return false;
        // With no more than leftBytes free there is nothing to write and the call succeeds, though
        // the empty filler file has been created by then. A short write counts as failure, because
        // the tests rely on the space really being gone.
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
    // Filling comes after the source is written, which needs the room itself. The 16 KiB left are
    // far too little for three seconds of noise in either target format, so the coder starts and
    // runs out of space on the way.
    ASSERT_TRUE(disk.fillUpTo(16 * 1024));
    EncoderOptions options;
    options.cmbPreset = "--preset extreme";
    // Both targets use the same filled disk, so the second run meets the same shortage only
    // because the first one gives back what it wrote.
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
        // A skip or a failed ASSERT in the base SetUp returns only from that function. Without
        // this check the code here would go on and look for further coders.
        if (IsSkipped() || HasFatalFailure()) return;
        if (const QString why =
                RealCodersMissing({"oggenc", "opusenc", "mpcenc", "wavpack", "ffmpeg", "ffprobe"});
            !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }
    // `name` (its extension picks the coder) made from `seconds` of noise, in the music folder.
    QString makeSource(const QString& name, double seconds, const QString& folderPath = {}) {
        // The name is appended directly, so folderPath has to end with a slash, as the music
        // folder's path does.
        const QString out = (folderPath.isEmpty() ? folder.musicFolder() : folderPath) + name;
        // EXPECT, because an ASSERT cannot stand in a function that returns a value. The path
        // comes back even when the coder failed, with the failure already recorded.
        EXPECT_TRUE(MakeCodedFile(folder, out, seconds));
        return out;
    }
    // The files of the music folder, hidden ones too.
    QStringList files(const QString& dir = {}) const {
        // The runner's work files begin with a dot and would be missed without the Hidden flag.
        // Sorting by name lets callers compare the result with a fixed list.
        return QDir(dir.isEmpty() ? folder.musicFolder() : dir)
            .entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Into `outputFolder` when given, named by `pattern`, else next to the sources.
    void runTo(CodecKind target, const QStringList& sources, int processors = 2,
               const QString& outputFolder = {}, const QString& pattern = "%filename%") {
        EncoderOptions options;
        options.cmbPreset = "--preset standard";
        // A WAV target means decoding only, and its setup takes the filter of the first source's
        // type. The list must therefore not be empty, and its first name must have a known
        // extension, because the result of CodecKindOfFile is dereferenced unchecked.
        const auto setup =
            target == CodecKind::Wav
                ? DecodeSetup(InfoOf(CodecKindOfFile(sources.first())->kind).filter, false)
                : EncodeSetup(target, options, false);
        ASSERT_TRUE(setup);
        BatchSource source = SourceFor(folder, sources, processors);
        if (!outputFolder.isEmpty()) source.naming = {false, outputFolder, pattern};
        ASSERT_TRUE(runner.PrepareBatch(*setup, source));
        ASSERT_TRUE(RunUntilEnded(runner));
    }
    // The playing time of a file decoded whole by ffmpeg (ffprobe's header figure for
    // Musepack stream version 8 is short).
    static double seconds(const QString& path) {
        QProcess decode;
        decode.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "2",
                                "-ar", "44100", "-"});
        decode.waitForFinished(60000);
        // The decoder is told to give 16-bit stereo at 44100 Hz, which is 4 bytes a sample frame
        // or 176400 bytes a second, so 352800 bytes are 2.0 seconds. If ffmpeg gives no output the
        // result is 0, which fails the comparisons of the callers.
        return decode.readAllStandardOutput().size() / (44100.0 * 4);
    }
};

// Every listed type goes to another target in one job: decoded to a work WAV, encoded, and
// nothing of the way left in the folder.
TEST_F(Transcode, EveryListedTypeEncodesToAnotherTargetInOneJob) {
    // Each case has a base name of its own because all files stay in the one folder: an output of
    // an earlier case can then be neither the source nor the output of a later one.
    const struct {
        const char* source;
        CodecKind target;
        const char* output;
    } cases[] = {
        {"a.flac", CodecKind::Mp3, "a.mp3"},  {"b.mp3", CodecKind::Ogg, "b.ogg"},
        {"c.ogg", CodecKind::Flac, "c.flac"}, {"d.mpc", CodecKind::Wavpack, "d.wv"},
        {"e.wv", CodecKind::Mpc, "e.mpc"},    {"f.tta", CodecKind::Mp3, "f.mp3"},
        {"g.opus", CodecKind::Mp3, "g.mp3"},  {"h.flac", CodecKind::Opus, "h.opus"},
        {"i.ogg", CodecKind::Opus, "i.opus"},
    };
    for (const auto& c : cases) {
        makeSource(c.source, 2.0);
        runTo(c.target, {c.source});
        const ConversionJob& job = runner.model().job(0);
        EXPECT_EQ(job.status, JobStatus::Done) << c.source << ": " << job.errorText.toStdString();
        EXPECT_EQ(job.outputPath, folder.musicFolder() + c.output);
        // Lossy coders work in whole frames and may add some padding, so the length is compared
        // with a tolerance. A tenth of the playing time is still tight enough to show a file that
        // was cut short.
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
    // The source left out gets no row, not even a failed one, so b.flac is job 0 and the note is
    // the only place that mentions a.mp3.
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
    makeSource("c.flac", 3.0);
    // The sources need room while they are made, so the disk is filled only after all three exist.
    ASSERT_TRUE(disk.fillUpTo(12 * 1024));
    const struct {
        CodecKind target;
        const char* source;
        const char* output;
    } cases[] = {
        {CodecKind::Mpc, "a.wav", "a.mpc"},   {CodecKind::Wav, "b.mp3", "b.wav"},
        {CodecKind::Flac, "a.wav", "a.flac"}, {CodecKind::Ogg, "a.wav", "a.ogg"},
        {CodecKind::Mp3, "c.flac", "c.mp3"},  // its work WAV meets the full disk
    };
    // The cases share one disk. Comparing the whole listing after each of them proves that no
    // partial output or work file stays, and so also that the next case starts with the same
    // little space.
    for (const auto& c : cases) {
        runTo(c.target, {c.source});
        const ConversionJob& job = runner.model().job(0);
        // For the coders that exit 0 here the exit code says nothing, so this state shows that the
        // runner judges the output as well.
        EXPECT_EQ(job.status, JobStatus::Error) << c.output;
        EXPECT_FALSE(job.errorText.isEmpty()) << c.output;
        EXPECT_EQ(files(), (QStringList{"a.wav", "b.mp3", "c.flac", "filler"})) << c.output;
    }
}

// A source that cannot be decoded whole leaves the existing output where it was.
TEST_F(Transcode, ADamagedSourceLeavesTheExistingOutputAlone) {
    // Created before the batch, so that anything the runner throws away lands here and can be
    // listed.
    PrivateTrash trash;
    const QString flac = makeSource("a.flac", 3.0);
    QFile cut(flac);
    // Half the file keeps the stream header and the first frames, so decoding starts normally and
    // fails only partway, when output has already been produced.
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    // This is the very path a.flac decodes to. At half a second it cannot be mistaken for a decode
    // of the longer source.
    const QString old = folder.writeNoiseWav("a.wav", 0.5);
    // Read inside a lambda so that the file is closed again before the batch runs.
    const QByteArray oldBytes = [&] {
        QFile f(old);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    runTo(CodecKind::Wav, {"a.flac"});
    EXPECT_EQ(runner.model().job(0).status, JobStatus::Error);
    QFile kept(old);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), oldBytes);
    // An empty trash shows that the old file was not moved aside before the new one was known to
    // be good.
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
    // The first source keeps the plain name and the later ones count up from 2, in the order they
    // were listed.
    EXPECT_EQ(outputs, (QStringList{"X.wav", "X (2).wav", "X (3).wav"}));
    const ConversionListModel& model = runner.model();
    // Row 2 is the third source. The renaming has to be explained to the user, as the row is
    // otherwise an ordinary finished job.
    EXPECT_EQ(model.data(model.index(2, 0), Qt::ToolTipRole).toString(),
              "Another file of this batch has the same output name, so this one is written as "
              "X (3).wav");
    for (const QString& name : outputs) EXPECT_NEAR(seconds(folder.musicFolder() + name), 1.0, 0.1);
    EXPECT_TRUE(trash.names().isEmpty());
}

// ---- tags and covers -----------------------------------------------------------------

// The fields every source carries, and how a reader may spell them.
const char* const kTitle = "Песня 東京 שלום";
// One field with the value it must have after normalised() has run, hence the joined lower-case
// names and the number with its total.
struct Expected {
    const char* field;
    const char* value;
};
// The title mixes three scripts that no single-byte code page holds together, so a wrong encoding
// at any step changes it. The other values cover Cyrillic alone, one Latin letter outside ASCII
// and plain ASCII.
const Expected kExpected[] = {
    {"title", kTitle}, {"artist", "Кино"}, {"album", "Album ä"}, {"albumartist", "Various"},
    {"track", "3/12"}, {"disc", "1/2"},    {"date", "2021"},     {"genre", "Jazz"},
};

// Lower-case names without blanks or underscores, and number and total as "n/N".
QMap<QString, QString> normalised(const QMap<QString, QString>& raw) {
    QMap<QString, QString> tags;
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        QString key = it.key().toLower().remove(' ').remove('_');
        if (key == "tracknumber") key = "track";
        if (key == "discnumber") key = "disc";
        // A year stands in for the date only if the raw map has no key spelled "date"; otherwise
        // it stays under its own name.
        if (key == "year" && !raw.contains("date")) key = "date";
        // QMap is walked in key order and the first spelling wins. With both "album artist" and
        // "album_artist" present, the one with the blank is kept, because a blank sorts before an
        // underscore.
        if (!tags.contains(key)) tags.insert(key, it.value());
    }
    for (const auto& [number, total] :
         {std::pair{"track", "tracktotal"}, std::pair{"disc", "disctotal"}}) {
        // The total may be called tracktotal or totaltracks, and the same for discs. A track of 3
        // with a tracktotal of 12 becomes 3/12; a value that already has a slash, or a number with
        // no total, stays as it is.
        const QString other = QString("total") + (QString(number) == "track" ? "tracks" : "discs");
        const QString t = tags.value(total, tags.value(other));
        if (tags.contains(number) && !tags[number].contains('/') && !t.isEmpty())
            tags[number] += "/" + t;
    }
    return tags;
}

QMap<QString, QString> tagLibTags(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // The false skips reading the audio properties, which are not needed here. A file TagLib
    // cannot open gives an empty map, so a caller's comparisons fail with the field's name instead
    // of a crash.
    TagLib::FileRef ref(name.constData(), false);
    QMap<QString, QString> raw;
    if (ref.isNull()) return raw;
    // Only the first value of a field is taken. Passing true to toCString asks for UTF-8; the
    // default would lose everything outside Latin-1.
    for (const auto& [key, values] : ref.file()->properties())
        raw.insert(QString::fromUtf8(key.toCString(true)),
                   QString::fromUtf8(values.front().toCString(true)));
    return normalised(raw);
}

QMap<QString, QString> ffprobeTags(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries",
                            "format_tags:stream=codec_type:stream_tags", "-of", "json", path});
    probe.waitForFinished(60000);
    const QJsonObject top = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    QMap<QString, QString> raw;
    const auto add = [&raw](const QJsonObject& tags) {
        for (auto it = tags.begin(); it != tags.end(); ++it)
            raw.insert(it.key(), it.value().toString());
    };
    // Where the tags appear depends on the container: ffprobe reports them for the whole file with
    // MP3 and for the stream with Ogg. Both places are merged, and since insert overwrites, an
    // audio stream's value wins over the file's for the same key.
    add(top["format"].toObject()["tags"].toObject());
    // A picture stream's title is the picture's description.
    for (const QJsonValue& stream : top["streams"].toArray()) {
        if (stream.toObject()["codec_type"].toString() == "audio")
            add(stream.toObject()["tags"].toObject());
    }
    return normalised(raw);
}

// The attached picture as ffmpeg finds it, copied out unchanged.
QByteArray ffmpegCover(const QString& path) {
    QProcess extract;
    // ffmpeg presents an attached picture as a video stream, so the first video stream is the
    // cover. Copying instead of decoding keeps its bytes, which lets callers compare hashes. A
    // file without a picture gives empty output.
    extract.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-c", "copy",
                             "-f", "image2pipe", "-"});
    extract.waitForFinished(60000);
    return extract.readAllStandardOutput();
}

// A digest keeps a failed comparison to 64 characters a side, where the pictures themselves can be
// megabytes.
QByteArray sha(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Adds sources with known tags and a picture to the coded ones. tagSource() writes the same values
// in each format's own layout, so one table of expected values serves all source types.
class TagCopy : public Transcode {
protected:
    // A picture made by ffmpeg: a small JPEG, or a PNG of noise of `side` pixels square.
    QByteArray makeCover(int side, bool png) {
        // The temporary picture has a hidden name and is removed once read, so it is never taken
        // for a source or a leftover in the music folder.
        const QString file = folder.musicFolder() + (png ? ".cover.png" : ".cover.jpg");
        QProcess make;
        // One frame with random values in every colour channel. Noise hardly compresses as PNG, so
        // the side sets the size: 2000 by 2000 pixels of 3 bytes are 12 million bytes before
        // compression.
        make.start(
            "ffmpeg",
            {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
             QString("nullsrc=s=%1x%1,geq=r='random(1)*255':g='random(2)*255':b='random(3)*255'")
                 .arg(side),
             "-frames:v", "1", file});
        EXPECT_TRUE(make.waitForFinished(120000));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.remove();
        return bytes;
    }
    // Tags written the way each format's own tools write them, with TagLib's own classes.
    void tagSource(const QString& path, const QByteArray& cover, int id3v2Version = 4) {
        const QByteArray name = QFile::encodeName(path);
        // Decided by the PNG signature at the start of the data; anything else is taken as JPEG.
        const TagLib::String mime = cover.startsWith("\x89PNG") ? "image/png" : "image/jpeg";
        const TagLib::ByteVector picture(cover.constData(), static_cast<unsigned>(cover.size()));
        // The encoding has to be named, because TagLib reads a plain char pointer as Latin-1 by
        // default.
        const auto text = [](const char* value) {
            return TagLib::String(value, TagLib::String::UTF8);
        };
        // Number and total share one value here, as ID3v2 and APE tags hold them. The branch for
        // Vorbis comments splits them again below.
        const auto joined = [&](TagLib::PropertyMap& map) {
            map.replace("TITLE", text(kTitle));
            map.replace("ARTIST", text("Кино"));
            map.replace("ALBUM", text("Album ä"));
            map.replace("ALBUMARTIST", text("Various"));
            map.replace("TRACKNUMBER", text("3/12"));
            map.replace("DISCNUMBER", text("1/2"));
            map.replace("DATE", text("2021"));
            map.replace("GENRE", text("Jazz"));
            // A field with no standard counterpart, to show that free fields are carried over as
            // well.
            map.replace("KESTRELTEST", text("custom"));
        };
        const auto apic = [&](TagLib::ID3v2::Tag* tag) {
            // Allocated with new because addFrame hands the frame to the tag, which deletes it.
            // The same goes for the FLAC picture below and the addPicture calls that take it.
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setMimeType(mime);
            frame->setPicture(picture);
            tag->addFrame(frame);
        };
        const auto flacPicture = [&] {
            auto* p = new TagLib::FLAC::Picture;
            p->setType(TagLib::FLAC::Picture::FrontCover);
            p->setMimeType(mime);
            p->setData(picture);
            return p;
        };
        const auto apeCover = [&](TagLib::APE::Tag* tag) {
            // The value of an APE cover item is a file name, a zero byte and then the picture. The
            // length of 10 takes in the nine characters of front.jpg and the terminating zero;
            // with 9 the name would run straight into the picture. The last argument marks the
            // item as binary.
            tag->setItem("Cover Art (Front)",
                         TagLib::APE::Item("Cover Art (Front)",
                                           TagLib::ByteVector("front.jpg", 10) + picture, true));
        };
        TagLib::PropertyMap map;
        joined(map);
        const QString ext = QFileInfo(path).suffix();
        if (ext == "mp3") {
            // The only branch that looks at id3v2Version. Passing true to ID3v2Tag creates the tag
            // when the coder wrote none, and without that the pointer could be null.
            TagLib::MPEG::File f(name.constData());
            f.ID3v2Tag(true)->setProperties(map);
            apic(f.ID3v2Tag());
            // StripOthers drops ID3v1 and APE tags, so the converter can take the values only from
            // the ID3v2 tag under test.
            ASSERT_TRUE(f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers,
                               id3v2Version == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4));
        } else if (ext == "tta") {
            TagLib::TrueAudio::File f(name.constData());
            f.ID3v2Tag(true)->setProperties(map);
            apic(f.ID3v2Tag());
            ASSERT_TRUE(f.save());
        } else if (ext == "flac" || ext == "ogg" || ext == "opus") {
            // Vorbis comments usually keep the total in a field of its own, so the joined 3/12 is
            // replaced by 3 and 12. These sources show that the two halves find each other again
            // in formats that join them.
            map.replace("TRACKNUMBER", text("3"));
            map.replace("TRACKTOTAL", text("12"));
            map.replace("DISCNUMBER", text("1"));
            map.replace("DISCTOTAL", text("2"));
            if (ext == "flac") {
                TagLib::FLAC::File f(name.constData());
                f.xiphComment(true)->setProperties(map);
                f.addPicture(flacPicture());
                ASSERT_TRUE(f.save());
            } else if (ext == "opus") {
                TagLib::Ogg::Opus::File f(name.constData());
                f.tag()->setProperties(map);
                f.tag()->addPicture(flacPicture());
                ASSERT_TRUE(f.save());
            } else {
                TagLib::Ogg::Vorbis::File f(name.constData());
                f.tag()->setProperties(map);
                f.tag()->addPicture(flacPicture());
                ASSERT_TRUE(f.save());
            }
        } else if (ext == "mpc") {
            // Musepack and WavPack sources both carry an APE tag, created here if it is missing,
            // with the number and total left joined.
            TagLib::MPC::File f(name.constData());
            f.APETag(true)->setProperties(map);
            apeCover(f.APETag());
            ASSERT_TRUE(f.save());
        } else if (ext == "wv") {
            TagLib::WavPack::File f(name.constData());
            f.APETag(true)->setProperties(map);
            apeCover(f.APETag());
            ASSERT_TRUE(f.save());
        } else if (ext == "wav") {
            // LIST/INFO only, as many WAV writers leave it, and so no cover.
            TagLib::RIFF::WAV::File f(name.constData());
            const std::pair<const char*, const char*> info[] = {
                {"INAM", kTitle}, {"IART", "Кино"}, {"IPRD", "Album ä"},
                {"IPRT", "3/12"}, {"ICRD", "2021"}, {"IGNR", "Jazz"}};
            for (const auto& [id, value] : info) f.InfoTag()->setFieldText(id, text(value));
            // Saving the INFO tag alone keeps an ID3v2 chunk out of the source, which would
            // otherwise offer the values a second time.
            ASSERT_TRUE(f.save(TagLib::RIFF::WAV::File::Info));
        }
    }
};

// Every source type's tags and cover reach every target, read back by TagLib and by ffmpeg;
// a target of the source's own type goes into an output folder (MP3 -> MP3). A WAV source
// carries only what LIST/INFO holds (no album artist, disc or cover), and WAV -> WAV is no
// job of the program.
TEST_F(TagCopy, TagsAndCoversReachEveryTarget) {
    const QByteArray cover = makeCover(48, false);
    // The base names all differ, so within one batch no output has to be renamed. The version
    // matters only for the two MP3 rows; the others pass the default.
    const struct {
        const char* name;
        int id3v2Version;
    } sources[] = {{"flac.flac", 4},  {"id3v23.mp3", 3},   {"id3v24.mp3", 4},
                   {"vorbis.ogg", 4}, {"musepack.mpc", 4}, {"wavpack.wv", 4},
                   {"tta.tta", 4},    {"info.wav", 4},     {"opus.opus", 4}};
    QStringList names;
    for (const auto& source : sources) {
        makeSource(source.name, 1.0);
        tagSource(folder.musicFolder() + source.name, cover, source.id3v2Version);
        names << source.name;
    }
    for (CodecKind target : {CodecKind::Mp3, CodecKind::Ogg, CodecKind::Mpc, CodecKind::Flac,
                             CodecKind::Wavpack, CodecKind::Tta, CodecKind::Opus, CodecKind::Wav}) {
        const QString ext = InfoOf(target).extension;
        QStringList batch;
        for (const QString& name : names) {
            if (target != CodecKind::Wav || !name.endsWith(ext)) batch << name;
        }
        // Decoding runs per listed type; encoding takes the whole table at once.
        QList<QStringList> batches;
        // The seven encoding targets take all nine sources in one batch each, 63 jobs. The WAV
        // target runs the eight sources that are not WAV one at a time, which makes 71 jobs in
        // all.
        if (target == CodecKind::Wav) {
            for (const QString& name : batch) batches << QStringList{name};
        } else {
            batches << batch;
        }
        // A folder for each target keeps a source of the target's own type from being left out, as
        // it would be if the output fell on the source itself. The slash at the end is part of the
        // path comparison below.
        const QString outputs = folder.musicFolder() + "out" + ext + "/";
        for (const QStringList& files : batches) {
            runTo(target, files, 4, outputs);
            ASSERT_EQ(runner.model().jobCount(), files.size()) << "no source is left out";
            for (const ConversionJob& job : runner.model().jobs()) {
                const std::string pair = job.fileName.toStdString() + " -> " + ext.toStdString();
                ASSERT_EQ(job.status, JobStatus::Done)
                    << pair << ": " << job.errorText.toStdString();
                // A job whose tags could not be written is still Done and reports it only in its
                // note, so the state alone would not prove that the tags were written.
                EXPECT_TRUE(job.noteText.isEmpty()) << pair << ": " << job.noteText.toStdString();
                EXPECT_EQ(QFileInfo(job.outputPath).path() + "/", outputs) << pair;
                const bool fromInfo = job.fileName.endsWith(".wav");
                const auto byTagLib = tagLibTags(job.outputPath);
                const auto byFfprobe = ffprobeTags(job.outputPath);
                for (const Expected& e : kExpected) {
                    const bool infoHasIt = QString("albumartist disc").indexOf(e.field) < 0;
                    if (fromInfo && !infoHasIt) continue;
                    EXPECT_EQ(byTagLib.value(e.field).toStdString(), e.value)
                        << pair << " TagLib " << e.field;
                    // ffmpeg reads a WAV's LIST/INFO before its id3 chunk, and INFO has no
                    // album artist or disc.
                    if (target == CodecKind::Wav && !infoHasIt) continue;
                    EXPECT_EQ(byFfprobe.value(e.field).toStdString(), e.value)
                        << pair << " ffprobe " << e.field;
                }
                if (!fromInfo) {
                    EXPECT_EQ(byTagLib.value("kestreltest").toStdString(), "custom") << pair;
                    EXPECT_EQ(sha(ffmpegCover(job.outputPath)), sha(cover))
                        << pair << " ffmpeg cover";
                    // A third reading, by the program's own reader, shows that an output of one
                    // job can serve as the source of another with its cover intact.
                    const auto read =
                        ReadTags(job.outputPath, CodecKindOfFile(job.outputPath)->kind);
                    ASSERT_TRUE(read && read->cover) << pair;
                    EXPECT_EQ(sha(read->cover->data), sha(cover)) << pair;
                }
            }
        }
    }
}

// MP3 outputs carry ID3v2.3 by default, 2.4 when asked, and never ID3v1 or APE; a 5 MB cover
// goes through like a small one.
TEST_F(TagCopy, Mp3OutputsGetTheAskedId3VersionAndABigCover) {
    const QByteArray cover = makeCover(2000, true);
    // Makes sure the picture is really as big as the test needs. ID3v2.3 stores a frame's size as
    // plain 32 bits and 2.4 with seven bits to a byte, so mixing the two up shows on a frame of
    // this size.
    ASSERT_GT(cover.size(), 5 * 1000 * 1000);
    makeSource("big.flac", 1.0);
    tagSource(folder.musicFolder() + "big.flac", cover);
    for (int version : {3, 4}) {
        EncoderOptions options;
        options.cmbPreset = "--preset standard";
        BatchSource source = SourceFor(folder, {"big.flac"}, 2);
        source.id3v2Version = version;
        ASSERT_TRUE(runner.PrepareBatch(*EncodeSetup(CodecKind::Mp3, options, false), source));
        ASSERT_TRUE(RunUntilEnded(runner));
        ASSERT_EQ(runner.model().job(0).status, JobStatus::Done);
        const QString mp3 = folder.musicFolder() + "big.mp3";
        QFile file(mp3);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(4);
        // The byte after the letters ID3 is the major version as a number, not a digit, so version
        // 3 reads 49 44 33 03 in hex.
        EXPECT_EQ(head, QByteArray("ID3") + char(version));
        // An ID3v1 tag fills the last 128 bytes of a file and starts with TAG.
        file.seek(file.size() - 128);
        EXPECT_NE(file.read(3), "TAG");
        // The footer of an APE tag is 32 bytes long and starts with APETAGEX. Only an ID3v1 tag
        // could stand between it and the end of the file, and the check before has ruled that out.
        file.seek(file.size() - 32);
        EXPECT_NE(file.read(8), "APETAGEX");
        EXPECT_EQ(sha(ffmpegCover(mp3)), sha(cover));
        EXPECT_EQ(tagLibTags(mp3).value("title").toStdString(), kTitle);
    }
}

// Decoded WAVs carry the tags both in LIST/INFO and in an "id3 " chunk.
TEST_F(TagCopy, DecodedWavsGetInfoAndId3) {
    makeSource("a.flac", 1.0);
    tagSource(folder.musicFolder() + "a.flac", makeCover(32, false));
    runTo(CodecKind::Wav, {"a.flac"});
    ASSERT_EQ(runner.model().job(0).status, JobStatus::Done);
    const QByteArray name = QFile::encodeName(folder.musicFolder() + "a.wav");
    TagLib::RIFF::WAV::File wav(name.constData());
    // These two calls tell what was found on disk. They come before the titles are read, because
    // InfoTag() gives an object to read from even when the file has no such tag.
    ASSERT_TRUE(wav.hasInfoTag());
    ASSERT_TRUE(wav.hasID3v2Tag());
    EXPECT_EQ(QString::fromUtf8(wav.InfoTag()->title().toCString(true)).toStdString(), kTitle);
    EXPECT_EQ(QString::fromUtf8(wav.ID3v2Tag()->title().toCString(true)).toStdString(), kTitle);
}

// A tag that cannot be written does not fail the audio: the row is Done and says so.
TEST_F(TagCopy, ATagThatCannotBeWrittenLeavesTheJobDone) {
    makeSource("a.flac", 1.0);
    tagSource(folder.musicFolder() + "a.flac", makeCover(32, false));
    // The tags meet a read-only file system (which stops root too): the folder is bound
    // read-only onto itself while the step runs.
    const QByteArray dir = QFile::encodeName(folder.musicFolder());
    bool mounted = false;
    // The replacement wraps the real finishing step and changes only the state of the folder
    // around it. It captures locals by reference, which holds because runTo returns only after the
    // batch has ended.
    runner.setFinisher([&](const FinishRequest& request) {
        // Two calls are needed, because the kernel ignores the read-only flag while a bind mount
        // is being made and accepts it only in a remount. If either fails, mounted stays false,
        // the step still runs on a writable folder, and the test skips afterwards.
        mounted = ::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                  ::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                          nullptr) == 0;
        const StepResult result = FinishOutput(request);
        ::umount2(dir.constData(), MNT_DETACH);
        return result;
    });
    runTo(CodecKind::Mp3, {"a.flac"});
    if (!mounted) GTEST_SKIP() << "cannot bind a folder read-only here";
    const ConversionJob& job = runner.model().job(0);
    EXPECT_EQ(job.status, JobStatus::Done) << job.errorText.toStdString();
    const ConversionListModel& model = runner.model();
    // Only the start of the text is fixed; what follows is the reason for the failure.
    EXPECT_TRUE(model.data(model.index(0, 0), Qt::ToolTipRole)
                    .toString()
                    .startsWith("Tags could not be written: "))
        << job.noteText.toStdString();
}

// Outputs named by their tags go into folders made for them; a second batch replaces them
// through the trash, as beside the sources, and no work file is left anywhere.
TEST_F(TagCopy, AnOutputFolderTakesTagNamesAndReplacesThroughTheTrash) {
    PrivateTrash trash;
    makeSource("a.flac", 1.0);
    tagSource(folder.musicFolder() + "a.flac", makeCover(32, false));
    const QString out = folder.musicFolder() + "Phone/";
    // The name the pattern gives with the tags of the source: artist and album become folders, and
    // track 3 is padded to 03.
    const QString mp3 = out + "Кино/Album ä/03 " + QString::fromUtf8(kTitle) + ".mp3";
    // The first run has to create the folders; the second finds its own output already there and
    // must replace it.
    for (int run = 0; run < 2; ++run) {
        runTo(CodecKind::Mp3, {"a.flac"}, 2, out, "%artist%/%album%/%track% %title%");
        const ConversionJob& job = runner.model().job(0);
        ASSERT_EQ(job.status, JobStatus::Done) << job.errorText.toStdString();
        EXPECT_EQ(job.outputPath, mp3);
        EXPECT_EQ(tagLibTags(mp3).value("title").toStdString(), kTitle);
    }
    // One entry after two runs: the first had nothing to replace and the second threw away the
    // first run's file. The recorded path below is what allows it to be restored to its place.
    EXPECT_EQ(trash.names(), QStringList{QFileInfo(mp3).fileName()});
    EXPECT_EQ(trash.originalPath(QFileInfo(mp3).fileName()), mp3);
    EXPECT_EQ(files(QFileInfo(mp3).path()), QStringList{QFileInfo(mp3).fileName()});
    EXPECT_FALSE(files().join(' ').contains(".kw-")) << files().join(' ').toStdString();
    EXPECT_FALSE(files().contains("a.mp3"));
}

}  // namespace
}  // namespace kw::test

namespace kw::test {
namespace {

// The log's command lines repeat the batch in a shell: the failed job fails again the same
// way, and the others write the same bytes again under their work names.
TEST_F(Transcode, TheLogsCommandLinesRepeatEachJobInTheShell) {
    // A quote, blanks and a dollar sign in one name: left unquoted in the log, the shell would
    // open a string, split the name into words and put in the value of HOME.
    makeSource("it's two $HOME.flac", 2);
    QFile broken(folder.musicFolder() + "broken.flac");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The right marker with a single repeated byte behind it, so the file looks like FLAC at its
    // start but cannot be decoded.
    broken.write(QByteArray("fLaC") + QByteArray(8000, '\x5a'));
    broken.close();
    runTo(CodecKind::Mp3, {"one.wav", "it's two $HOME.flac", "broken.flac"});
    const QList<ConversionJob>& jobs = runner.model().jobs();
    ASSERT_EQ(jobs.size(), 3);
    EXPECT_EQ(jobs[0].status, JobStatus::Done) << jobs[0].errorText.toStdString();
    EXPECT_EQ(jobs[1].status, JobStatus::Done) << jobs[1].errorText.toStdString();
    ASSERT_EQ(jobs[2].status, JobStatus::Error);

    const BatchLog& log = runner.log();
    const QString text = BatchLogText(log, host.texts());
    if (qEnvironmentVariableIsSet("KW_SHOW_LOG")) qInfo().noquote() << text;
    // The line goes to sh as one argument, so the shell alone deals with its quoting, as it would
    // with a pasted line. A QProcess can be neither copied nor moved, hence the pointer, which
    // lets the caller read the exit code and error output afterwards.
    const auto repeat = [](const QString& line) {
        auto sh = std::make_unique<QProcess>();
        sh->start("/bin/sh", {"-c", line});
        EXPECT_TRUE(sh->waitForFinished(120000)) << line.toStdString();
        return sh;
    };
    for (int j = 0; j < 2; ++j) {
        const JobRecord& job = log.jobs[j];
        SCOPED_TRACE(job.fileName.toStdString());
        const QString lines = JobCommandLines(job);
        for (const StepRecord& step : job.steps) {
            // Steps without a command line have nothing to show or repeat in a shell and are
            // passed over.
            if (!step.commandLine.isEmpty()) {
                EXPECT_TRUE(text.contains("   " + step.commandLine + "\n"));
            }
        }
        EXPECT_TRUE(text.contains(QFileInfo(job.output).fileName()));
        // The batch must have left nothing under the work name; otherwise the comparison below
        // could read a file the shell never wrote.
        ASSERT_FALSE(QFile::exists(job.workOutput));
        const auto sh = repeat(lines);
        EXPECT_EQ(sh->exitCode(), 0) << lines.toStdString();
        QFile again(job.workOutput), output(job.output);
        ASSERT_TRUE(again.open(QIODevice::ReadOnly)) << lines.toStdString();
        ASSERT_TRUE(output.open(QIODevice::ReadOnly));
        const QByteArray made = again.readAll();
        // Guards the comparison that follows, which two empty files would pass too.
        EXPECT_GT(made.size(), 4096);
        // Written as a plain truth check so that a mismatch prints the command lines and not the
        // bytes of two audio files.
        EXPECT_TRUE(made == output.readAll()) << lines.toStdString();
        QFile::remove(job.workOutput);
        // In the shell nobody tidies up after the coders, so the work output and the plan's
        // scratch files, such as a decoded WAV, are removed here.
        for (const QString& scratch : runner.plan(j).scratch) QFile::remove(scratch);
    }
    EXPECT_EQ(log.jobs[1].steps.size(), 3);  // decode, encode, the program's own check

    const JobRecord& failed = log.jobs[2];
    ASSERT_FALSE(failed.steps.isEmpty());
    const StepRecord& decode = failed.steps[0];
    // An exit record with crashed unset and a code other than 0 means that flac ran and reported
    // the failure itself.
    ASSERT_TRUE(decode.exit);
    EXPECT_FALSE(decode.exit->crashed);
    EXPECT_NE(decode.exit->code, 0);
    EXPECT_TRUE(text.contains("exit code " + QString::number(decode.exit->code)));
    EXPECT_TRUE(text.contains("   " + decode.commandLine + "\n"));
    // The shell must end with the code of the decode, so any command after it in these lines must
    // not run on and replace that code with its own.
    const auto sh = repeat(JobCommandLines(failed));
    // Checked first because an exit code means nothing for a process that crashed.
    EXPECT_EQ(sh->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sh->exitCode(), decode.exit->code);
    // flac names the file it could not read, in the batch and again from the shell.
    const QString again = QString::fromUtf8(sh->readAllStandardError());
    EXPECT_TRUE(decode.errorOutput.contains("broken.flac")) << decode.errorOutput.toStdString();
    // Trimming comes first because the output may end in a newline, and the last section would
    // then be empty and contained in every text. From "a\nb\n" this gives "b".
    const QString lastLine = decode.errorOutput.trimmed().section('\n', -1);
    EXPECT_TRUE(again.contains(lastLine)) << again.toStdString() << "\n" << lastLine.toStdString();
    EXPECT_FALSE(QFile::exists(failed.workOutput));
    // The failed decode may have left part of its work file behind when the shell repeated it.
    for (const QString& scratch : runner.plan(2).scratch) QFile::remove(scratch);
}

}  // namespace
}  // namespace kw::test
