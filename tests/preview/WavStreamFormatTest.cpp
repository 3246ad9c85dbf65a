/*
 * Builds small WAV files in memory and checks what ReadWavStreamFormat() makes of them. The
 * helpers nest: fmtBody() or extensibleBody() gives a format body, chunk() puts an id and a size
 * before it, riff() wraps the chunks and read() passes the bytes on through a QBuffer. One table
 * holds the accepted layouts with their expected values and the refused ones.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "TempFolder.h"
#include "platform/widgets/WavOutput.h"

namespace kw {
namespace {

using test::le16;
using test::le32;

// An odd body gets a padding byte that its size field does not count: "abc" has size 3 but takes 8
// + 4 = 12 bytes.
QByteArray chunk(const QByteArray& id, const QByteArray& body) {
    QByteArray bytes = id + le32(static_cast<quint32>(body.size())) + body;
    if (body.size() % 2) bytes += '\0';
    return bytes;
}

// 16 bytes. For 44100 Hz, 2 channels and 16 bits the byte rate is 176,400 and the frame size 4.
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits) {
    return le16(tag) + le16(channels) + le32(rate) + le32(rate * channels * bits / 8) +
           le16(static_cast<quint16>(channels * bits / 8)) + le16(bits);
}

// 40 bytes. The tag 0xFFFE says that the real format is in `subFormat`, and 22 is the number of
// bytes after that size field.
QByteArray extensibleBody(quint16 subFormat, quint16 channels, quint32 rate, quint16 bits) {
    return fmtBody(0xFFFE, channels, rate, bits) + le16(22) + le16(bits) + le32(3) +
           le16(subFormat) + QByteArray::fromHex("000000001000800000aa00389b71");
}

// The size counts "WAVE" and the chunks, not the 8 bytes before them.
QByteArray riff(const QByteArray& chunks) {
    return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks;
}

// Takes a copy, because QBuffer needs a byte array it may change.
std::optional<WavStreamFormat> read(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadWavStreamFormat(buffer);
}

struct FormatCase {
    const char* name;
    QByteArray file;
    bool accepted;
    int bits;
    bool isFloat;
    qint64 dataOffset;
    qint64 dataSize;
};

TEST(WavStreamFormat, PlayableLayoutsAreReadAndOthersRefused) {
    const QByteArray pcm16 = chunk("fmt ", fmtBody(1, 2, 44100, 16));
    // The data offset is 12 + 24 + 8 = 44 with a 16-byte format body, 56 after the padded LIST
    // chunk and 68 with the 40-byte body. The cut-short file promises 1000 bytes but holds 10, of
    // which two whole 4-byte frames, 8 bytes, count.
    const FormatCase cases[] = {
        {"16-bit stereo", riff(pcm16 + chunk("data", QByteArray(400, 'x'))), true, 16, false, 44,
         400},
        {"a list chunk of odd size first",
         riff(chunk("LIST", "abc") + pcm16 + chunk("data", QByteArray(8, 'x'))), true, 16, false,
         56, 8},
        {"24-bit extensible",
         riff(chunk("fmt ", extensibleBody(1, 2, 48000, 24)) + chunk("data", QByteArray(60, 'x'))),
         true, 24, false, 68, 60},
        {"32-bit float",
         riff(chunk("fmt ", fmtBody(3, 1, 8000, 32)) + chunk("data", QByteArray(16, 'x'))), true,
         32, true, 44, 16},
        {"data cut short by the file's end, to whole frames",
         riff(pcm16) + "data" + le32(1000) + QByteArray(10, 'x'), true, 16, false, 44, 8},
        {"8-bit", riff(chunk("fmt ", fmtBody(1, 1, 11025, 8)) + chunk("data", "ab")), true, 8,
         false, 44, 2},
        {"ADPCM", riff(chunk("fmt ", fmtBody(2, 2, 44100, 4)) + chunk("data", "abcd")), false, 0,
         false, 0, 0},
        {"64-bit float", riff(chunk("fmt ", fmtBody(3, 2, 44100, 64)) + chunk("data", "abcd")),
         false, 0, false, 0, 0},
        {"data before fmt", riff(chunk("data", "abcd") + pcm16), false, 0, false, 0, 0},
        {"no data", riff(pcm16), false, 0, false, 0, 0},
        {"not RIFF", QByteArray("RIFX") + QByteArray(40, '\0'), false, 0, false, 0, 0},
        {"no channels", riff(chunk("fmt ", fmtBody(1, 0, 44100, 16)) + chunk("data", "ab")), false,
         0, false, 0, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<WavStreamFormat> format = read(c.file);
        // Has to be fatal: the checks below read through `format`, which is empty for a refused
        // file.
        ASSERT_EQ(format.has_value(), c.accepted);
        if (!format) continue;
        EXPECT_EQ(format->bitsPerSample, c.bits);
        EXPECT_EQ(format->isFloat, c.isFloat);
        EXPECT_EQ(format->dataOffset, c.dataOffset);
        EXPECT_EQ(format->dataSize, c.dataSize);
    }
}

}  // namespace
}  // namespace kw
