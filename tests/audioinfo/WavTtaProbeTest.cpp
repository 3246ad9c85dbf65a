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

TEST_F(ProbeTable, Wav) {
    check(&ProbeWav,
          {
              // RIFF size 10 584 036: bitrate round(1411.2) = 1411, 84 672.288 kbit / 1411 = 60 s.
              {"stereo.wav",
               MakeWavHeader(2, 44100, 16, 10584036),
               10584044,
               {"stereo.wav", "10336", "0:01:00", "1411", "44100", "Stereo"}},
              {"mono.wav",
               MakeWav(1, 22050, 16, 44100),
               0,
               {"mono.wav", "43", "0:00:01", "353", "22050", "Mono"}},
              // Bits per sample are ignored: 24-bit audio reads 1.5 times too long.
              {"24bit.wav",
               MakeWav(2, 48000, 24, 288000),
               0,
               {"24bit.wav", "281", "0:00:02", "1536", "48000", "Stereo"}},
              {"six.wav",
               MakeWav(6, 44100, 16, 0),
               0,
               {"six.wav", "0", "0:00:00", "1411", "44100", "Stereo"}},
              // The RIFF size is unsigned: above 2^31 it still gives a positive duration.
              {"big.wav",
               MakeWavHeader(2, 44100, 16, 3000000000u),
               0,
               {"big.wav", "0", "4:43:29", "1411", "44100", "Stereo"}},
              // Sampling rate 0: bitrate 0 and the duration step fails.
              {"rate0.wav", MakeWav(2, 0, 16, 100), 0, {"rate0.wav", "0", "", "0", "", "Stereo"}},
              {"float.wav", MakeWav(2, 44100, 32, 100, 3), 0, {}},
              {"extensible.wav", MakeWav(2, 44100, 16, 100, 0xFFFE), 0, {}},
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
