// Files made by Debian's own coders, each probed and compared with what ffprobe reads from
// the same file. Every row must be listed, and its facts must agree with ffprobe's within
// the tolerances below.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <optional>

#include "TempFolder.h"
#include "audioinfo/Duration.h"
#include "audioinfo/ProbeDispatch.h"
#include "audioinfo/Probes.h"

namespace kw {
namespace {

// How a probe writes the channel count.
enum class Channels {
    Words,         // "Mono" for one, "Stereo" for any other count
    Number,        // the count in digits
    JointOrMono,   // the MPEG channel mode lame writes by default
    NotAvailable,  // "n/a"
};

// Where the reference playing time and bitrate come from.
enum class Reference {
    Container,  // ffprobe's duration and its stream (else container) bitrate
    // The sum of ffprobe's packets: a VBR MP3 without a Xing frame gives ffprobe only an
    // estimate from its first frames, so the probe's own estimate is held to 2 %.
    Packets,
    // The decoded length: ffprobe 5.1 counts a Musepack 8 stream in whole packets of
    // 73 728 samples, far from its real length; the bitrate is the file's over that time.
    Decoded,
};

// One row of the table at the end, run as a test of its own: sox makes the source, the coder, if
// any, turns it into the probed file, and probe and ffprobe read the same result. Rows are filled
// by position, so a new field belongs after the existing ones; the two fields with defaults stand
// last so that most rows can leave them out.
struct RealFileCase {
    // Also the suffix of the test's name, so it must be unique and made of ASCII letters, digits
    // and underscores only, as GoogleTest demands.
    const char* name;  // the test's name and the probed file "NAME.EXT"
    const char* ext;
    // The rate must stay the second entry, straight after "-r": the Opus check reads it with
    // at(1).
    QStringList source;  // sox's format options for the source "src.wav": rate, channels, bits
    int seconds;
    // The coder and its arguments; SRC and OUT stand for the two files. Empty: the source
    // itself is probed.
    QStringList coder;
    ProbeFunction probe;
    Channels channels;
    Reference reference = Reference::Container;
    // Chunks put before "fmt " of the source (a broadcast header's layout).
    QByteArray chunksFirst = {};
};

// Gives an empty string for a program that is not on the PATH; the test uses that to skip a row
// instead of failing it.
QString tool(const QString& name) { return QStandardPaths::findExecutable(name); }

// Runs a program in `folder`; its standard output, or nothing when it fails.
std::optional<QByteArray> run(const QString& folder, const QStringList& command) {
    QProcess process;
    process.setWorkingDirectory(folder);
    // No shell takes part: each list entry reaches the program as one argument, so spaces and
    // special characters need no quoting.
    process.start(tool(command.first()), command.mid(1));
    // False after 120 s without an end and also when the program could not be started, so both
    // count as failures like a crash or a non-zero exit code.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        // This marks the test as failed but does not leave it, so callers still have to check for
        // the empty result before using the output.
        ADD_FAILURE() << command.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return std::nullopt;
    }
    // Standard error is kept apart from this, so a coder's or ffprobe's warnings cannot get into
    // the JSON, CSV or PCM that callers parse.
    return process.readAllStandardOutput();
}

QByteArray le32(quint32 value) { return test::le32(value); }

// A RIFF chunk: a four-byte id, the body's size, the body and a zero byte after an odd body. The
// size leaves the padding out: a 3-byte body gives size 3 but 12 bytes in all. The id must have at
// least four characters, as four are read in any case.
QByteArray chunk(const char* id, const QByteArray& body) {
    return QByteArray(id, 4) + le32(static_cast<quint32>(body.size())) + body +
           QByteArray(body.size() % 2, '\0');
}

// bext, JUNK and an odd-sized LIST chunk, in the order broadcast recorders write them.
QByteArray broadcastChunks() {
    // The chunks take 610, 36 and 36 bytes, which moves "fmt " from offset 12 to 694. The literal
    // "sox\0" ends at its zero byte when it becomes a QByteArray, so both INFO entries have 3-byte
    // bodies and a padding byte each, and the LIST body is 4 + 12 + 12 = 28 bytes.
    return chunk("bext", QByteArray("Kestrelwave test").leftJustified(602, '\0')) +
           chunk("JUNK", QByteArray(28, '\0')) +
           chunk("LIST", "INFO" + chunk("ISFT", "sox\0") + chunk("ICMT", "odd"));
}

// Puts `chunks` straight after "WAVE" and mends the RIFF size.
void insertChunksFirst(const QString& path, const QByteArray& chunks) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // Offset 12 follows "RIFF", the four size bytes and "WAVE". The inserted length must be even
    // to keep the later chunks aligned, which chunk() sees to by padding.
    bytes.insert(12, chunks);
    // The RIFF size counts everything after its own first 8 bytes, so it can only be worked out
    // once the chunks are in.
    bytes.replace(4, 4, le32(static_cast<quint32>(bytes.size() - 8)));
    // Reading left the position at the end of the file; without going back, the new contents would
    // be appended to the old. They are longer than the old ones, so no stale bytes remain behind
    // them.
    file.seek(0);
    file.write(bytes);
}

