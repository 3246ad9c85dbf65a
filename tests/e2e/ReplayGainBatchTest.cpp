/*
 * End-to-end tests that run batches of real encoders over generated sine-wave WAVs and check the
 * loudness gains written to the results. Expected gains come from ffmpeg's own meter, and the
 * written fields are read back through TagLib and, for most encode targets, ffprobe as well, so
 * the program is not judged by its own readers. A test writes its sources, measures them, runs a
 * batch through the fixture's runner, then compares job states, the note line and the fields on
 * disk. Measurements have to be taken before the batch, because a batch can replace the files it
 * works on. The cases cover encoding, decoding, loudness switched off, a broken album member and
 * tagging files in place.
 */
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include "ConversionE2E.h"
#include "SignalWav.h"
#include "loudness/ReplayGain.h"
#include "tags/TagCopy.h"

namespace kw::test {
namespace {

// ffmpeg's ebur128 filter's integrated loudness of a file, measured without the program.
std::optional<double> FfmpegLoudness(const QString& path) {
    // The ebur128 filter logs to stderr. A missing ffmpeg, a timeout or a log without a result
    // gives nullopt, which the caller has to check before using the value.
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-hide_banner", "-nostats", "-i", path, "-af", "ebur128", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(120000)) return std::nullopt;
    const QString log = QString::fromUtf8(ffmpeg.readAllStandardError());
    // The filter also prints running "I:" values while it works, so the search starts at the last
    // "Summary:", where the final figure stands. Starting from the top would pick up an early
    // partial value.
    const auto match =
        QRegularExpression(R"(I:\s+(-?[0-9.]+) LUFS)").match(log, log.lastIndexOf("Summary:"));
    if (!match.hasMatch()) return std::nullopt;
    return match.captured(1).toDouble();
}

// The fields TagLib finds, names upper case, first values.
QMap<QString, QString> TagLibFields(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // The false skips reading the audio properties, as the tags are all that is needed. A file
    // TagLib cannot open gives an empty map, so later lookups yield empty strings.
    TagLib::FileRef ref(name.constData(), false);
    QMap<QString, QString> fields;
    if (ref.isNull()) return fields;
    for (const auto& [key, values] : ref.file()->properties())
        fields.insert(QString::fromUtf8(key.toCString(true)).toUpper(),
                      QString::fromUtf8(values.front().toCString(true)));
    return fields;
}

// The fields ffprobe finds in the container and the audio stream, names upper case.
QMap<QString, QString> FfprobeFields(const QString& path) {
    QProcess probe;
    probe.start("ffprobe",
                {"-v", "error", "-show_entries", "format_tags:stream_tags", "-of", "json", path});
    probe.waitForFinished(60000);
    const QJsonObject top = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    QMap<QString, QString> fields;
    const auto add = [&](const QJsonObject& tags) {
        for (auto it = tags.begin(); it != tags.end(); ++it)
            fields.insert(it.key().toUpper(), it.value().toString());
    };
    // Ogg formats keep their tags on the stream and most others on the container, so both are
    // merged. Streams are added last, so a stream's value replaces a container's value of the same
    // name.
    add(top["format"].toObject()["tags"].toObject());
    for (const auto& stream : top["streams"].toArray()) add(stream.toObject()["tags"].toObject());
    return fields;
}

// Takes the number before the first space: "+9.99 dB" gives 9.99. A missing field arrives as an
// empty string and gives 0, so a test expecting about 2 still fails on it.
double GainOf(const QString& text) { return text.section(' ', 0, 0).toDouble(); }

class ReplayGainBatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests need the real command line coders. If one is absent the test is skipped with
        // the reason, and its body does not run.
        if (const QString why = RealCodersMissing(
                {"flac", "lame", "oggenc", "mpcenc", "wavpack", "ffmpeg", "ffprobe"});
            !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FillCodecFolder(folder));
    }
    // Returns the full path. The QFile closes as it goes out of scope, so the data is flushed
    // before a caller hands the path to another process.
    QString writeWav(const QString& name, const Signal& signal) {
        QFile file(folder.musicFolder() + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WavOf(signal));
        return file.fileName();
    }
    // Runs one batch to its end. A failed ASSERT here leaves this helper but not the calling test,
    // so callers go on to check the job status themselves.
    void run(const CoderSetup& setup, const QStringList& names, LoudnessChoice choice) {
        BatchSource source = SourceFor(folder, names, 4);
        source.loudness = choice;
        ASSERT_TRUE(runner.PrepareBatch(setup, source));
        ASSERT_TRUE(RunUntilEnded(runner, 300000));
    }
    // The same preset text is passed for every target. The result is dereferenced directly, so
    // target must be a kind that EncodeSetup has a setup for.
    static CoderSetup encodeTo(CodecKind target) {
        EncoderOptions options;
        options.cmbPreset = "--preset standard";
        return *EncodeSetup(target, options, false);
    }

