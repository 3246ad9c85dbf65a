#include <gtest/gtest.h>

#include "ProbeTable.h"
#include "TempFolder.h"
#include "audioinfo/Probes.h"

namespace kw {
namespace {

using test::le16;
using test::le32;
using test::MakeWav;
using test::MakeWavHeader;

QByteArray ttaHeader(quint16 channels, quint32 sampleRate, quint32 samples, char version = '1') {
    return QByteArray("TTA") + version + le16(1) + le16(channels) + le16(16) + le32(sampleRate) +
           le32(samples) + le32(0);
}

using test::ProbeTable;

// A RIFF chunk, padded to an even length.
QByteArray chunk(const char* id, const QByteArray& body) {
    QByteArray bytes = QByteArray(id, 4) + le32(static_cast<quint32>(body.size())) + body;
    if (body.size() % 2) bytes += '\0';
    return bytes;
}

const QByteArray kPcmGuid("\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);
const QByteArray kFloatGuid("\x03\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 16);

// A "fmt " chunk body; the extensible tag gets its 22 extra bytes with `subFormat`.
QByteArray fmtBody(quint16 tag, quint16 channels, quint32 rate, quint16 bits,
                   const QByteArray& subFormat = kPcmGuid) {
    const quint16 block = static_cast<quint16>(channels * bits / 8);
    QByteArray body =
        le16(tag) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits);
    if (tag == 0xFFFE) body += le16(22) + le16(bits) + le32(0x3F) + subFormat;
    return body;
}

QByteArray riff(const QByteArray& chunks, qint64 extra = 0) {
    return "RIFF" + le32(static_cast<quint32>(4 + chunks.size() + extra)) + "WAVE" + chunks;
}

TEST_F(ProbeTable, Wav) {
    const QByteArray broadcastChunks = chunk("bext", QByteArray(602, 'b')) +
                                       chunk("JUNK", QByteArray(28, '\0')) +
                                       chunk("LIST", QByteArray(37, 'l'));
    QByteArray manyChunks;
    for (int i = 0; i < 300; ++i) manyChunks += chunk("junk", QByteArray());
    check(
        &ProbeWav,
        {
            // RIFF size 10 584 036: bitrate round(1411.2) = 1411; 10 584 000 data bytes at
            // 176 400 bytes/s are 60 s.
            {"stereo.wav",
             MakeWavHeader(2, 44100, 16, 10584036),
             10584044,
             {"stereo.wav", "10336", "0:01:00", "1411", "44100", "Stereo"}},
            {"mono.wav",
             MakeWav(1, 22050, 16, 44100),
             0,
             {"mono.wav", "43", "0:00:01", "353", "22050", "Mono"}},
            // The bitrate and the time follow the real sample size: 288 000 bytes of 24-bit
            // stereo at 48 kHz are 1 s at 2304 kbit/s (the 16-bit guess said 2 s, 1536).
            {"24bit.wav",
             MakeWav(2, 48000, 24, 288000),
             0,
             {"24bit.wav", "281", "0:00:01", "2304", "48000", "Stereo"}},
            // 8-bit mono: 5 s of 8000 bytes/s (the 16-bit guess said 3 s).
            {"8bit.wav",
             MakeWav(1, 8000, 8, 40000),
             0,
             {"8bit.wav", "39", "0:00:05", "64", "8000", "Mono"}},
            // Six channels say "Stereo" but count all six in the bitrate.
            {"six.wav",
             MakeWav(6, 44100, 16, 0),
             0,
             {"six.wav", "0", "0:00:00", "4234", "44100", "Stereo"}},
            // The sizes are unsigned: 2 999 999 964 data bytes are 17 006.8 s (the RIFF
            // rule's rounded 1411 kbit/s made it 4:43:29).
            {"big.wav",
             MakeWavHeader(2, 44100, 16, 3000000000u),
             3000000008LL,
             {"big.wav", "2929688", "4:43:27", "1411", "44100", "Stereo"}},
            // Sampling rate 0: bitrate 0 and the duration step fails.
            {"rate0.wav", MakeWav(2, 0, 16, 100), 0, {"rate0.wav", "0", "", "0", "", "Stereo"}},
            // Broadcast headers put other chunks first; an odd-sized one is padded.
            {"broadcast.wav",
             riff(broadcastChunks + chunk("fmt ", fmtBody(1, 2, 48000, 24)) +
                  chunk("data", QByteArray(576000, '\0'))),
             0,
             {"broadcast.wav", "563", "0:00:02", "2304", "48000", "Stereo"}},
            // A LIST chunk larger than the first read, and "data" before "fmt ".
            {"data-first.wav",
             riff(chunk("LIST", QByteArray(9000, 'l')) + chunk("data", QByteArray(96000, '\0')) +
                  chunk("fmt ", fmtBody(1, 1, 48000, 16))),
             0,
             {"data-first.wav", "103", "0:00:01", "768", "48000", "Mono"}},
            {"extensible.wav",
             riff(chunk("fmt ", fmtBody(0xFFFE, 6, 96000, 24)) +
                  chunk("data", QByteArray(1728000, '\0'))),
             0,
             {"extensible.wav", "1688", "0:00:01", "13824", "96000", "Stereo"}},
            // No "data" chunk: the RIFF size over the bitrate, 1 411.2 kbit / 1411 kbit/s.
            {"no-data.wav",
             riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)), 176400),
             0,
             {"no-data.wav", "0", "0:00:01", "1411", "44100", "Stereo"}},
            // A size left open by a stream writer, and a file cut off: the bytes held count.
            {"streamed.wav",
             riff(chunk("fmt ", fmtBody(1, 2, 44100, 16))) + "data" + le32(0xFFFFFFFFu) +
                 QByteArray(352800, '\0'),
             0,
             {"streamed.wav", "345", "0:00:02", "1411", "44100", "Stereo"}},
            {"cut.wav",
             MakeWavHeader(2, 44100, 16, 36 + 176400 * 10).left(44) + QByteArray(352800, '\0'),
             0,
             {"cut.wav", "345", "0:00:02", "1411", "44100", "Stereo"}},
            // Block align 0 and counts no file has: the block size comes from channels times
            // bits (past 32-bit integers here).
            {"huge-format.wav",
             riff(chunk("fmt ", le16(1) + le16(65281) + le32(1) + le32(0) + le16(0) + le16(65535)) +
                  chunk("data", QByteArray(8, '\0'))),
             0,
             {"huge-format.wav", "0", "0:00:00", "4278190", "1", "Stereo"}},
            {"float.wav", MakeWav(2, 44100, 32, 100, 3), 0, {}},
            {"extensible-float.wav",
             riff(chunk("fmt ", fmtBody(0xFFFE, 2, 44100, 32, kFloatGuid)) +
                  chunk("data", QByteArray(8, '\0'))),
             0,
             {}},
            // The extensible tag without its sub-format says nothing about the samples.
            {"extensible-short.wav", MakeWav(2, 44100, 16, 100, 0xFFFE), 0, {}},
            // Chunks that run past the end of the file, or too many of them, end the walk.
            {"past-end.wav",
             riff("LIST" + le32(1000000) + chunk("fmt ", fmtBody(1, 2, 44100, 16))),
             0,
             {}},
            {"many-chunks.wav", riff(manyChunks + chunk("fmt ", fmtBody(1, 2, 44100, 16))), 0, {}},
            {"short.wav", QByteArray("RIFF\x24\0\0\0WAVE", 12), 0, {}},
            {"notriff.wav", QByteArray(44, 'x'), 0, {}},
        });
}

