#include <gtest/gtest.h>

#include <cmath>

#include "ProbeTable.h"
#include "TempFolder.h"
#include "audioinfo/Probes.h"

namespace kw {
namespace {

using test::ProbeTable;

// Version bits of byte 1.
enum Version { V25 = 0, V2 = 2, V1 = 3 };
enum Mode { Stereo = 0, Joint = 1, Dual = 2, Mono = 3 };

struct Frame {
    int version = V1;
    int bitrateIndex = 9;  // 128 kbit/s in the MPEG-1 table
    int sampleIndex = 0;   // 44100 Hz for MPEG-1
    int mode = Joint;
    int padding = 0;
    int layer = 1;    // Layer III
    int length = -1;  // -1: the standard length for the header's bitrate and rate
};

// Only for sampling indexes 0 to 2.
int standardLength(const Frame& f) {
    static const int mpeg1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                  112, 128, 160, 192, 224, 256, 320, 1};
    static const int mpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 1};
    static const int rates[3] = {44100, 48000, 32000};
    const int divisor = f.version == V1 ? 1 : f.version == V2 ? 2 : 4;
    const int kbps = (f.version == V1 ? mpeg1 : mpeg2)[f.bitrateIndex];
    const int factor = f.version == V1 ? 144000 : 72000;
    return static_cast<int>(std::floor(factor * kbps / (rates[f.sampleIndex] / double(divisor)))) +
           f.padding;
}

// A frame header and zero bytes up to the frame's length (zeros never look like a header).
QByteArray frame(const Frame& f) {
    QByteArray bytes(std::max(4, f.length >= 0 ? f.length : standardLength(f)), '\0');
    bytes[0] = char(0xFF);
    bytes[1] = char(0xE0 | (f.version << 3) | (f.layer << 1) | 1);
    bytes[2] = char((f.bitrateIndex << 4) | (f.sampleIndex << 2) | (f.padding << 1));
    bytes[3] = char(f.mode << 6);
    return bytes;
}

QByteArray frames(const Frame& f, int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i) bytes += frame(f);
    return bytes;
}

Frame at(int bitrateIndex) {
    Frame f;
    f.bitrateIndex = bitrateIndex;
    return f;
}

// 1 024 000 bytes are 1000 KiB, so the duration is round(8192 / average kbit/s).
constexpr qint64 k1000Kb = 1024000;

TEST_F(ProbeTable, MpegBitrateAndStopRules) {
    Frame f160 = at(10), f320 = at(14);
    // At 32000 Hz an index-15 frame with padding advances round(1 + 4.5 - 1) = 4 (half to
    // even), onto the next header; rounding the half up would step past it.
    Frame halfAdvance = at(15), next32k = at(9);
    halfAdvance.sampleIndex = next32k.sampleIndex = 2;
    halfAdvance.padding = 1;
    halfAdvance.length = 4;
    check(&ProbeMpeg,
          {
              // 200 equal frames end the scan: 4 000 000 bytes at 128 kbit/s are 3906 KiB, 250 s.
              {"cbr.mp3",
               frames(Frame{}, 200) + frames(f320, 50),
               4000000,
               {"cbr.mp3", "3906", "0:04:10", "128", "44100", "Joint Stereo"}},
              {"short-cbr.mp3",
               frames(Frame{}, 50),
               k1000Kb,
               {"short-cbr.mp3", "1000", "0:01:04", "128", "44100", "Joint Stereo"}},
              // (5 x 128 + 5 x 160) / 10 = 144.
              {"vbr.mp3",
               frames(Frame{}, 5) + frames(f160, 5),
               k1000Kb,
               {"vbr.mp3", "1000", "0:00:57", "~144", "44100", "Joint Stereo"}},
              // 251 frames share the first bitrate but the second differs: no early stop, so
              // the 100 frames at 320 count: (251 x 128 + 160 + 100 x 320) / 352 = 182.6.
              {"late-equal.mp3",
               frame(Frame{}) + frame(f160) + frames(Frame{}, 250) + frames(f320, 100),
               k1000Kb,
               {"late-equal.mp3", "1000", "0:00:45", "~183", "44100", "Joint Stereo"}},
              // Index 15 counts as 1 kbit/s: (1 + 128) / 2 = 64.5 rounds to the even 64.
              {"index15.mp3",
               frame(at(15)) + frame(Frame{}),
               k1000Kb,
               {"index15.mp3", "1000", "0:02:08", "~64", "44100", "Joint Stereo"}},
              {"half-advance.mp3",
               frame(halfAdvance) + frame(next32k),
               k1000Kb,
               {"half-advance.mp3", "1000", "0:02:08", "~64", "32000", "Joint Stereo"}},
              {"index15-only.mp3",
               frame(at(15)),
               k1000Kb,
               {"index15-only.mp3", "1000", "2:16:32", "1", "44100", "Joint Stereo"}},
          });
}