// A picture file of 260 KiB: lame embeds it whole in the ID3v2 tag.
void writeCover(const test::TempFolder& folder) {
    // The length is given because the signature is binary data; the random bytes after it are no
    // real image.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The fixed seed gives the same picture in every run. Random bytes hold about one 0xFF in 256,
    // some 1000 here, so a probe that scanned the tag would come across many possible frame
    // starts.
    QRandomGenerator random(7);
    while (png.size() < 260 * 1024) png += char(random.bounded(256));
    folder.writeFile("cover.png", png);
}

// What ffprobe says about a file, in its own units: the bitrate is in bit/s and is divided by 1000
// only for the comparison. A value missing from the JSON ends up as 0, which then fails the
// comparison.
struct Facts {
    double seconds = 0;
    double bitsPerSecond = 0;
    int sampleRate = 0;
    int channels = 0;
};

// The rate and channel count come from ffprobe's stream entry whatever the reference; Packets and
// Decoded replace only the duration and the bitrate. Empty when a program fails, which run() has
// already reported.
std::optional<Facts> ffprobeFacts(const QString& folder, const QString& file, Reference reference) {
    // "a:0" picks the first audio stream, as an embedded cover shows up as a stream too.
    const auto json =
        run(folder,
            {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
             "stream=sample_rate,channels,bit_rate:format=duration,bit_rate", "-of", "json", file});
    if (!json) return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    const QJsonObject stream = root["streams"].toArray().first().toObject();
    const QJsonObject format = root["format"].toObject();
    Facts facts;
    // ffprobe writes the sample rate, duration and bitrates as JSON strings but the channel count
    // as a number. Calling toInt() straight on a string value would give 0, hence the different
    // conversions.
    facts.sampleRate = stream["sample_rate"].toString().toInt();
    facts.channels = stream["channels"].toInt();
    facts.seconds = format["duration"].toString().toDouble();
    facts.bitsPerSecond = stream.contains("bit_rate") ? stream["bit_rate"].toString().toDouble()
                                                      : format["bit_rate"].toString().toDouble();
    // The folder must end with a separator, as the two are simply joined. This is the size of the
    // whole file, with any headers and tags.
    const double fileBits = QFileInfo(folder + file).size() * 8.0;
    if (reference == Reference::Packets) {
        const auto packets =
            run(folder, {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                         "packet=size,duration_time", "-of", "csv=p=0", file});
        if (!packets) return std::nullopt;
        double seconds = 0, bytes = 0;
        for (const QByteArray& line : packets->split('\n')) {
            const QList<QByteArray> fields = line.split(',');
            // The output ends with a newline, so the split leaves an empty last piece with a
            // single field.
            if (fields.size() < 2) continue;
            // ffprobe prints fields in its own order, not the requested one: the duration comes
            // first and the size second.
            seconds += fields[0].toDouble();
            bytes += fields[1].toDouble();
        }
        facts.seconds = seconds;
        facts.bitsPerSecond = bytes * 8 / seconds;
    } else if (reference == Reference::Decoded) {
        // Mixing down to one channel of 16-bit samples makes every sampling instant 2 bytes,
        // whatever the file's channel count. At 44100 Hz, 882 000 bytes are 441 000 samples, or 10
        // s.
        const auto pcm =
            run(folder, {"ffmpeg", "-v", "error", "-i", file, "-f", "s16le", "-ac", "1", "-"});
        if (!pcm) return std::nullopt;
        facts.seconds = pcm->size() / 2.0 / facts.sampleRate;
        facts.bitsPerSecond = fileBits / facts.seconds;
    }
    return facts;
}

