// The codec folder that packaging/linux/fill-codec-folder makes from the system's coders,
// exercised the way the program starts coders: QtPlatform::startProcess with an argument
// vector in the command forms, an empty environment and null standard input.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <cmath>
#include <numbers>
#include <optional>

#include "TempFolder.h"
#include "formats/CodecKind.h"
#include "platform/QtPlatform.h"

// Readable failure messages for Qt strings and lists of them.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kw {
namespace {

constexpr int kDeadlineMs = 120000;
// The name from the brief's worst case: quotes, a command substitution and a separator.
const QString kTrickyBase = QStringLiteral("a \"b\" $(x) ;c");
// Decoders get a Cyrillic name as well: the program's users name their files in Russian.
const QString kCyrillicBase = QString::fromUtf8("ж «б» $(x) ;ц");

QString FillScript() {
    return qEnvironmentVariable("KW_SOURCE_DIR") +
           QStringLiteral("/packaging/linux/fill-codec-folder");
}

bool SystemHas(const QString& tool) { return !QStandardPaths::findExecutable(tool).isEmpty(); }

// Runs the fill script; `path` replaces PATH when given, so a test decides what "the system" has.
::testing::AssertionResult Fill(const QString& dest, const QString& path = {}) {
    QProcess fill;
    if (!path.isEmpty()) {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), path);
        fill.setProcessEnvironment(environment);
    }
    fill.setProcessChannelMode(QProcess::MergedChannels);
    fill.start(FillScript(), {dest});
    if (!fill.waitForFinished(kDeadlineMs) || fill.exitStatus() != QProcess::NormalExit ||
        fill.exitCode() != 0) {
        return ::testing::AssertionFailure()
               << "fill-codec-folder failed: " << fill.readAll().toStdString();
    }
    return ::testing::AssertionSuccess();
}

struct ToolRun {
    bool started = false;
    bool ended = false;
    QString errorTail;
    std::optional<ProcessExit> exit;
    bool exitedWith(int code) const { return exit && !exit->crashed && exit->code == code; }
    bool failed() const { return exit && (exit->crashed || exit->code != 0); }
};

// Starts a tool as the program does and waits until it ends (or the generous deadline passes).
ToolRun RunTool(const QString& program, const QStringList& arguments) {
    QtPlatform platform;
    ToolRun run;
    const ProcessHandle handle = platform.startProcess({program, arguments, {}});
    run.started = handle != 0;
    if (!run.started) return run;
    QElapsedTimer clock;
    clock.start();
    while (platform.processRunning(handle) && !clock.hasExpired(kDeadlineMs)) QThread::msleep(20);
    run.ended = !platform.processRunning(handle);
    if (!run.ended) platform.terminateProcess(handle);
    run.errorTail = platform.processErrorTail(handle);
    run.exit = platform.processExit(handle);
    platform.releaseProcess(handle);
    return run;
}

// The argument vector of a command form: options split on blanks, every path one argument.
QStringList Arguments(CommandForm form, const QString& options, const QString& source,
                      const QString& target = {}) {
    const QStringList o = options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    switch (form) {
        case CommandForm::A:
            return o + QStringList{source, target};
        case CommandForm::B:
            return o + QStringList{source};
        case CommandForm::C:
            return o + QStringList{QStringLiteral("-o"), target, source};
        case CommandForm::D:
            return QStringList{source, target} + o;
        case CommandForm::P:
            return o + QStringList{source};
    }
    return {};
}

// Everything in a folder, sorted, and a list sorted the same way to compare it with.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList Sorted(QStringList names) {
    names.sort();
    return names;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two seconds of 16-bit stereo at 44100 Hz: a different tone on each side with a little
// noise, so that no coder can shrink it to almost nothing.
QByteArray TestWav() {
    constexpr int kRate = 44100;
    constexpr int kFrames = 2 * kRate;
    QByteArray samples;
    samples.reserve(kFrames * 4);
    quint32 noise = 12345;
    for (int i = 0; i < kFrames; ++i) {
        for (double frequency : {440.0, 660.0}) {
            noise = noise * 1664525u + 1013904223u;
            const double value = 9000.0 * std::sin(2.0 * std::numbers::pi * frequency * i / kRate) +
                                 static_cast<double>(noise >> 22) - 512.0;
            samples += test::le16(static_cast<quint16>(static_cast<qint16>(std::lround(value))));
        }
    }
    return test::MakeWavHeader(2, kRate, 16, static_cast<quint32>(36 + samples.size())) + samples;
}