    PortableFolder folder;
    QtPlatform platform;
    FakeConversionHost host;
    // Built from platform and host, so it must stay declared after them: members are constructed
    // in this order and destroyed in reverse.
    BatchRunner runner{platform, host};
    const LoudnessChoice trackAndAlbum{ReplayGainMode::TrackAndAlbum, PeakKind::Sample,
                                       AlbumGrouping::Folder};
};

// Two tracks of different loudness, one with the gain of another program on it, to every
// target the coders here write: each output carries the four fields, as TagLib and ffprobe
// read them, with the track gain of ffmpeg's measurement of its source and the album gain of
// ffmpeg's measurement of the two played one after the other.
TEST_F(ReplayGainBatch, EveryTargetCarriesTrackAndAlbumGainAndPeak) {
    const Signal loud = Sines({-20, -20}, 1000, 6, 44100);
    const Signal quiet = Sines({-30, -30}, 440, 3, 44100);
    const QString a = writeWav("a.wav", loud);
    writeWav("b.wav", quiet);
    // The old gain is deliberately far from the true one, which is about +2 dB, so a value copied
    // over instead of measured would fail the checks below.
    ASSERT_EQ(WriteTags(a, CodecKind::Wav,
                        {{{"TITLE", {"A"}}, {"REPLAYGAIN_TRACK_GAIN", {"+9.99 dB"}}}, {}}, 3),
              "");
    const auto trackA = FfmpegLoudness(a);
    const auto trackB = FfmpegLoudness(folder.musicFolder() + "b.wav");
    // Album loudness is not the average of the track values. Six seconds at -20 LUFS and three
    // near -30 come out around -21.5, not -25, so the two signals are measured as one file.
    QFile joined(folder.musicFolder() + ".joined.wav");
    ASSERT_TRUE(joined.open(QIODevice::WriteOnly));
    joined.write(WavOf(Joined(loud, quiet)));
    // Flushes the samples to disk before ffmpeg opens the file.
    joined.close();
    const auto album = FfmpegLoudness(joined.fileName());
    joined.remove();
    ASSERT_TRUE(trackA && trackB && album);
    // Gains are relative to -18 LUFS: a track at -20 LUFS gets -18 - (-20) = +2 dB.
    const QMap<QString, double> trackGain{{"a", -18 - *trackA}, {"b", -18 - *trackB}};
    // Peaks are linear, from the level in dB: 10^(-20/20) = 0.1 for a and 10^(-30/20), about
    // 0.032, for b.
    const QMap<QString, double> trackPeak{{"a", std::pow(10, -1.0)}, {"b", std::pow(10, -1.5)}};

    for (CodecKind target : {CodecKind::Mp3, CodecKind::Ogg, CodecKind::Mpc, CodecKind::Flac,
                             CodecKind::Wavpack, CodecKind::Tta}) {
        run(encodeTo(target), {"a.wav", "b.wav"}, trackAndAlbum);
        const std::string ext = InfoOf(target).extension.toStdString();
        EXPECT_EQ(runner.display().lblNote, "Album gain written to 2 files") << ext;
        for (const ConversionJob& job : runner.model().jobs()) {
            ASSERT_EQ(job.status, JobStatus::Done) << ext << job.errorText.toStdString();
            // The first letter of the file name, "a" or "b", is the key into the expected values.
            const QString base = job.fileName.left(1);
            const std::string what = job.fileName.toStdString() + " -> " + ext;
            EXPECT_NEAR(GainOf(job.gain), trackGain[base], 0.1) << what;
            for (const auto& fields :
                 {TagLibFields(job.outputPath), FfprobeFields(job.outputPath)}) {
                // Compared as text: the file has to hold exactly what the Gain cell shows.
                EXPECT_EQ(fields.value("REPLAYGAIN_TRACK_GAIN"), job.gain) << what;
                EXPECT_NEAR(fields.value("REPLAYGAIN_TRACK_PEAK").toDouble(), trackPeak[base],
                            0.002)
                    << what;
                EXPECT_NEAR(GainOf(fields.value("REPLAYGAIN_ALBUM_GAIN")), -18 - *album, 0.1)
                    << what;
                // The album peak is the highest track peak, so both files carry a's 0.1.
                EXPECT_NEAR(fields.value("REPLAYGAIN_ALBUM_PEAK").toDouble(), trackPeak["a"], 0.002)
                    << what;
                EXPECT_FALSE(fields.contains("R128_TRACK_GAIN")) << what;
            }
            EXPECT_EQ(TagLibFields(job.outputPath).value("TITLE"), base == "a" ? "A" : "") << what;
        }
        // QDir::Hidden is needed to list names that start with a dot. No name containing ".kw-"
        // may remain once the batch has ended.
        EXPECT_FALSE(QDir(folder.musicFolder())
                         .entryList(QDir::Files | QDir::Hidden)
                         .join(' ')
                         .contains(".kw-"))
            << ext;
    }

    // Opus players read R128 gains: Q7.8 dB relative to -23 LUFS, and no ReplayGain fields.
    run(encodeTo(CodecKind::Opus), {"a.wav", "b.wav"}, trackAndAlbum);
    for (const ConversionJob& job : runner.model().jobs()) {
        ASSERT_EQ(job.status, JobStatus::Done) << job.errorText.toStdString();
        const QString base = job.fileName.left(1);
        const auto fields = TagLibFields(job.outputPath);
        // Stored as an integer in 1/256 dB, and 5 dB lower because the reference is -23 instead of
        // -18. A ReplayGain of +2 dB becomes -3 dB, stored as -768.
        EXPECT_NEAR(fields.value("R128_TRACK_GAIN").toDouble() / 256, trackGain[base] - 5, 0.1)
            << job.fileName.toStdString();
        EXPECT_NEAR(fields.value("R128_ALBUM_GAIN").toDouble() / 256, -23 - *album, 0.1);
        EXPECT_FALSE(fields.contains("REPLAYGAIN_TRACK_GAIN"));
    }

    // A decoded WAV is measured itself and carries the fields in its id3 chunk.
    ASSERT_EQ(QFile::rename(folder.musicFolder() + "a.flac", folder.musicFolder() + "c.flac"),
              true);
    run(*DecodeSetup(TypeFilter::Lossless, false), {"c.flac"}, trackAndAlbum);
    const ConversionJob& decoded = runner.model().job(0);
    ASSERT_EQ(decoded.status, JobStatus::Done) << decoded.errorText.toStdString();
    const auto wavFields = TagLibFields(decoded.outputPath);
    EXPECT_NEAR(GainOf(wavFields.value("REPLAYGAIN_TRACK_GAIN")), trackGain["a"], 0.1);
    // An album of one track has that track's gain. The FLAC came in with the two-track album gain
    // of roughly +3.5 dB, so this also shows that the old field was replaced.
    EXPECT_EQ(wavFields.value("REPLAYGAIN_ALBUM_GAIN"), wavFields.value("REPLAYGAIN_TRACK_GAIN"));
}