// The text the probe's channel cell must match exactly, built from ffprobe's count.
QString channelText(Channels style, int count) {
    switch (style) {
        case Channels::Words:
            return count == 1 ? "Mono" : "Stereo";
        case Channels::Number:
            return QString::number(count);
        case Channels::JointOrMono:
            // The space after "Mono" is part of the MPEG probe's cell, as MpegProbeTest expects
            // too.
            return count == 1 ? "Mono " : "Joint Stereo";
        case Channels::NotAvailable:
            return "n/a";
    }
    // Reached only for a value outside the enumeration, since every enumerator returns above.
    return {};
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RealFileCase. Without it, failure messages would show the row as raw bytes.
void PrintTo(const RealFileCase& c, std::ostream* os) { *os << c.name; }

// GoogleTest builds a new fixture for each row, so every row has its own folder member for
// src.wav, the cover and the output.
class RealEncoderFiles : public ::testing::TestWithParam<RealFileCase> {
protected:
    test::TempFolder folder;
};

TEST_P(RealEncoderFiles, AgreeWithFfprobe) {
    const RealFileCase& c = GetParam();
    // All three tools are required for every row, even ffmpeg where only ffprobe is used later. A
    // row without a coder falls back to "sox", which is checked already.
    for (const QString& needed : {QStringLiteral("sox"), QStringLiteral("ffprobe"),
                                  QStringLiteral("ffmpeg"), c.coder.value(0, "sox")}) {
        if (tool(needed).isEmpty()) GTEST_SKIP() << needed.toStdString() << " is not installed";
    }
    // Has to exist before the coder runs: the rows with "--ti" name it relative to the folder.
    writeCover(folder);
    const QString output = QString(c.name) + c.ext;
    // Without a coder, sox writes straight to the name that is probed.
    const QString source = c.coder.isEmpty() ? output : QStringLiteral("src.wav");
    // "-R" and "-D" make sox repeatable and keep it from adding dither. The "-n" stands for an
    // empty input, and the row's format options come right before the output file because sox
    // applies them to the file that follows. The signal is a sine sweep from 220 to 4400 Hz at
    // half volume.
    ASSERT_TRUE(run(folder.path(), QStringList{"sox", "-R", "-D", "-n"} + c.source +
                                       QStringList{source, "synth", QString::number(c.seconds),
                                                   "sine", "220-4400", "vol", "0.5"}));
    if (!c.chunksFirst.isEmpty()) insertChunksFirst(folder.filePath(source), c.chunksFirst);
    if (!c.coder.isEmpty()) {
        QStringList command = c.coder;
        // The anchors replace only arguments that are exactly the placeholder, never a part of a
        // longer one.
        command.replaceInStrings(QRegularExpression("^SRC$"), source);
        command.replaceInStrings(QRegularExpression("^OUT$"), output);
        ASSERT_TRUE(run(folder.path(), command));
    }

    const auto expected = ffprobeFacts(folder.path(), output, c.reference);
    ASSERT_TRUE(expected);
    const auto info = c.probe(folder.path(), output);
    ASSERT_TRUE(info) << "not listed";
    // The fields are dereferenced below, so a missing one must end the test here; the message
    // shows the cells that were found.
    ASSERT_TRUE(info->durationSeconds && info->bitrateKbps && info->sampleRateHz &&
                info->channelText)
        << info->cells().join(" | ").toStdString();

    // For a 10 s file the 2 % are 0.2 s, so the Packets row is held more tightly than the others
    // with their fixed second.
    const double durationTolerance =
        c.reference == Reference::Packets ? expected->seconds * 0.02 : 1.0;
    EXPECT_NEAR(*info->durationSeconds, expected->seconds, durationTolerance);
    // 1 %, plus the half unit of a whole-kbit/s cell.
    const double kbps = expected->bitsPerSecond / 1000;
    // At 128 kbit/s the tolerance is 1.28 + 0.5 = 1.78, so 127 and 129 pass and 126 does not.
    EXPECT_NEAR(*info->bitrateKbps, kbps, kbps * 0.01 + 0.5);
    EXPECT_EQ(*info->sampleRateHz, expected->sampleRate);
    EXPECT_EQ(*info->channelText, channelText(c.channels, expected->channels));
    // The sample rate compared above is the decoding rate for Opus, so the input's rate is checked
    // apart: for opus_mono_8k_64 it must be 8000.
    if (c.probe == &ProbeOpus) {
        EXPECT_EQ(info->inputSampleRateHz, c.source.at(1).toInt());
    }
}

// CD format, shared by the rows that need no special rate, channel count or sample size.
const QStringList kCd = {"-r", "44100", "-c", "2", "-b", "16"};

// Each row becomes one test. The broadcast rows spell out Reference::Container, though it is the
// default, because the chunks come after it by position. A row's coder must write to OUT, since
// the probe and ffprobe both open that name.
INSTANTIATE_TEST_SUITE_P(
    Coders, RealEncoderFiles,
    ::testing::Values(
        // sox's own WAV files: canonical up to 16-bit stereo, extensible beyond.
        RealFileCase{"wav_8bit_mono",
                     ".wav",
                     {"-r", "44100", "-c", "1", "-b", "8"},
                     5,
                     {},
                     &ProbeWav,
                     Channels::Words},
        RealFileCase{"wav_16bit_stereo", ".wav", kCd, 5, {}, &ProbeWav, Channels::Words},
        RealFileCase{"wav_24bit_stereo_48k",
                     ".wav",
                     {"-r", "48000", "-c", "2", "-b", "24"},
                     5,
                     {},
                     &ProbeWav,
                     Channels::Words},
        RealFileCase{"wav_16bit_6ch_48k",
                     ".wav",
                     {"-r", "48000", "-c", "6", "-b", "16"},
                     5,
                     {},
                     &ProbeWav,
                     Channels::Words},
        RealFileCase{"wav_24bit_6ch_96k",
                     ".wav",
                     {"-r", "96000", "-c", "6", "-b", "24"},
                     3,
                     {},
                     &ProbeWav,
                     Channels::Words},
        RealFileCase{"wav_16bit_mono_96k",
                     ".wav",
                     {"-r", "96000", "-c", "1", "-b", "16"},
                     5,
                     {},
                     &ProbeWav,
                     Channels::Words},
        RealFileCase{"wav_broadcast_16bit",
                     ".wav",
                     kCd,
                     5,
                     {},
                     &ProbeWav,
                     Channels::Words,
                     Reference::Container,
                     broadcastChunks()},
        RealFileCase{"wav_broadcast_24bit",
                     ".wav",
                     {"-r", "48000", "-c", "2", "-b", "24"},
                     5,
                     {},
                     &ProbeWav,
                     Channels::Words,
                     Reference::Container,
                     broadcastChunks()},
        // lame: constant and variable bitrate, with and without tags and the Xing frame.
        RealFileCase{"mp3_cbr",
                     ".mp3",
                     kCd,
                     10,
                     {"lame", "--quiet", "-b", "128", "SRC", "OUT"},
                     &ProbeMpeg,
                     Channels::JointOrMono},
        RealFileCase{"mp3_cbr_cover",
                     ".mp3",
                     kCd,
                     10,
                     {"lame", "--quiet", "-b", "128", "--ti", "cover.png", "--tt", "Title", "--ta",
                      "Artist", "--add-id3v2", "SRC", "OUT"},
                     &ProbeMpeg,
                     Channels::JointOrMono},
        RealFileCase{"mp3_vbr_xing",
                     ".mp3",
                     kCd,
                     10,
                     {"lame", "--quiet", "-V", "2", "SRC", "OUT"},
                     &ProbeMpeg,
                     Channels::JointOrMono},
        RealFileCase{
            "mp3_vbr_xing_cover",
            ".mp3",
            kCd,
            10,
            {"lame", "--quiet", "-V", "4", "--ti", "cover.png", "--tt", "Title", "SRC", "OUT"},
            &ProbeMpeg,
            Channels::JointOrMono},
        RealFileCase{"mp3_vbr_no_xing",
                     ".mp3",
                     kCd,
                     10,
                     {"lame", "--quiet", "-V", "2", "-t", "SRC", "OUT"},
                     &ProbeMpeg,
                     Channels::JointOrMono,
                     Reference::Packets},
        RealFileCase{"mp3_mpeg2_mono",
                     ".mp3",
                     {"-r", "22050", "-c", "1", "-b", "16"},
                     10,
                     {"lame", "--quiet", "-b", "32", "SRC", "OUT"},
                     &ProbeMpeg,
                     Channels::JointOrMono},
        // oggenc: the time of the last page.
        RealFileCase{"ogg_stereo",
                     ".ogg",
                     kCd,
                     10,
                     {"oggenc", "-Q", "-q", "3", "-o", "OUT", "SRC"},
                     &ProbeOgg,
                     Channels::Number},
        RealFileCase{"ogg_6ch_48k",
                     ".ogg",
                     {"-r", "48000", "-c", "6", "-b", "16"},
                     10,
                     {"oggenc", "-Q", "-o", "OUT", "SRC"},
                     &ProbeOgg,
                     Channels::Number},
        // opusenc: the sampling cell is the 48 kHz Opus decodes at, whatever the input's rate;
        // the playing time leaves out the pre-skip.
        RealFileCase{"opus_mono_8k_64",
                     ".opus",
                     {"-r", "8000", "-c", "1", "-b", "16"},
                     10,
                     {"opusenc", "--quiet", "--bitrate", "64", "SRC", "OUT"},
                     &ProbeOpus,
                     Channels::Number},
        RealFileCase{"opus_stereo_48k_160",
                     ".opus",
                     {"-r", "48000", "-c", "2", "-b", "16"},
                     10,
                     {"opusenc", "--quiet", "--bitrate", "160", "SRC", "OUT"},
                     &ProbeOpus,
                     Channels::Number},
        RealFileCase{"opus_stereo_cd_64_cbr",
                     ".opus",
                     kCd,
                     10,
                     {"opusenc", "--quiet", "--hard-cbr", "--bitrate", "64", "SRC", "OUT"},
                     &ProbeOpus,
                     Channels::Number},
        RealFileCase{"opus_6ch_48k_160",
                     ".opus",
                     {"-r", "48000", "-c", "6", "-b", "16"},
                     10,
                     {"opusenc", "--quiet", "--bitrate", "160", "SRC", "OUT"},
                     &ProbeOpus,
                     Channels::Number},
        RealFileCase{"opus_6ch_8k_64",
                     ".opus",
                     {"-r", "8000", "-c", "6", "-b", "16"},
                     5,
                     {"opusenc", "--quiet", "--bitrate", "64", "SRC", "OUT"},
                     &ProbeOpus,
                     Channels::Number},
        // mpcenc writes stream version 8.
        RealFileCase{"mpc_sv8",
                     ".mpc",
                     kCd,
                     10,
                     {"mpcenc", "--silent", "--overwrite", "SRC", "OUT"},
                     &ProbeMpc,
                     Channels::NotAvailable,
                     Reference::Decoded},
        RealFileCase{"mpc_sv8_48k",
                     ".mpc",
                     {"-r", "48000", "-c", "2", "-b", "16"},
                     10,
                     {"mpcenc", "--silent", "--overwrite", "SRC", "OUT"},
                     &ProbeMpc,
                     Channels::NotAvailable,
                     Reference::Decoded},
        // Lossless coders.
        RealFileCase{"flac_16bit",
                     ".flac",
                     kCd,
                     10,
                     {"flac", "--silent", "-f", "-o", "OUT", "SRC"},
                     &ProbeFlac,
                     Channels::Number},
        RealFileCase{"flac_24bit_6ch_96k",
                     ".flac",
                     {"-r", "96000", "-c", "6", "-b", "24"},
                     5,
                     {"flac", "--silent", "-f", "-o", "OUT", "SRC"},
                     &ProbeFlac,
                     Channels::Number},
        RealFileCase{"wavpack_16bit",
                     ".wv",
                     kCd,
                     10,
                     {"wavpack", "-q", "-y", "SRC", "-o", "OUT"},
                     &ProbeWavpack,
                     Channels::Words},
        RealFileCase{"tta_ffmpeg",
                     ".tta",
                     kCd,
                     10,
                     {"ffmpeg", "-v", "error", "-y", "-i", "SRC", "OUT"},
                     &ProbeTta,
                     Channels::Words}),
    [](const ::testing::TestParamInfo<RealFileCase>& info) {
        // Names the tests after their rows instead of numbering them, as in
        // Coders/RealEncoderFiles.AgreeWithFfprobe/mp3_cbr, so a filter keeps working when rows
        // are added or moved.
        return std::string(info.param.name);
    });

}  // namespace
}  // namespace kw