struct WavFacts {
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;
    QByteArray data;
};

// Walks the chunks of a RIFF WAVE file; nothing when it is not one or has no fmt and data.
std::optional<WavFacts> ReadWav(const QByteArray& file) {
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return std::nullopt;
    WavFacts facts;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const auto size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        const QByteArray body = file.mid(at + 8, size);
        if (id == "fmt " && body.size() >= 16) {
            facts.formatTag = qFromLittleEndian<quint16>(body.constData());
            facts.channels = qFromLittleEndian<quint16>(body.constData() + 2);
            facts.sampleRate = qFromLittleEndian<quint32>(body.constData() + 4);
            facts.bitsPerSample = qFromLittleEndian<quint16>(body.constData() + 14);
            haveFormat = true;
        } else if (id == "data") {
            facts.data = body;
            return haveFormat ? std::optional<WavFacts>(facts) : std::nullopt;
        }
        at += 8 + size + (size & 1);
    }
    return std::nullopt;
}

double Rms(const QByteArray& samples16) {
    double sum = 0;
    const qsizetype count = samples16.size() / 2;
    for (qsizetype i = 0; i < count; ++i) {
        const double v = qFromLittleEndian<qint16>(samples16.constData() + 2 * i);
        sum += v * v;
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

class CodecFolder : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Fill(codec.path())); }
    QString tool(const QString& name) const { return codec.filePath(name); }

    // Encodes a fresh copy of the test WAV named kTrickyBase; the encoded file's path.
    QString encode(const QString& encoder, const QString& options, CommandForm form,
                   const QString& extension, const test::TempFolder& folder) {
        const QString source = folder.writeFile(kTrickyBase + ".wav", TestWav());
        const QString target = folder.filePath(kTrickyBase + extension);
        const ToolRun run = RunTool(tool(encoder), Arguments(form, options, source, target));
        EXPECT_TRUE(run.started && run.ended) << encoder.toStdString();
        EXPECT_TRUE(QFile::remove(source));
        return target;
    }

    test::TempFolder codec;
};

struct RoundTrip {
    const char* name;
    QStringList systemTools;
    QString encoder;
    QString encoderOptions;
    CommandForm encoderForm;
    QString extension;
    QString decoder;
    QString decoderOptions;
    CommandForm decoderForm;
    bool lossless;
};

void PrintTo(const RoundTrip& trip, std::ostream* out) { *out << trip.name; }

class CodecRoundTrip : public CodecFolder, public ::testing::WithParamInterface<RoundTrip> {};

// Every encoder writes a real file for the tricky name, and the matching decoder turns it back
// into a WAV of the same audio; neither leaves any other file behind.
TEST_P(CodecRoundTrip, EncodesAndDecodesBack) {
    const RoundTrip& trip = GetParam();
    for (const QString& systemTool : trip.systemTools) {
        if (!SystemHas(systemTool)) GTEST_SKIP() << systemTool.toStdString() << " is not installed";
    }
    ASSERT_TRUE(QFileInfo::exists(tool(trip.encoder))) << trip.encoder.toStdString();
    ASSERT_TRUE(QFileInfo::exists(tool(trip.decoder))) << trip.decoder.toStdString();

    const QByteArray wav = TestWav();
    const test::TempFolder encodeFolder;
    const QString source = encodeFolder.writeFile(kTrickyBase + ".wav", wav);
    const QString encoded = encodeFolder.filePath(kTrickyBase + trip.extension);
    const ToolRun encodeRun = RunTool(
        tool(trip.encoder), Arguments(trip.encoderForm, trip.encoderOptions, source, encoded));
    ASSERT_TRUE(encodeRun.started && encodeRun.ended);
    EXPECT_TRUE(encodeRun.exitedWith(0)) << encodeRun.errorTail.toStdString();
    const qint64 encodedSize = QFileInfo(encoded).size();
    EXPECT_GT(encodedSize, 4096) << encodeRun.errorTail.toStdString();
    EXPECT_LT(encodedSize, wav.size());
    EXPECT_EQ(Entries(encodeFolder.path()),
              Sorted({kTrickyBase + trip.extension, kTrickyBase + ".wav"}));

    const test::TempFolder decodeFolder;
    const QString input = decodeFolder.filePath(kCyrillicBase + trip.extension);
    ASSERT_TRUE(QFile::copy(encoded, input));
    const QString decoded = decodeFolder.filePath(kCyrillicBase + ".wav");
    const ToolRun decodeRun = RunTool(
        tool(trip.decoder), Arguments(trip.decoderForm, trip.decoderOptions, input, decoded));
    ASSERT_TRUE(decodeRun.started && decodeRun.ended);
    EXPECT_TRUE(decodeRun.exitedWith(0)) << decodeRun.errorTail.toStdString();
    EXPECT_EQ(Entries(decodeFolder.path()),
              Sorted({kCyrillicBase + trip.extension, kCyrillicBase + ".wav"}));

    const auto original = ReadWav(wav);
    const auto back = ReadWav(ReadAll(decoded));
    ASSERT_TRUE(original && back) << decodeRun.errorTail.toStdString();
    EXPECT_EQ(back->channels, 2);
    EXPECT_EQ(back->sampleRate, 44100u);
    EXPECT_EQ(back->bitsPerSample, 16);
    if (trip.lossless) {
        EXPECT_EQ(back->data, original->data);
    } else {
        // Lossy coders keep the length and the loudness, not the samples.
        EXPECT_NEAR(back->data.size(), original->data.size(), original->data.size() / 20);
        EXPECT_NEAR(Rms(back->data), Rms(original->data), Rms(original->data) * 0.2);
    }
}