TEST_F(ProbeTable, MpegStopsAfter19001Frames) {
    // Frame 1 at 160, then 19 000 at 128: frames past the 19 001st (at 320) are never read.
    const QByteArray bytes = frame(at(10)) + frames(Frame{}, 19000) + frames(at(14), 499);
    check(
        &ProbeMpeg,
        {{"long.mp3", bytes, 0, {"long.mp3", "8247", "0:08:48", "~128", "44100", "Joint Stereo"}}});
}

TEST_F(ProbeTable, MpegVersionsAndFormatOfTheFirstTenFrames) {
    Frame mpeg2;
    mpeg2.version = V2;
    mpeg2.bitrateIndex = 8;  // 64 kbit/s in the second table
    mpeg2.mode = Mono;
    Frame mpeg25;
    mpeg25.version = V25;
    mpeg25.bitrateIndex = 4;  // 32 kbit/s
    mpeg25.sampleIndex = 1;   // 48000 / 4
    mpeg25.mode = Stereo;
    Frame keep = mpeg2;
    keep.sampleIndex = 3;  // index 11 keeps the rate from before, which is then halved again
    keep.length = 208;
    Frame dual32 = at(9), mono48 = at(9);
    dual32.sampleIndex = 2;
    dual32.mode = Dual;
    mono48.sampleIndex = 1;
    mono48.mode = Mono;
    Frame mpeg1keep = at(9);
    mpeg1keep.sampleIndex = 3;
    mpeg1keep.length = 417;
    check(&ProbeMpeg, {
                          {"mpeg2.mp3",
                           frames(mpeg2, 10),
                           k1000Kb,
                           {"mpeg2.mp3", "1000", "0:02:08", "64", "22050", "Mono "}},
                          {"mpeg25.mp3",
                           frames(mpeg25, 10),
                           k1000Kb,
                           {"mpeg25.mp3", "1000", "0:04:16", "32", "12000", "Stereo"}},
                          {"mpeg2-keep.mp3",
                           frame(mpeg2) + frame(keep),
                           k1000Kb,
                           {"mpeg2-keep.mp3", "1000", "0:02:08", "64", "11025", "Mono "}},
                          {"mpeg1-keep.mp3",
                           frame(Frame{}) + frame(mpeg1keep),
                           k1000Kb,
                           {"mpeg1-keep.mp3", "1000", "0:01:04", "128", "44100", "Joint Stereo"}},
                          // Rate and channel mode as the tenth frame left them.
                          {"ten.mp3",
                           frames(Frame{}, 9) + frame(dual32) + frames(mono48, 20),
                           k1000Kb,
                           {"ten.mp3", "1000", "0:01:04", "128", "32000", "Dual"}},
                      });
}

TEST_F(ProbeTable, MpegFirstFrameSearchAndRefusals) {
    Frame layer2;
    layer2.layer = 2;
    Frame reserved;
    reserved.version = 1;
    Frame index11 = at(9);
    index11.sampleIndex = 3;
    index11.length = 417;
    Frame free = at(0);
    free.length = 100;
    check(&ProbeMpeg, {
                          {"at10240.mp3",
                           QByteArray(10240, '\0') + frames(Frame{}, 3),
                           0,
                           {"at10240.mp3", "11", "0:00:01", "128", "44100", "Joint Stereo"}},
                          {"at10241.mp3", QByteArray(10241, '\0') + frames(Frame{}, 3), 0, {}},
                          {"tagdata.mp3", QByteArray(20000, 'T') + frames(Frame{}, 3), 0, {}},
                          {"layer2.mp3", frames(layer2, 3), 0, {}},
                          {"reserved.mp3", frames(reserved, 3), 0, {}},
                          // The first frame's sampling index 11 leaves the rate 0: no frame length.
                          {"index11.mp3", frame(index11) + frames(Frame{}, 3), 0, {}},
                          {"wav.mp3", test::MakeWav(2, 44100, 16, 4000), 0, {}},
                          {"cut.mp3", QByteArray("\xFF\xFB\x90", 3), 0, {}},
                          {"empty.mp3", QByteArray(), 0, {}},
                          // Free-format frames count as 0 kbit/s; the scan moves past them.
                          {"free-only.mp3", frames(free, 50), k1000Kb, {}},
                          {"free-first.mp3",
                           frame(free) + frame(Frame{}),
                           k1000Kb,
                           {"free-first.mp3", "1000", "0:02:08", "~64", "44100", "Joint Stereo"}},
                      });
}