// Off, the source's own gain is carried over as it is and the Gain cell stays empty.
TEST_F(ReplayGainBatch, OffCarriesTheSourcesGainOver) {
    const QString a = writeWav("a.wav", Sines({-20, -20}, 1000, 2, 44100));
    ASSERT_EQ(WriteTags(a, CodecKind::Wav, {{{"REPLAYGAIN_TRACK_GAIN", {"+9.99 dB"}}}, {}}, 3), "");
    // The empty choice means loudness is off. Measuring would give about +2 dB, so +9.99 can only
    // come from the source's tag.
    run(encodeTo(CodecKind::Flac), {"a.wav"}, {});
    ASSERT_EQ(runner.model().job(0).status, JobStatus::Done);
    EXPECT_EQ(runner.model().job(0).gain, "");
    EXPECT_EQ(TagLibFields(folder.musicFolder() + "a.flac").value("REPLAYGAIN_TRACK_GAIN"),
              "+9.99 dB");
}

// A source that cannot be decoded whole ends its job as an Error: the album is not whole, so
// the others get their track gains only, and the note line says so.
TEST_F(ReplayGainBatch, AnAlbumWithAFailedJobGetsTrackGainsOnly) {
    writeWav("a.wav", Sines({-20, -20}, 1000, 3, 44100));
    writeWav("b.wav", Sines({-25, -25}, 1000, 3, 44100));
    // This first batch only makes the FLAC sources. Loudness is off, so they start without gain
    // fields and whatever is found later comes from the second batch.
    run(encodeTo(CodecKind::Flac), {"a.wav", "b.wav"}, {});
    ASSERT_EQ(runner.model().job(1).status, JobStatus::Done);
    QFile cut(folder.musicFolder() + "b.flac");
    // The FLAC header still announces the full length, so the file opens normally and decoding
    // breaks off partway through.
    ASSERT_TRUE(cut.resize(cut.size() / 2));
    QFile::remove(folder.musicFolder() + "a.wav");
    QFile::remove(folder.musicFolder() + "b.wav");
    run(encodeTo(CodecKind::Mp3), {"a.flac", "b.flac"}, trackAndAlbum);
    EXPECT_EQ(runner.model().job(0).status, JobStatus::Done);
    EXPECT_EQ(runner.model().job(1).status, JobStatus::Error);
    const auto fields = TagLibFields(folder.musicFolder() + "a.mp3");
    // A 1 kHz sine at -20 dB in both channels measures -20 LUFS, hence +2.0. The failed track must
    // not shift this value.
    EXPECT_NEAR(GainOf(fields.value("REPLAYGAIN_TRACK_GAIN")), 2.0, 0.1);
    EXPECT_FALSE(fields.contains("REPLAYGAIN_ALBUM_GAIN"));
    EXPECT_TRUE(runner.display().lblNote.contains("track gains only"))
        << runner.display().lblNote.toStdString();
}