using F = CommandForm;
INSTANTIATE_TEST_SUITE_P(
    Coders, CodecRoundTrip,
    ::testing::Values(
        RoundTrip{"Mp3",
                  {"lame"},
                  "lame",
                  "--preset extreme --silent --priority",
                  F::A,
                  ".mp3",
                  "lame",
                  "--decode",
                  F::A,
                  false},
        // A German system writes the Ogg quality with a decimal comma.
        RoundTrip{"Ogg",
                  {"oggenc", "oggdec"},
                  "oggenc2",
                  "--quiet --quality 6,5",
                  F::A,
                  ".ogg",
                  "oggdec",
                  "",
                  F::A,
                  false},
        RoundTrip{"Mpc",
                  {"mpcenc", "mpcdec"},
                  "mppenc",
                  "--overwrite --silent --insane",
                  F::A,
                  ".mpc",
                  "mppdec",
                  "",
                  F::A,
                  false},
        // opusdec writes the rate the encoder was given, not the 48 kHz Opus decodes at.
        RoundTrip{"Opus",
                  {"opusenc", "opusdec"},
                  "opusenc",
                  "--quiet --vbr --bitrate 128 --comp 10",
                  F::A,
                  ".opus",
                  "opusdec",
                  "--quiet",
                  F::A,
                  false},
        RoundTrip{"Flac", {"flac"}, "flac", "-f -5", F::B, ".flac", "flac", "-d -f", F::B, true},
        RoundTrip{"Wavpack",
                  {"wavpack", "wvunpack"},
                  "wavpack",
                  "-h -l -q -y",
                  F::A,
                  ".wv",
                  "wvunpack",
                  "-l -q -y",
                  F::A,
                  true},
        RoundTrip{"Tta",
                  {"ffmpeg", "ffprobe"},
                  "ttaenc",
                  "-e",
                  F::C,
                  ".tta",
                  "ttaenc",
                  "-d",
                  F::C,
                  true}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

struct Preview {
    const char* name;
    QStringList systemTools;
    QString encoder;
    QString encoderOptions;
    QString extension;
    QString player;
    QString options;
};

void PrintTo(const Preview& preview, std::ostream* out) { *out << preview.name; }

class CodecPreview : public CodecFolder, public ::testing::WithParamInterface<Preview> {};

// There is no sound device here, so a preview may fail; it must start, end on its own and
// write nothing.
TEST_P(CodecPreview, StartsAndEnds) {
    const Preview& preview = GetParam();
    for (const QString& systemTool : preview.systemTools) {
        if (!SystemHas(systemTool)) GTEST_SKIP() << systemTool.toStdString() << " is not installed";
    }
    const test::TempFolder folder;
    const QString file =
        encode(preview.encoder, preview.encoderOptions, F::A, preview.extension, folder);
    ASSERT_GT(QFileInfo(file).size(), 4096);

    const ToolRun run = RunTool(tool(preview.player), Arguments(F::P, preview.options, file));
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.ended) << "still playing after the deadline";
    EXPECT_EQ(Entries(folder.path()), QStringList({kTrickyBase + preview.extension}));
}

INSTANTIATE_TEST_SUITE_P(
    Players, CodecPreview,
    ::testing::Values(
        Preview{"Mp3", {"lame", "madplay"}, "lame", "--silent", ".mp3", "madplay", " -Q "},
        Preview{"Ogg", {"oggenc", "ogg123"}, "oggenc2", "--quiet", ".ogg", "oggdec", " -p "},
        Preview{"Mpc", {"mpcenc", "ffplay"}, "mppenc", "--silent", ".mpc", "mppdec", " --silent "},
        Preview{"Opus",
                {"opusenc", "ffplay"},
                "opusenc",
                "--quiet",
                ".opus",
                "ffplay",
                "-nodisp -autoexit -loglevel quiet -protocol_whitelist file"}),
    [](const ::testing::TestParamInfo<Preview>& info) { return std::string(info.param.name); });

// No APE or TAK encoder exists here: the job must end with its reason and no output, so the
// runner marks it Error. Their decoders go through ffmpeg and end without output on a file
// that is not what its name says.
TEST_F(CodecFolder, ApeAndTakEncodingEndWithAReasonAndNoOutput) {
    if (!SystemHas("ffmpeg") || !SystemHas("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        QString tool;
        QString options;
        CommandForm form;
        QString extension;
        QString reason;
    };
    const QList<Case> cases = {
        {"mac", "-c2000", F::D, ".ape", "APE encoding is not available on this system"},
        {"takc", "-e -overwrite -silent -p2", F::A, ".tak",
         "TAK encoding is not available on this system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        const test::TempFolder folder;
        const QString source = folder.writeFile(kTrickyBase + ".wav", TestWav());
        const ToolRun run = RunTool(
            tool(c.tool),
            Arguments(c.form, c.options, source, folder.filePath(kTrickyBase + c.extension)));
        ASSERT_TRUE(run.started && run.ended);
        EXPECT_TRUE(run.errorTail.contains(c.reason)) << run.errorTail.toStdString();
        EXPECT_TRUE(run.failed());
        EXPECT_EQ(Entries(folder.path()), QStringList({kTrickyBase + ".wav"}));
    }
}

// ffmpeg may have opened the target before it finds the input unusable; what it leaves is
// small enough for the runner to count as no output.
TEST_F(CodecFolder, ApeAndTakDecodersLeaveNoOutputForAFileOfAnotherFormat) {
    if (!SystemHas("ffmpeg") || !SystemHas("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
    struct Case {
        QString tool;
        QString options;
        CommandForm form;
        QString extension;
    };
    const QList<Case> cases = {{"mac", "-d", F::D, ".ape"},
                               {"takc", "-d -overwrite -silent", F::A, ".tak"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool.toStdString());
        const test::TempFolder folder;
        // A WAV under the wrong name: the decoder must not take it for what it is.
        const QString input = folder.writeFile(kTrickyBase + c.extension, TestWav());
        const QString target = folder.filePath(kTrickyBase + ".wav");
        const ToolRun run = RunTool(tool(c.tool), Arguments(c.form, c.options, input, target));
        ASSERT_TRUE(run.started && run.ended);
        EXPECT_FALSE(run.errorTail.isEmpty());
        EXPECT_TRUE(run.failed());
        EXPECT_LE(QFileInfo(target).size(), 512);
        for (const QString& name : Entries(folder.path())) {
            EXPECT_TRUE(name == kTrickyBase + c.extension || name == kTrickyBase + ".wav")
                << name.toStdString();
        }
    }
}

// The runner takes a coder's exit status as its verdict: each tool (wrapper or link) ends with
// a failure status for a source it cannot use, here a missing one and one of another format.
TEST_F(CodecFolder, EveryCoderEndsWithAFailureStatusForASourceItCannotUse) {
    struct Case {
        QString systemTool;
        QString tool;
        QString options;
        CommandForm form;
        QString extension;          // of the source
        bool detectsForeignFormat;  // lame takes any file it cannot parse for raw samples
    };
    const QList<Case> cases = {
        {"lame", "lame", "--preset standard --silent --priority", F::A, ".wav", false},
        {"lame", "lame", "--decode", F::A, ".mp3", false},
        {"oggenc", "oggenc2", "--quiet --quality 5", F::A, ".wav", true},
        {"oggdec", "oggdec", "", F::A, ".ogg", true},
        {"mpcenc", "mppenc", "--overwrite --silent --standard", F::A, ".wav", true},
        {"mpcdec", "mppdec", "", F::A, ".mpc", true},
        {"flac", "flac", "-f -5", F::B, ".wav", true},
        {"flac", "flac", "-d -f", F::B, ".flac", true},
        {"wavpack", "wavpack", "-h -l -q -y", F::A, ".wav", true},
        {"wvunpack", "wvunpack", "-l -q -y", F::A, ".wv", true},
        {"ffmpeg", "ttaenc", "-e", F::C, ".wav", true},
        {"ffmpeg", "ttaenc", "-d", F::C, ".tta", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.tool + " " + c.options).toStdString());
        if (!SystemHas(c.systemTool)) continue;
        const test::TempFolder folder;
        const QString target = folder.filePath(c.extension == ".wav" ? "out.bin" : "out.wav");
        const QString missing = folder.filePath("missing" + c.extension);
        const ToolRun gone = RunTool(tool(c.tool), Arguments(c.form, c.options, missing, target));
        ASSERT_TRUE(gone.started && gone.ended);
        EXPECT_TRUE(gone.failed()) << gone.errorTail.toStdString();
        if (!c.detectsForeignFormat) continue;
        const QString foreign =
            folder.writeFile("foreign" + c.extension, QByteArray(20000, 'x') + "not audio");
        const ToolRun wrong = RunTool(tool(c.tool), Arguments(c.form, c.options, foreign, target));
        ASSERT_TRUE(wrong.started && wrong.ended);
        EXPECT_TRUE(wrong.failed()) << wrong.errorTail.toStdString();
    }
}

// Stand-ins for the system's tools, each recording the arguments it was started with, show
// exactly what every wrapper passes on, and that the folder holds only what the system has.
class RecordedTools : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"bash", "mkdir", "sed", "mv", "ln", "rm", "chmod"}) {
            const QString real = QStandardPaths::findExecutable(name);
            ASSERT_FALSE(real.isEmpty()) << name;
            ASSERT_TRUE(QFile::link(real, bin.filePath(name)));
        }
        for (const char* name : {"lame", "madplay", "mpcdec", "oggenc", "oggdec", "ogg123",
                                 "wavpack", "wvunpack", "ffmpeg", "ffplay"}) {
            addStandIn(name, "exit " + QByteArray::number(kStandInStatus) + "\n");
        }
        // The ffprobe stand-in reports a 24-bit source.
        addStandIn("ffprobe", "printf 'sample_fmt=s32\\nbits_per_raw_sample=24\\n'\n");
        ASSERT_TRUE(Fill(codec.path(), bin.path()));
    }

    void addStandIn(const QString& name, const QByteArray& extra) {
        const QByteArray script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                  QFile::encodeName(record.filePath(name)) + "'\n" + extra;
        const QString path = bin.writeFile(name, script);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }

    // The arguments the stand-in `name` last received.
    QStringList recorded(const QString& name) const {
        QString text = QString::fromUtf8(ReadAll(record.filePath(name)));
        if (text.endsWith('\n')) text.chop(1);
        return text.isEmpty() ? QStringList() : text.split('\n');
    }

    // What every stand-in but ffprobe exits with; a wrapper must end with the same.
    static constexpr int kStandInStatus = 7;
    test::TempFolder bin;
    test::TempFolder record;
    test::TempFolder codec;
    test::TempFolder music;
};

