/*
 * Encodes one generated WAV with real command-line coders and compares what the probes report with
 * cells worked out separately from the output's length and bytes. The fixture writes the WAV
 * before each test, then check() runs each case in turn: encode, read the output, probe it,
 * compare. A coder that is not installed drops its case, and a test is skipped only when none of
 * its coders ran. Size and duration cells are formatted by the library's own helpers.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cmath>
#include <functional>

#include "TempFolder.h"
#include "audioinfo/AudioFileInfo.h"
#include "audioinfo/Duration.h"
#include "audioinfo/ProbeDispatch.h"
#include "audioinfo/Probes.h"

namespace kw {
namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 3;
// The expected times use kSeconds too, so changing it moves the input and the expectations
// together.
constexpr quint32 kSampleFrames = kRate * kSeconds;
constexpr quint32 kDataBytes = kSampleFrames * 4;  // 16-bit stereo

// Three seconds of a 440 Hz tone under a little noise, so a VBR coder varies its bitrate.
QByteArray generatedWav() {
    // The last argument is the RIFF size: the data plus the 44-byte header without its first 8
    // bytes.
    QByteArray wav = test::MakeWavHeader(2, kRate, 16, kDataBytes + 36);
    wav.reserve(44 + kDataBytes);
    // A fixed seed gives the coders the same samples on every run.
    quint32 noise = 12345;
    for (quint32 i = 0; i < kSampleFrames; ++i) {
        for (int channel = 0; channel < 2; ++channel) {
            // Unsigned arithmetic wraps at 32 bits by definition. The step runs once per channel,
            // so left and right share the tone but differ in noise.
            noise = noise * 1664525u + 1013904223u;
            const double tone = std::sin(2 * M_PI * 440.0 * i / kRate) * 8000.0;
            // The noise spans -1024 to 1016 and the tone at most 8000 either way, so the sum fits
            // in 16 bits.
            wav += test::le16(
                static_cast<quint16>(static_cast<qint16>(tone + int(noise >> 24) * 8 - 1024)));
        }
    }
    return wav;
}

// The bitrates of the Layer III frames from offset 0, each frame at its standard length.
QList<int> frameBitrates(const QByteArray& bytes) {
    static const int mpeg1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                  112, 128, 160, 192, 224, 256, 320, 1};
    static const int mpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 1};
    static const int rates[3] = {44100, 48000, 32000};
    QList<int> bitrates;
    qsizetype offset = 0;
    // The mask keeps three sync bits and the two layer bits, which must read 01 for Layer III;
    // version and protection bits may vary. The walk ends at the first bytes that are no such
    // header, for example a tag after the audio.
    while (offset + 4 <= bytes.size() && quint8(bytes[offset]) == 0xFF &&
           (quint8(bytes[offset + 1]) & 0xE6) == 0xE2) {
        // 3 is MPEG-1, 2 is MPEG-2 with half the sample rates, and 0 is MPEG-2.5 with a quarter of
        // them.
        const int version = (quint8(bytes[offset + 1]) >> 3) & 3;
        const int b2 = quint8(bytes[offset + 2]);
        const int kbps = (version == 3 ? mpeg1 : mpeg2)[b2 >> 4];
        const double rate = rates[(b2 >> 2) & 3] / (version == 3 ? 1.0 : version == 2 ? 2.0 : 4.0);
        bitrates += kbps;
        // MPEG-1 frames hold 1152 samples and the others 576, hence the two factors. At 128 kbit/s
        // and 44100 Hz this is 417.96, cut to 417, plus one byte when the padding bit is set.
        offset +=
            static_cast<qsizetype>((version == 3 ? 144000 : 72000) * kbps / rate) + ((b2 >> 1) & 1);
    }
    return bitrates;
}

QStringList cells(const QString& name, qint64 sizeKb, qint64 seconds, const QString& bitrate,
                  int rate, const QString& channel) {
    return {name,    QString::number(sizeKb), FormatDuration(seconds),
            bitrate, QString::number(rate),   channel};
}

// The average bitrate of a whole lossless file over its playing time.
QString fileBitrate(qint64 length, qint64 seconds) {
    // Rounds twice, first to whole kilobits and then per second: 529244 bytes are 4234 kbit, and
    // over 3 s that gives 1411.
    return QString::number(std::nearbyint(std::nearbyint(length * 8 / 1000.0) / seconds));
}

struct EncodedCase {
    const char* tool;
    QStringList arguments;  // "in.wav" and the output name are the folder's files
    const char* output;
    ProbeFunction probe;
    // The cells the file must give, from its length and bytes; empty: not listed.
    std::function<QStringList(qint64 length, const QByteArray& bytes)> expected;
};

qint64 sizeKbOf(qint64 length) { return SizeKbFromLength(static_cast<quint64>(length)); }

QStringList mpegCells(const char* name, const QByteArray& bytes, int rate, const QString& channel) {
    const QList<int> bitrates = frameBitrates(bytes);
    // An empty list would tell check() that the probe must refuse the file, so a row that can
    // match no real one is returned to make the test fail.
    if (bitrates.isEmpty()) return {"no frames"};
    // Only the average is capped; the test for a constant bitrate looks at all frames. Three
    // seconds make about 115 frames, well under the cap.
    const qsizetype counted = std::min<qsizetype>(bitrates.size(), 19001);
    double sum = 0;
    for (qsizetype i = 0; i < counted; ++i) sum += bitrates[i];
    const bool constant = bitrates.count(bitrates[0]) == bitrates.size();
    const double average = std::nearbyint(sum / counted);
    const qint64 sizeKb = sizeKbOf(bytes.size());
    const QString text = (constant ? "" : "~") + QString::number(average);
    // One KiB is 8.192 kbit. The time comes from the rounded size and rounded average, not from
    // the frame count: 47 KiB at 128 kbit/s give 3.008, so 3 s.
    return cells(name, sizeKb, std::nearbyint(sizeKb * 8.192 / average), text, rate, channel);
}

class EncodedFiles : public ::testing::Test {
protected:
    void SetUp() override { folder.writeFile("in.wav", generatedWav()); }

    // Runs the coder in the folder; false when it is not installed.
    bool encode(const EncodedCase& c) {
        const QString program = QStandardPaths::findExecutable(c.tool);
        if (program.isEmpty()) return false;
        QProcess process;
        process.setWorkingDirectory(folder.path());
        process.start(program, c.arguments);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function returning bool. A failed coder is recorded and its case still goes on to the
        // probe.
        EXPECT_TRUE(process.waitForFinished(120000)) << c.tool;
        EXPECT_EQ(process.exitCode(), 0) << c.tool << process.readAllStandardError().toStdString();
        return true;
    }

    void check(const std::vector<EncodedCase>& cases) {
        int ran = 0;
        for (const EncodedCase& c : cases) {
            if (!encode(c)) continue;
            ++ran;
            QFile file(folder.filePath(c.output));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.output;
            const QByteArray bytes = file.readAll();
            const auto info = c.probe(folder.path(), c.output);
            const QStringList expected = c.expected(bytes.size(), bytes);
            if (expected.isEmpty()) {
                EXPECT_FALSE(info.has_value()) << c.output;
            } else {
                // Stops here on an empty result, since the next line dereferences it; the
                // remaining cases are then not run.
                ASSERT_TRUE(info.has_value()) << c.output;
                EXPECT_EQ(info->cells(), expected) << c.output;
            }
        }
        if (ran == 0) GTEST_SKIP() << "none of the coders is installed";
    }

    test::TempFolder folder;
};

TEST_F(EncodedFiles, MpegFramesOfLame) {
    check({
        {"lame",
         {"--quiet", "-b", "128", "-m", "j", "in.wav", "cbr.mp3"},
         "cbr.mp3",
         &ProbeMpeg,
         [](qint64 length, const QByteArray& bytes) {
             EXPECT_EQ(frameBitrates(bytes).count(128), frameBitrates(bytes).size());
             return cells("cbr.mp3", sizeKbOf(length),
                          std::nearbyint(sizeKbOf(length) * 8.192 / 128), "128", kRate,
                          "Joint Stereo");
         }},
        {"lame",
         {"--quiet", "-V", "2", "in.wav", "vbr.mp3"},
         "vbr.mp3",
         &ProbeMpeg,
         [](qint64, const QByteArray& bytes) {
             return mpegCells("vbr.mp3", bytes, kRate, "Joint Stereo");
         }},
        {"lame",
         {"--quiet", "-m", "m", "-b", "32", "--resample", "22.05", "in.wav", "mpeg2.mp3"},
         "mpeg2.mp3",
         &ProbeMpeg,
         [](qint64, const QByteArray& bytes) {
             // 22050 Hz output takes the MPEG-2 table and the shorter frames. The trailing space
             // in "Mono " is part of the expected cell.
             return mpegCells("mpeg2.mp3", bytes, 22050, "Mono ");
         }},
    });
}

TEST_F(EncodedFiles, HeadersOfOtherCoders) {
    // Builds the expectation for coders whose bitrate is exact, so without a tilde. Name and
    // channel are captured by value because the returned function outlives this call.
    const auto lossless = [](const char* name, const QString& channel) {
        return [name, channel](qint64 length, const QByteArray&) {
            return cells(name, sizeKbOf(length), kSeconds, fileBitrate(length, kSeconds), kRate,
                         channel);
        };
    };
    check({
        // The nominal 128 kbit/s of the identification header; the time of the last page.
        {"oggenc",
         {"-Q", "-b", "128", "-o", "out.ogg", "in.wav"},
         "out.ogg",
         &ProbeOgg,
         [](qint64 length, const QByteArray&) {
             return cells("out.ogg", sizeKbOf(length), kSeconds, "~128", kRate, "2");
         }},
        {"flac",
         {"--silent", "-f", "-o", "out.flac", "in.wav"},
         "out.flac",
         &ProbeFlac,
         lossless("out.flac", "2")},
        // WavPack stores the source's RIFF header: 3 s of 16-bit stereo at 1411 kbit/s.
        {"wavpack",
         {"-q", "-y", "in.wav", "-o", "out.wv"},
         "out.wv",
         &ProbeWavpack,
         lossless("out.wv", "Stereo")},
        {"ffmpeg",
         {"-v", "error", "-y", "-i", "in.wav", "out.tta"},
         "out.tta",
         &ProbeTta,
         lossless("out.tta", "Stereo")},
        // mpcenc writes stream version 8: the sample count of its stream header, and the
        // file's kilobits over that exact time.
        {"mpcenc",
         {"--silent", "--overwrite", "in.wav", "out.mpc"},
         "out.mpc",
         &ProbeMpc,
         [](qint64 length, const QByteArray&) {
             // Unlike fileBitrate, this starts from the rounded KiB: 60 KiB would be 491.52 kbit,
             // or 164 kbit/s over 3 s.
             const qint64 sizeKb = sizeKbOf(length);
             return cells("out.mpc", sizeKb, kSeconds,
                          "~" + QString::number(std::nearbyint(sizeKb * 8.192 / kSeconds)), kRate,
                          "n/a");
         }},
    });
}

}  // namespace
}  // namespace kw