TEST_F(ProbeTable, Tta) {
    check(&ProbeTta,
          {
              // 60 s at 44100 Hz; 300 MiB made sparse: 2 621 440 kbit / 60 s.
              {"big.tta",
               ttaHeader(2, 44100, 2646000),
               300LL * 1024 * 1024,
               {"big.tta", "307200", "0:01:00", "41943", "44100", "Stereo"}},
              {"mono.tta",
               ttaHeader(1, 8000, 80000) + QByteArray(10000 - 22, '\0'),
               0,
               {"mono.tta", "10", "0:00:10", "8", "8000", "Mono"}},
              // Sampling rate 0 stops at the duration: only the size is set.
              {"rate0.tta", ttaHeader(2, 0, 1000), 0, {"rate0.tta", "0", "", "", "", ""}},
              // Under half a second: duration 0:00:00 and sampling set, the bitrate fails.
              {"short.tta",
               ttaHeader(2, 44100, 20000),
               0,
               {"short.tta", "0", "0:00:00", "", "44100", ""}},
              {"v2.tta", ttaHeader(2, 44100, 44100, '2'), 0, {}},
              {"tiny.tta", QByteArray("TTA1\1\0", 6), 0, {}},
          });
}

TEST_F(ProbeTable, MissingFileIsNotListed) {
    EXPECT_FALSE(ProbeWav(folder.path(), "absent.wav").has_value());
    EXPECT_FALSE(ProbeTta(folder.path(), "absent.tta").has_value());
}

}  // namespace
}  // namespace kw
