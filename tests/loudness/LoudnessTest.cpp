#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <latch>
#include <thread>
#include <vector>

#include "SignalWav.h"
#include "TempFolder.h"
#include "loudness/Loudness.h"
#include "loudness/ReplayGain.h"

namespace kw::test {
namespace {

TrackLoudness Measure(const TempFolder& folder, const QString& name, const QByteArray& wav,
                      PeakKind peak = PeakKind::Sample) {
    const LoudnessResult result = MeasureWavLoudness(folder.writeFile(name, wav), peak);
    EXPECT_TRUE(result.track) << result.error.toStdString();
    return result.track.value_or(TrackLoudness{});
}

// The 1 kHz sines of EBU Tech 3341 in every sample form a WAV carries.
TEST(Loudness, SinesOfTech3341MeasureTheirLevel) {
    const struct {
        double dbfs;
        int bits;
        bool isFloat;
        bool streamed;
    } cases[] = {{-23, 16, false, false},
                 {-33, 16, false, false},
                 {-23, 24, false, false},
                 {-33, 32, true, false},
                 {-23, 16, false, true}};
    TempFolder folder;
    for (const auto& c : cases) {
        const TrackLoudness track = Measure(
            folder, "sine.wav", WavOf(Stereo(c.dbfs, 1000, 20), c.bits, c.isFloat, c.streamed));
        ASSERT_TRUE(track.loudness) << c.dbfs << " " << c.bits;
        EXPECT_NEAR(*track.loudness, c.dbfs, 0.1) << c.bits << (c.streamed ? " streamed" : "");
        EXPECT_NEAR(ReplayGainOf(*track.loudness), -18 - c.dbfs, 0.1);
        EXPECT_NEAR(track.peak, std::pow(10.0, c.dbfs / 20), 0.001);
    }
}

// WAV order L R C LFE Ls Rs: the surrounds weigh +1.5 dB, the LFE not at all. The expected
// value is the stereo −23 dBFS reference scaled by the channels' weighted power.
TEST(Loudness, FivePointOneLeavesOutTheLfeAndWeighsTheSurrounds) {
    TempFolder folder;
    const TrackLoudness track =
        Measure(folder, "51.wav", WavOf(Sines({-28, -28, -28, -10, -30, -30}, 1000, 20), 24));
    const auto power = [](double dbfs) { return std::pow(10.0, dbfs / 10); };
    const double expected =
        -23 + 10 * std::log10((3 * power(-28) + 2 * 1.41 * power(-30)) / (2 * power(-23)));
    ASSERT_TRUE(track.loudness);
    EXPECT_NEAR(*track.loudness, expected, 0.1);
}

// A sine at a quarter of the rate, 45° off its samples: every sample is at 0.707 of its crest.
TEST(Loudness, TruePeakFindsThePeakBetweenTheSamples) {
    TempFolder folder;
    const QByteArray wav =
        WavOf(Sines({-0.5, -0.5}, 12000, 5, 48000, std::numbers::pi / 4), 32, true);
    const TrackLoudness sample = Measure(folder, "isp.wav", wav, PeakKind::Sample);
    const TrackLoudness truePeak = Measure(folder, "isp.wav", wav, PeakKind::True);
    const double crest = std::pow(10.0, -0.5 / 20);
    EXPECT_NEAR(sample.peak, crest * std::sqrt(0.5), 0.001);
    EXPECT_NEAR(truePeak.peak, crest, 0.03);
    EXPECT_GT(truePeak.peak, sample.peak * 1.3);
}

TEST(Loudness, SilenceHasNoLoudnessAndNoGainField) {
    TempFolder folder;
    const TrackLoudness track = Measure(folder, "quiet.wav", WavOf(Sines({{}, {}}, 1000, 3)));
    EXPECT_FALSE(track.loudness);
    EXPECT_EQ(track.peak, 0);
    EXPECT_TRUE(
        GainFields(GainTagStyle::ReplayGain, {track.loudness, track.peak, {}, {}}).isEmpty());
    EXPECT_FALSE(AlbumLoudness({track}));
}

TEST(Loudness, WhatIsNoPcmWavIsRefusedWithAReason) {
    TempFolder folder;
    QByteArray adpcm = WavOf(Stereo(-20, 1000, 1));
    adpcm[20] = 2;  // format tag: MS ADPCM
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {{"adpcm.wav", adpcm},
                 {"text.wav", "RIFF this is no wave at all"},
                 {"cut.wav", WavOf(Stereo(-20, 1000, 1)).left(40)}};
    for (const auto& c : cases) {
        const LoudnessResult result =
            MeasureWavLoudness(folder.writeFile(c.name, c.bytes), PeakKind::Sample);
        EXPECT_FALSE(result.track) << c.name;
        EXPECT_FALSE(result.error.isEmpty()) << c.name;
    }
    EXPECT_FALSE(MeasureWavLoudness(folder.filePath("missing.wav"), PeakKind::Sample).track);
}

// ffmpeg's ebur128 filter's summary: "I: -21.1 LUFS".
std::optional<double> FfmpegIntegrated(const QString& path) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-hide_banner", "-nostats", "-i", path, "-af", "ebur128", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(120000)) return std::nullopt;
    const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
    const auto summary = log.lastIndexOf("Summary:");
    const auto match = QRegularExpression(R"(I:\s+(-?[0-9.]+) LUFS)").match(log, summary);
    if (summary < 0 || !match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble();
}

// A long loud track and a short quiet one: the album is their concatenation, where the loud
// one weighs by its length, far from the mean of the two gains.
TEST(Loudness, AnAlbumMeasuresAsTheConcatenationOfItsTracks) {
    TempFolder folder;
    const Signal loud = Stereo(-20, 1000, 30);
    const Signal quiet = Sines({-30, -31}, 440, 10);
    const TrackLoudness a = Measure(folder, "a.wav", WavOf(loud));
    const TrackLoudness b = Measure(folder, "b.wav", WavOf(quiet));
    const std::optional<double> album = AlbumLoudness({a, b});
    ASSERT_TRUE(album && a.loudness && b.loudness);
    EXPECT_GT(std::abs(*album - (*a.loudness + *b.loudness) / 2), 2.0);
    // The album's fields sit beside the track's; the album peak is the larger track peak.
    const auto fields =
        GainFields(GainTagStyle::ReplayGain, {b.loudness, b.peak, album, std::max(a.peak, b.peak)});
    EXPECT_EQ(fields.value("REPLAYGAIN_ALBUM_GAIN"), QStringList{GainText(-18 - *album)});
    EXPECT_EQ(fields.value("REPLAYGAIN_ALBUM_PEAK"), QStringList{PeakText(a.peak)});
    // ffmpeg measures the concatenation on its own (there is none under Wine).
    if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "no ffmpeg here";
    const std::optional<double> joined =
        FfmpegIntegrated(folder.writeFile("ab.wav", WavOf(Joined(loud, quiet))));
    ASSERT_TRUE(joined);
    EXPECT_NEAR(*album, *joined, 0.1);
}

// Measure steps of several jobs run at once, and libebur128 1.2 writes tables shared by all
// its states at every start of a measurement: measurements on many threads, each starting
// while others run, must each get what one alone gets (under the thread sanitizer a meeting
// in the library shows as a race).
TEST(Loudness, MeasurementsOnManyThreadsAtOnceEachGetTheirOwnLevel) {
    TempFolder folder;
    constexpr int kThreads = 8;
    std::vector<QString> paths;
    for (int t = 0; t < kThreads; ++t)
        paths.push_back(folder.writeFile(QStringLiteral("%1.wav").arg(t),
                                         WavOf(Stereo(-20 - t, 1000, 2 + t % 3))));
    std::latch start(kThreads);
    std::vector<LoudnessResult> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            // Starts and ends of measurements overlap the others' sample blocks.
            for (int round = 0; round < 3; ++round)
                results[t] = MeasureWavLoudness(paths[t], PeakKind::Sample);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(results[t].track && results[t].track->loudness) << t;
        EXPECT_NEAR(*results[t].track->loudness, -20 - t, 0.1) << t;
    }
    QList<TrackLoudness> tracks;
    for (const LoudnessResult& result : results) tracks << *result.track;
    EXPECT_TRUE(AlbumLoudness(tracks));
}

TEST(ReplayGain, TextsOfGainsAndPeaks) {
    const struct {
        double gain;
        const char* text;
    } gains[] = {
        {-6.4849, "-6.48 dB"}, {5.0, "5.00 dB"}, {-0.004, "0.00 dB"}, {12.345, "12.35 dB"}};
    for (const auto& g : gains) EXPECT_EQ(GainText(g.gain), g.text) << g.gain;
    EXPECT_EQ(PeakText(0.98883149), "0.988831");
    EXPECT_EQ(PeakText(1.2), "1.200000");
}

TEST(ReplayGain, OldLoudnessFieldsGiveWayToTheNewOnes) {
    const GainValues values{-11.52, 0.5, -10.0, 0.9};
    const struct {
        GainTagStyle style;
        QMap<QString, QStringList> expected;
    } cases[] = {
        {GainTagStyle::ReplayGain,
         {{"TITLE", {"x"}},
          {"REPLAYGAIN_TRACK_GAIN", {"-6.48 dB"}},
          {"REPLAYGAIN_TRACK_PEAK", {"0.500000"}},
          {"REPLAYGAIN_ALBUM_GAIN", {"-8.00 dB"}},
          {"REPLAYGAIN_ALBUM_PEAK", {"0.900000"}}}},
        // Q7.8 to −23 LUFS: (−23 + 11.52) × 256 = −2938.88, and no REPLAYGAIN_* at all.
        {GainTagStyle::R128,
         {{"TITLE", {"x"}}, {"R128_TRACK_GAIN", {"-2939"}}, {"R128_ALBUM_GAIN", {"-3328"}}}},
    };
    for (const auto& c : cases) {
        QMap<QString, QStringList> fields{{"TITLE", {"x"}},
                                          {"REPLAYGAIN_TRACK_GAIN", {"+1.00 dB"}},
                                          {"REPLAYGAIN_REFERENCE_LOUDNESS", {"89.0 dB"}},
                                          {"R128_TRACK_GAIN", {"12"}}};
        ReplaceGainFields(fields, c.style, values);
        EXPECT_EQ(fields, c.expected);
    }
    EXPECT_EQ(R128GainOf(200), -32768);
    EXPECT_EQ(R128GainOf(-200), 32767);
}

}  // namespace
}  // namespace kw::test