TEST_F(RecordedTools, WrappersPassEveryPathAsOneArgument) {
    // Commas, quotes and blanks in the names must survive untouched.
    const QString s = music.filePath(QString::fromUtf8("6,5 'a' \"b\" $(x) ;ж.wav"));
    const QString d = music.filePath(QString::fromUtf8("6,5 'a' \"b\" $(x) ;ж.out"));
    const QStringList decodeTail = {
        "-map",      "0:a:0",    "-map_metadata", "-1", "-c:a", "pcm_s24le", "-fflags",
        "+bitexact", "-flags:a", "+bitexact",     "-f", "wav",  "file:" + d};
    const QStringList ffmpegHead = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f"};
    struct Case {
        QString tool;
        QStringList arguments;
        QString standIn;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"lame",
         {"--preset", "extreme", "--silent", "--priority", s, d},
         "lame",
         {"--preset", "extreme", "--silent", s, d}},
        {"lame", {"--decode", s, d}, "lame", {"--decode", s, d}},
        {"oggenc2",
         {"--quiet", "--quality", "6,5", s, d},
         "oggenc",
         {"--quiet", "--quality", "6.5", "-o", d, s}},
        {"oggenc2",
         {"--quiet", "-q", "-0,5", s, d},
         "oggenc",
         {"--quiet", "-q", "-0.5", "-o", d, s}},
        {"oggenc2",
         {"--quiet", "--quality=6,5", s, d},
         "oggenc",
         {"--quiet", "--quality=6.5", "-o", d, s}},
        {"oggenc2",
         {"--quiet", "--bitrate", "128", s, d},
         "oggenc",
         {"--quiet", "--bitrate", "128", "-o", d, s}},
        {"oggdec", {s, d}, "oggdec", {"-o", d, s}},
        {"oggdec", {"-p", s}, "ogg123", {"-q", s}},
        {"madplay",
         {"-b", "16", s, "-o", "wave:" + d},
         "madplay",
         {"-b", "16", s, "-o", "wave:" + d}},
        {"madplay",
         {"-Q", s},
         "ffplay",
         {"-nodisp", "-autoexit", "-loglevel", "error", "-protocol_whitelist", "file", "-f", "mp3",
          "-i", "file:" + s}},
        {"mppdec", {s, d}, "mpcdec", {s, d}},
        {"mppdec",
         {"--silent", s},
         "ffplay",
         {"-nodisp", "-autoexit", "-loglevel", "error", "-protocol_whitelist", "file", "-i",
          "file:" + s}},
        {"wavpack", {"-h", "-l", "-q", "-y", s, d}, "wavpack", {"-h", "-q", "-y", "-o", d, s}},
        {"wvunpack", {"-l", "-q", "-y", s, d}, "wvunpack", {"-q", "-y", "-o", d, s}},
        {"ttaenc",
         {"-e", "-o", d, s},
         "ffmpeg",
         ffmpegHead + QStringList{"wav", "-i", "file:" + s, "-map", "0:a:0", "-map_metadata", "-1",
                                  "-c:a", "tta", "-fflags", "+bitexact", "-flags:a", "+bitexact",
                                  "-f", "tta", "file:" + d}},
        {"ttaenc",
         {"-d", "-o", d, s},
         "ffmpeg",
         ffmpegHead + QStringList{"tta", "-i", "file:" + s} + decodeTail},
        {"mac",
         {s, d, "-d"},
         "ffmpeg",
         ffmpegHead + QStringList{"ape", "-i", "file:" + s} + decodeTail},
        {"takc",
         {"-d", "-overwrite", "-silent", s, d},
         "ffmpeg",
         ffmpegHead + QStringList{"tak", "-i", "file:" + s} + decodeTail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.tool + " " + c.arguments.join(' ')).toStdString());
        QFile::remove(record.filePath(c.standIn));
        const ToolRun run = RunTool(codec.filePath(c.tool), c.arguments);
        ASSERT_TRUE(run.started && run.ended);
        EXPECT_EQ(recorded(c.standIn), c.expected) << run.errorTail.toStdString();
        EXPECT_TRUE(run.exitedWith(kStandInStatus));
    }
    EXPECT_TRUE(Entries(music.path()).isEmpty());
}