// An ID3v2 header with the syncsafe size of `body`, the body, and a footer when flagged.
QByteArray id3v2(const QByteArray& body, char major = 3, char flags = 0) {
    QByteArray tag = QByteArray("ID3") + major + char(0) + flags;
    for (int shift = 21; shift >= 0; shift -= 7) tag += char((body.size() >> shift) & 0x7F);
    tag += body;
    if (flags & 0x10) tag += QByteArray("3DI") + major + char(0) + flags + tag.mid(6, 4);
    return tag;
}

// An APEv2 tag with a header, `itemBytes` of items and the footer.
QByteArray apeTag(int itemBytes) {
    const auto part = [itemBytes](quint32 flags) {
        return QByteArray("APETAGEX") + test::le32(2000) + test::le32(itemBytes + 32) +
               test::le32(1) + test::le32(flags) + QByteArray(8, '\0');
    };
    return part(0xA0000000u) + QByteArray(itemBytes, 'i') + part(0x80000000u);
}

// Leading ID3v2 tags are skipped before the scan, and the first-frame limit counts from
// their end; tag bytes at either end are not timed as audio. The 1000 KiB of audio last
// round(8192 / 128) = 64 s in every listed case.
TEST_F(ProbeTable, MpegTagsAreSkippedAndNotTimed) {
    const QByteArray audio = frames(Frame{}, 50).leftJustified(k1000Kb, '\0');
    // A picture full of false 320 kbit/s headers: scanned, it would change the average.
    const QByteArray cover = id3v2(frames(at(14), 30));
    const QByteArray trailing = apeTag(65536) + "TAG" + QByteArray(125, 't');
    check(&ProbeMpeg,
          {
              {"cover.mp3",
               cover + audio,
               0,
               {"cover.mp3", QString::number(qRound((cover.size() + k1000Kb) / 1024.0)), "0:01:04",
                "128", "44100", "Joint Stereo"}},
              {"footer.mp3",
               id3v2(QByteArray(1000, 'p'), 4, 0x10) + audio,
               0,
               {"footer.mp3", "1001", "0:01:04", "128", "44100", "Joint Stereo"}},
              {"two-tags.mp3",
               id3v2(QByteArray(500, 'p')) + id3v2(QByteArray(500, 'q'), 4) + audio,
               0,
               {"two-tags.mp3", "1001", "0:01:04", "128", "44100", "Joint Stereo"}},
              // 65 536 bytes of APEv2 items would add 4 s if they were timed.
              {"trailing.mp3",
               audio + trailing,
               0,
               {"trailing.mp3", "1064", "0:01:04", "128", "44100", "Joint Stereo"}},
              {"late-after-tag.mp3",
               id3v2(QByteArray(20000, 'p')) + QByteArray(10240, '\0') + frames(Frame{}, 3),
               0,
               {"late-after-tag.mp3", "31", "0:00:01", "128", "44100", "Joint Stereo"}},
              {"too-late-after-tag.mp3",
               id3v2(QByteArray(20000, 'p')) + QByteArray(10241, '\0') + frames(Frame{}, 3),
               0,
               {}},
              // A size byte with its top bit set is no ID3v2 size: the scan starts at 0 and
              // the header's bytes count as audio, as in an untagged file.
              {"false-tag.mp3",
               QByteArray("ID3\x03\x00\x00\x00\x80\x00\x00", 10) + audio.left(k1000Kb - 10),
               0,
               {"false-tag.mp3", "1000", "0:01:04", "128", "44100", "Joint Stereo"}},
              // A tag that claims more than the file holds is taken for a false one.
              {"huge-tag.mp3",
               id3v2(QByteArray(100, 'p')).left(6) + QByteArray("\x7F\x7F\x7F\x7F", 4) + audio,
               0,
               {"huge-tag.mp3", "1000", "0:01:04", "128", "44100", "Joint Stereo"}},
          });
}

// A free-format header with its padding bit set gives a frame advance of 0, without it -1.
// Back-to-back headers of that kind must neither hang the scan nor count one frame twice.
TEST_F(ProbeTable, MpegZeroOrNegativeAdvanceMovesOn) {
    Frame free = at(0), freePadded = at(0);
    free.length = 4;
    freePadded.padding = 1;
    freePadded.length = 4;
    QByteArray mixed = frames(freePadded, 3) + frames(free, 3) + frame(Frame{});
    // 6 free frames and one at 128: 128 / 7 = 18.3.
    check(&ProbeMpeg, {
                          {"mixed.mp3",
                           mixed,
                           k1000Kb,
                           {"mixed.mp3", "1000", "0:07:35", "~18", "44100", "Joint Stereo"}},
                          {"many-free.mp3", frames(free, 60000), 0, {}},
                      });
}

}  // namespace
}  // namespace kw
