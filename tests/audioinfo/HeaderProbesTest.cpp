#include <gtest/gtest.h>

#include "ProbeTable.h"
#include "TempFolder.h"
#include "audioinfo/Probes.h"

namespace kw {
namespace {

using test::le16;
using test::le32;
using test::MakeWavHeader;
using test::ProbeTable;

QByteArray be32(quint32 value) {
    QByteArray bytes = le32(value);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// First page header with one segment, then the Vorbis identification header.
QByteArray oggHeader(quint8 channels, quint32 sampleRate, quint32 nominal,
                     const char* codec = "\x01vorbis") {
    return QByteArray("OggS") + QByteArray(22, '\0') + char(1) + char(30) + QByteArray(codec, 7) +
           le32(0) + char(channels) + le32(sampleRate) + le32(0) + le32(nominal) + le32(0);
}

QByteArray mpcHeader(quint32 frames, quint8 byte10, char version = 0x07) {
    return QByteArray("MP+") + version + le32(frames) + le16(0) + char(byte10) +
           QByteArray(14, '\0');
}

// STREAMINFO after "fLaC" and the block header; 16 bits per sample.
QByteArray flacHeader(quint32 sampleRate, int channels, quint64 totalSamples) {
    QByteArray h =
        QByteArray("fLaC") + char(0x80) + char(0) + char(0) + char(34) + QByteArray(10, '\0');
    const quint32 bits = 15;
    h += char(sampleRate >> 12);
    h += char(sampleRate >> 4);
    h += char(((sampleRate & 0xF) << 4) | ((channels - 1) << 1) | (bits >> 4));
    h += char(((bits & 0xF) << 4) | (totalSamples >> 32));
    h += be32(static_cast<quint32>(totalSamples));
    return h + QByteArray(16, '\0');
}

// A container magic, filler up to `riffOffset`, and a WAV header there.
QByteArray embedded(const char* magic, int riffOffset, quint16 channels, quint32 sampleRate,
                    quint32 riffSize) {
    QByteArray bytes = QByteArray(magic, 4) + QByteArray(riffOffset - 4, 'x');
    return bytes + MakeWavHeader(channels, sampleRate, 16, riffSize);
}

// An Ogg page of `serial` with one segment of `body` and its checksum (CRC-32, polynomial
// 0x04C11DB7, computed bit by bit), or a wrong one.
QByteArray oggPage(qint64 granule, quint32 serial, const QByteArray& body, bool goodCrc = true) {
    QByteArray page = QByteArray("OggS") + char(0) + char(4) + le32(static_cast<quint32>(granule)) +
                      le32(static_cast<quint32>(static_cast<quint64>(granule) >> 32)) +
                      le32(serial) + le32(9) + le32(0) + char(1) + char(body.size()) + body;
    quint32 crc = 0;
    for (const char c : page) {
        crc ^= static_cast<quint32>(static_cast<unsigned char>(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return page.replace(22, 4, le32(goodCrc ? crc : crc ^ 1));
}

TEST_F(ProbeTable, Ogg) {
    check(&ProbeOgg,
          {
              {"example.ogg",
               oggHeader(2, 44100, 160000),
               5000000,
               {"example.ogg", "4883", "0:04:04", "~160", "44100", "2"}},
              {"half.ogg",
               oggHeader(6, 48000, 112500),
               0,
               {"half.ogg", "0", "0:00:00", "~112", "48000", "6"}},
              // All four bytes 255: 4 294 967 295 bit/s, read unsigned.
              {"max.ogg",
               oggHeader(1, 22050, 0xFFFFFFFFu),
               1024000,
               {"max.ogg", "1000", "0:00:00", "~4294967", "22050", "1"}},
              {"nominal0.ogg",
               oggHeader(2, 44100, 0),
               1024000,
               {"nominal0.ogg", "1000", "", "~0", "44100", "2"}},
              {"rate2g.ogg",
               oggHeader(2, 0x80000000u, 128000),
               1024000,
               {"rate2g.ogg", "1000", "", "", "", "2"}},
              // The packet type byte is not checked; 8000 / 128 = 62.5 rounds to the even 62.
              {"type5.ogg",
               oggHeader(2, 44100, 128000, "\x05vorbis"),
               1024000,
               {"type5.ogg", "1000", "0:01:02", "~128", "44100", "2"}},
              // The last page's granule position over the rate: 441 000 samples are 10 s,
              // found past 200 000 bytes of audio (the estimate says 0:00:12).
              {"granule.ogg",
               oggHeader(2, 44100, 128000) + QByteArray(200000, 'a') +
                   oggPage(441000, 0, QByteArray(100, 'z')),
               0,
               {"granule.ogg", "195", "0:00:10", "~128", "44100", "2"}},
              // A last page that ends no packet (granule -1), or is cut off, leaves the one
              // before it: 220 500 samples, 5 s.
              {"open-last.ogg",
               oggHeader(2, 44100, 128000) + QByteArray(200000, 'a') +
                   oggPage(220500, 0, QByteArray(100, 'z')) + oggPage(-1, 0, QByteArray(50, 'y')) +
                   oggPage(441000, 0, QByteArray(100, 'z')).left(60),
               0,
               {"open-last.ogg", "196", "0:00:05", "~128", "44100", "2"}},
              // Short of the file's end a page must match its checksum, and a page of another
              // stream never counts: the estimate stays.
              {"bad-crc.ogg",
               oggHeader(2, 44100, 128000) + QByteArray(200000, 'a') +
                   oggPage(441000, 0, QByteArray(100, 'z'), false) + "trailing",
               0,
               {"bad-crc.ogg", "196", "0:00:12", "~128", "44100", "2"}},
              {"good-crc.ogg",
               oggHeader(2, 44100, 128000) + QByteArray(200000, 'a') +
                   oggPage(441000, 0, QByteArray(100, 'z')) + "trailing",
               0,
               {"good-crc.ogg", "196", "0:00:10", "~128", "44100", "2"}},
              // A last page beyond the usual share of the end read is still found.
              {"long-page.ogg",
               oggHeader(2, 44100, 128000) + QByteArray(200000, 'a') +
                   oggPage(441000, 0, QByteArray(255, 'z')) + QByteArray(9000, 'n'),
               0,
               {"long-page.ogg", "204", "0:00:10", "~128", "44100", "2"}},
              {"other-stream.ogg",
               oggHeader(2, 44100, 128000) + QByteArray(200000, 'a') +
                   oggPage(441000, 1, QByteArray(100, 'z')),
               0,
               {"other-stream.ogg", "195", "0:00:12", "~128", "44100", "2"}},
              {"theora.ogg", oggHeader(2, 44100, 128000, "\x80theora"), 0, {}},
              {"short.ogg", oggHeader(2, 44100, 128000).left(51), 0, {}},
          });
}

// First page header with one segment, then OpusHead (version 1, mapping family 0).
QByteArray opusHeader(quint8 channels, quint16 preSkip, quint32 inputRate) {
    return QByteArray("OggS") + QByteArray(22, '\0') + char(1) + char(19) + "OpusHead" + char(1) +
           char(channels) + le16(preSkip) + le32(inputRate) + le16(0) + char(0);
}

TEST_F(ProbeTable, Opus) {
    // 195 KiB of audio pages: 200 000 bytes are 1600 kbit.
    const QByteArray audio(200000, 'a');
    check(&ProbeOpus, {
                          // 10 s after the 312 samples of pre-skip: 1600.6 kbit over 10 s.
                          {"ten.opus",
                           opusHeader(2, 312, 44100) + audio + oggPage(480312, 0, "z"),
                           0,
                           {"ten.opus", "195", "0:00:10", "~160", "48000", "2"}},
                          // 9.25 s once the pre-skip is taken off, 10 s with it.
                          {"preskip.opus",
                           opusHeader(1, 36000, 8000) + audio + oggPage(480000, 0, "z"),
                           0,
                           {"preskip.opus", "195", "0:00:09", "~173", "48000", "1"}},
                          {"six.opus",
                           opusHeader(6, 312, 48000) + audio + oggPage(-1, 0, "z"),
                           0,
                           {"six.opus", "195", "", "", "48000", "6"}},
                          // A last page before the end of the pre-skip plays for no time.
                          {"empty.opus",
                           opusHeader(2, 312, 48000) + oggPage(100, 0, "z"),
                           0,
                           {"empty.opus", "0", "0:00:00", "", "48000", "2"}},
                          {"vorbis.opus", oggHeader(2, 44100, 128000), 0, {}},
                          {"short.opus", opusHeader(2, 312, 48000).left(45), 0, {}},
                      });
    folder.writeFile("rate.opus", opusHeader(2, 312, 44100) + oggPage(48312, 0, "z"));
    EXPECT_EQ(ProbeOpus(folder.path(), "rate.opus")->inputSampleRateHz, 44100);
}

// A stream-version-8 number, 7 bits a byte, most significant first.
QByteArray varLen(quint64 value) {
    QByteArray bytes(1, char(value & 0x7F));
    while (value >>= 7) bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

// A stream-version-8 packet: its key, its size (counting key and size) and the payload.
QByteArray sv8Packet(const char* key, const QByteArray& payload) {
    qint64 size = 3 + payload.size();
    if (varLen(size).size() > 1) ++size;
    return QByteArray(key, 2) + varLen(size) + payload;
}

// "MPCK", `before`, then the stream header: CRC, version 8, sample count, beginning
// silence, rate code and bands, channels and frames per block.
QByteArray sv8(quint64 samples, int rateCode, quint64 silence = 0, const QByteArray& before = {}) {
    const QByteArray header = le32(0) + char(8) + varLen(samples) + varLen(silence) +
                              char((rateCode << 5) | 0x1B) + char(0x1B);
    return "MPCK" + before + sv8Packet("SH", header) + sv8Packet("SE", {});
}

TEST_F(ProbeTable, Mpc) {
    check(
        &ProbeMpc,
        {
            // 261.22 s; 3906 KiB x 8.192 / 261.224 s = 122.49.
            {"example.mpc",
             mpcHeader(10000, 0x00),
             4000000,
             {"example.mpc", "3906", "0:04:21", "~122", "44100", "n/a"}},
            {"37800.mpc",
             mpcHeader(10000, 0x12),
             4000000,
             {"37800.mpc", "3906", "0:05:05", "~105", "37800", "n/a"}},
            {"anyversion.mpc",
             mpcHeader(1000, 0x03, char(0xF8)),
             1024000,
             {"anyversion.mpc", "1000", "0:00:36", "~228", "32000", "n/a"}},
            {"frames0.mpc", mpcHeader(0, 0x01), 1024000, {"frames0.mpc", "1000", "", "", "", ""}},
            {"frames2g.mpc",
             mpcHeader(0x80000000u, 0x01),
             1024000,
             {"frames2g.mpc", "1000", "", "", "", ""}},
            // 11 520 000 samples at 44100 Hz are 261.22 s, as in the first example.
            {"sv8.mpc",
             sv8(11520000, 0),
             4000000,
             {"sv8.mpc", "3906", "0:04:21", "~122", "44100", "n/a"}},
            // 1000 samples of silence to skip leave 47 999 000: 999.98 s at 48 kHz.
            {"sv8-silence.mpc",
             sv8(48000000, 1, 1000, sv8Packet("XX", QByteArray(300, 'x'))),
             1024000,
             {"sv8-silence.mpc", "1000", "0:16:40", "~8", "48000", "n/a"}},
            {"sv8-37800.mpc",
             sv8(37800 * 60, 2),
             1024000,
             {"sv8-37800.mpc", "1000", "0:01:00", "~137", "37800", "n/a"}},
            {"sv8-empty.mpc", sv8(0, 0), 1024000, {"sv8-empty.mpc", "1000", "", "", "", ""}},
            {"sv8-rate5.mpc", sv8(44100, 5), 1024000, {"sv8-rate5.mpc", "1000", "", "", "", ""}},
            {"sv8-no-header.mpc", QByteArray("MPCK") + sv8Packet("AP", QByteArray(40, 'a')), 0, {}},
            {"sv8-zeros.mpc", QByteArray("MPCK") + QByteArray(40, '\0'), 0, {}},
            {"sv8-cut.mpc", sv8(44100, 0).left(12), 0, {}},
            {"short.mpc", mpcHeader(10000, 0).left(24), 0, {}},
        });
}

TEST_F(ProbeTable, Flac) {
    check(
        &ProbeFlac,
        {
            {"example.flac",
             flacHeader(44100, 2, 10584000),
             25000000,
             {"example.flac", "24414", "0:04:00", "833", "44100", "2"}},
            {"six.flac",
             flacHeader(96000, 6, 96000 * 10),
             1024000,
             {"six.flac", "1000", "0:00:10", "819", "96000", "6"}},
            // 300 MiB: 2 516 582 kbit over 60 s.
            {"big.flac",
             flacHeader(44100, 2, 2646000),
             300LL * 1024 * 1024,
             {"big.flac", "307200", "0:01:00", "41943", "44100", "2"}},
            // 5 000 000 000 samples need all 36 bits: 113 378.7 s.
            {"long.flac",
             flacHeader(44100, 2, 5000000000ULL),
             1024000,
             {"long.flac", "1000", "31:29:39", "0", "44100", "2"}},
            {"rate0.flac", flacHeader(0, 2, 1000), 1024000, {"rate0.flac", "1000", "", "", "", ""}},
            {"unknown-length.flac",
             flacHeader(44100, 2, 0),
             1024000,
             {"unknown-length.flac", "1000", "0:00:00", "", "", ""}},
            {"ogg-flac.flac", QByteArray("OggS") + flacHeader(44100, 2, 1000), 0, {}},
            {"short.flac", flacHeader(44100, 2, 1000).left(25), 0, {}},
        });
}

TEST_F(ProbeTable, TakApeWavpack) {
    const quint32 riff240s = 42336036;  // 338 688.288 kbit of stereo 44100 Hz: 240 s
    check(&ProbeTak, {
                         {"example.tak",
                          embedded("tBaK", 100, 2, 44100, riff240s),
                          15000000,
                          {"example.tak", "14648", "0:04:00", "500", "44100", "Stereo"}},
                         // The mono source bitrate 706 gives 479.7 s.
                         {"mono.tak",
                          embedded("tBaK", 100, 1, 44100, riff240s),
                          15000000,
                          {"mono.tak", "14648", "0:08:00", "250", "44100", "Mono"}},
                         {"last.tak",
                          embedded("tBaK", 2000, 2, 44100, riff240s),
                          15000000,
                          {"last.tak", "14648", "0:04:00", "500", "44100", "Stereo"}},
                         {"past.tak", embedded("tBaK", 2001, 2, 44100, riff240s), 15000000, {}},
                         {"rate0.tak",
                          embedded("tBaK", 40, 2, 0, riff240s),
                          1024000,
                          {"rate0.tak", "1000", "", "", "", "Stereo"}},
                         {"zero-seconds.tak",
                          embedded("tBaK", 40, 2, 44100, 36),
                          1024000,
                          {"zero-seconds.tak", "1000", "", "", "", "Stereo"}},
                         {"cut.tak", embedded("tBaK", 40, 2, 44100, riff240s).left(40 + 27), 0, {}},
                         {"magic.tak", embedded("TBaK", 40, 2, 44100, riff240s), 0, {}},
                     });
    check(&ProbeApe, {
                         {"last.ape",
                          embedded("MAC ", 1500, 2, 48000, riff240s),
                          15000000,
                          {"last.ape", "14648", "0:03:41", "543", "48000", "Stereo"}},
                         {"past.ape", embedded("MAC ", 1501, 2, 48000, riff240s), 15000000, {}},
                     });
    check(&ProbeWavpack, {
                             {"last.wv",
                              embedded("wvpk", 1000, 2, 44100, riff240s),
                              15000000,
                              {"last.wv", "14648", "0:04:00", "500", "44100", "Stereo"}},
                             {"past.wv", embedded("wvpk", 1001, 2, 44100, riff240s), 15000000, {}},
                             // Made from raw audio: no WAV header stored.
                             {"raw.wv", QByteArray("wvpk") + QByteArray(3000, '\0'), 0, {}},
                         });
}

// The sample width a cut through ffmpeg keeps: from the header of its own (TTA, APE) or the
// WAV header a TAK file keeps.
TEST_F(ProbeTable, LosslessSampleBitsComeFromTheHeader) {
    const auto le16 = [](quint16 v) {
        QByteArray bytes(2, '\0');
        bytes[0] = char(v & 0xFF);
        bytes[1] = char(v >> 8);
        return bytes;
    };
    const auto le32 = [&](quint32 v) { return le16(v & 0xFFFF) + le16(v >> 16); };
    const auto apeNew = [&](quint16 bits) {
        return "MAC " + le16(3990) + le16(0) + le32(52) + QByteArray(40, '\0') + le16(2000) +
               le16(0) + le32(73728) + le32(100) + le32(10) + le16(bits) + le16(2) + le32(44100);
    };
    const auto tak = [&](quint16 bits) {
        return "tBaK" + QByteArray(96, '\x11') + MakeWavHeader(2, 96000, bits, 36);
    };
    const struct {
        const char* name;
        QByteArray bytes;
        std::optional<int> bits;
    } cases[] = {
        {"a.tta", "TTA1" + le16(1) + le16(2) + le16(24) + le32(44100) + le32(1000), 24},
        {"b.tta", "TTA1" + le16(1) + le16(2) + le16(16) + le32(44100) + le32(1000), 16},
        {"new.ape", apeNew(24), 24},
        {"new16.ape", apeNew(16), 16},
        {"cut.ape", apeNew(24).left(60), std::nullopt},
        {"old24.ape", "MAC " + le16(3970) + le16(2000) + le16(8) + le16(2) + le32(44100), 24},
        {"old8.ape", "MAC " + le16(3970) + le16(2000) + le16(1) + le16(2) + le32(44100), 8},
        {"old16.ape", "MAC " + le16(3970) + le16(2000) + le16(0) + le16(2) + le32(44100), 16},
        {"a.tak", tak(24), 24},
        {"raw.tak", "tBaK" + QByteArray(3000, '\0'), std::nullopt},
        {"odd.tta", "TTA1" + le16(1) + le16(2) + le16(99) + le32(44100), std::nullopt},
        {"a.wv", "wvpk" + QByteArray(100, '\0'), std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = folder.writeFile(c.name, c.bytes);
        EXPECT_EQ(LosslessSampleBits(path), c.bits) << c.name;
    }
    EXPECT_EQ(LosslessSampleBits(folder.path() + "absent.ape"), std::nullopt);
}

TEST_F(ProbeTable, EveryProbeRefusesAMissingFile) {
    for (ProbeFunction probe :
         {&ProbeMpeg, &ProbeOgg, &ProbeMpc, &ProbeFlac, &ProbeTak, &ProbeApe, &ProbeWavpack}) {
        EXPECT_FALSE(probe(folder.path(), "absent").has_value());
    }
}

}  // namespace
}  // namespace kw