TEST_F(RecordedTools, FolderHoldsWhatTheSystemHasAndRefillReplacesOnlyItsOwn) {
    const QStringList wrapped = {
        "ffmpeg",           "ffplay", "lame",    "mac",     "mac.decode-only",
        "madplay",          "mppdec", "oggdec",  "oggenc2", "takc",
        "takc.decode-only", "ttaenc", "wavpack", "wvunpack"};
    // mpcenc and flac have no stand-in, so their entries are left out; ffplay and ffmpeg (the
    // cutter of APE, TAK and TTA images) are links. The APE and TAK wrappers only decode, and
    // a note beside each says so.
    EXPECT_EQ(Entries(codec.path()), wrapped);

    // A tool that has gone since the last fill loses its entry; a file the script did not
    // make stays as it is.
    ASSERT_TRUE(QFile::remove(bin.filePath("lame")));
    const QByteArray own = "#!/bin/sh\necho mine\n";
    codec.writeFile("flac", own);
    ASSERT_TRUE(Fill(codec.path(), bin.path()));
    QStringList expected = wrapped;
    expected.removeOne("lame");
    expected.append("flac");
    expected.sort();
    EXPECT_EQ(Entries(codec.path()), expected);
    EXPECT_EQ(ReadAll(codec.filePath("flac")), own);
    EXPECT_TRUE(ReadAll(codec.filePath("oggenc2")).startsWith("#!/bin/sh\n"));
}

}  // namespace
}  // namespace kw