// The audio of a file as ffmpeg decodes it, summed up.
QByteArray AudioMd5(const QString& path) {
    QProcess ffmpeg;
    // Hashes the decoded samples of the audio streams and leaves out embedded pictures, so
    // rewriting tags does not change the result while any change to the sound does.
    ffmpeg.start("ffmpeg",
                 {"-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-f", "md5", "-"});
    ffmpeg.waitForFinished(60000);
    return ffmpeg.readAllStandardOutput().trimmed();
}

// A negative from counts back from the end: -128 in a 5000-byte file starts at 4872. A file that
// cannot be opened gives an empty array.
QByteArray Bytes(const QString& path, qint64 from, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    file.seek(from < 0 ? file.size() + from : from);
    return file.read(size);
}

// "Measure loudness" writes into the listed files themselves: each original goes to the
// trash, its tagged copy takes its name, and the copy keeps the audio and every tag it had
// (an MP3's ID3v2 version and its ID3v1 tag too). A file that cannot be tagged is left out.
TEST_F(ReplayGainBatch, MeasuringInPlaceTagsTheFilesAndTrashesTheOriginals) {
    // Has to live until the end of the test, where its contents are counted.
    PrivateTrash trash;
    const QString loud = writeWav(".loud.wav", Sines({-20, -20}, 1000, 4, 44100));
    const QString quiet = writeWav("c.wav", Sines({-26, -26}, 1000, 4, 44100));
    const QString flac = folder.musicFolder() + "a.flac";
    const QString mp3 = folder.musicFolder() + "b.mp3";
    ASSERT_TRUE(EncodeWithSystemCoder(loud, flac));
    // A short title alone would fit in ID3v1, so --add-id3v2 makes lame write both tag versions,
    // and the test can check that both survive.
    ASSERT_TRUE(EncodeWithSystemCoder(loud, mp3, {"--tt", "B", "--add-id3v2"}));
    QFile::remove(loud);
    ASSERT_EQ(UpdateFields(flac, CodecKind::Flac,
                           {{"TITLE", {"A"}}, {"REPLAYGAIN_TRACK_GAIN", {"+9.00 dB"}}},
                           [](const QString&) { return false; }),
              "");
    QFile tak(folder.musicFolder() + "d.tak");
    ASSERT_TRUE(tak.open(QIODevice::WriteOnly));
    // Just a TAK marker and filler, with no audio behind it. Planning has to leave it out.
    tak.write(QByteArray("tBaK") + QByteArray(4096, 'x'));
    tak.close();
    const QStringList names = {"a.flac", "b.mp3", "c.wav", "d.tak"};
    QMap<QString, QByteArray> audio;
    QMap<QString, double> gains;  // by ffmpeg's measurement: lame's encoding changes it a little
    // The first three names only, as d.tak has nothing to decode. Both values are taken now
    // because the batch replaces these files.
    for (const QString& name : names.mid(0, 3)) {
        audio[name] = AudioMd5(folder.musicFolder() + name);
        gains[name] = -18 - FfmpegLoudness(folder.musicFolder() + name).value_or(0);
    }
    // The bytes "ID3" and the major version number, so comparing them later shows whether the tag
    // was rewritten in another version.
    const QByteArray id3Head = Bytes(mp3, 0, 4);
    // An ID3v1 tag fills the last 128 bytes and starts with "TAG". Checking it beforehand gives
    // the same check after the batch its meaning.
    ASSERT_EQ(Bytes(mp3, -128, 3), "TAG");

    BatchSource source = SourceFor(folder, names, 4);
    source.loudness = trackAndAlbum;
    BatchPlan plan = PlanLoudnessBatch(source, platform, host.texts(), BatchRunner::kMaxSlots);
    // The plan is moved into the runner below, so what it left out must be checked first.
    ASSERT_EQ(plan.leftOut.size(), 1);
    EXPECT_EQ(plan.leftOut[0].rule, LeftOutRule::CannotTag);
    EXPECT_EQ(plan.leftOut[0].count, 1);
    ASSERT_TRUE(runner.startPlan(std::move(plan), folder.musicFolder()));
    ASSERT_TRUE(RunUntilEnded(runner, 300000));

    EXPECT_TRUE(runner.display().lblNote.contains("Album gain written to 3 files"))
        << runner.display().lblNote.toStdString();
    for (const ConversionJob& job : runner.model().jobs()) {
        const std::string name = job.fileName.toStdString();
        ASSERT_EQ(job.status, JobStatus::Done) << name << job.errorText.toStdString();
        const QString path = folder.musicFolder() + job.fileName;
        // The result stands under the original's own path, not beside it.
        EXPECT_EQ(job.outputPath, path);
        EXPECT_EQ(AudioMd5(path), audio[job.fileName]) << name;
        const auto fields = TagLibFields(path);
        EXPECT_NEAR(GainOf(fields.value("REPLAYGAIN_TRACK_GAIN")), gains[job.fileName], 0.1)
            << name;
        EXPECT_EQ(fields.value("REPLAYGAIN_TRACK_GAIN"), job.gain) << name;
        EXPECT_TRUE(fields.contains("REPLAYGAIN_ALBUM_GAIN")) << name;
        EXPECT_TRUE(fields.contains("REPLAYGAIN_ALBUM_PEAK")) << name;
    }
    EXPECT_EQ(TagLibFields(flac).value("TITLE"), "A");
    EXPECT_EQ(TagLibFields(mp3).value("TITLE"), "B");
    EXPECT_EQ(Bytes(mp3, 0, 4), id3Head);
    EXPECT_EQ(Bytes(mp3, -128, 3), "TAG");
    // One original for each tagged file; d.tak was left out and stays where it was.
    EXPECT_EQ(trash.names().size(), 3) << trash.names().join(' ').toStdString();
    // Hidden files are listed too, so a leftover temporary copy would show up here. This is also
    // why .loud.wav was removed earlier.
    EXPECT_EQ(QDir(folder.musicFolder()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"a.flac", "b.mp3", "c.wav", "d.tak"}));
}

}  // namespace
}  // namespace kw::test
