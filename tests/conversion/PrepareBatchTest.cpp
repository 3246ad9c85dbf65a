#include "RunnerFixture.h"

namespace kw::test {
namespace {

class PrepareBatch : public RunnerFixture {
protected:
    QStringList queued() const {
        QStringList list;
        for (const ConversionJob& j : runner.model().jobs()) list << j.fileName;
        return list;
    }
    BatchSource mixedRates(bool checked = true) {
        BatchSource source = sourceOf({});
        const struct {
            const char* name;
            const char* rate;
        } rows[] = {{"a48.wav", "48000"}, {"b44.wav", "44100"}, {"c22.wav", "22050"}};
        for (const auto& r : rows) {
            platform.addFile(kFolder + r.name, 4096);
            source.rows.append({r.name, r.rate, checked});
        }
        return source;
    }
};

// Files left out are said so in the note above the list, counting only chosen files.
TEST_F(PrepareBatch, SkipsByTargetAndConstantBitrateAndSaysSo) {
    const struct {
        CoderSetup setup;
        const char* cbr;
        QStringList expected;
        const char* note;
    } cases[] = {
        {{"mppenc.exe", "--overwrite --silent --standard", ".wav", ".mpc"},
         "192 kbps",
         {"b44.wav"},
         "2 files left out: Musepack needs 44100 Hz"},
        {mp3Setup(),
         "192 kbps",
         {"a48.wav", "b44.wav"},
         "1 file left out: a constant bitrate above 160 kbps needs 32000 Hz or more"},
        {{"lame.exe", "--preset cbr 160 --silent --priority", ".wav", ".mp3"},
         "160 kbps",
         {"a48.wav", "b44.wav", "c22.wav"},
         ""},
        {{"lame.exe", "--preset extreme --silent --priority", ".wav", ".mp3"},
         "320 kbps",
         {"a48.wav", "b44.wav", "c22.wav"},
         ""},
    };
    for (const auto& c : cases) {
        BatchSource source = mixedRates();
        source.cmbCbrText = c.cbr;
        EXPECT_TRUE(runner.PrepareBatch(c.setup, source));
        EXPECT_EQ(queued(), c.expected) << c.setup.Options.toStdString();
        EXPECT_EQ(runner.display().lblNote, QString(c.note));
    }
    BatchSource source = mixedRates();
    source.rows[0].checked = false;  // not chosen: not left out either
    host.entries = TextEntries::of(UiLanguage::Russian);
    EXPECT_TRUE(runner.PrepareBatch(cases[0].setup, source));
    EXPECT_EQ(runner.display().lblNote,
              QString::fromUtf8("Пропущено файлов: 1 (для Musepack нужно 44100 Гц)"));
}

// A track of a CUE sheet is no file: no coder is handed its name ("01 Title"), even when a
// file of that name lies beside it.
TEST_F(PrepareBatch, PlansNoJobForATrackOfACueSheet) {
    platform.addFile(kFolder + "Album.wav", 4096);
    platform.addFile(kFolder + "01 One.wav", 4096);
    BatchSource source = sourceOf({});
    source.rows.append({"Album.wav", "44100", true});
    source.rows.append({"01 One.wav", "44100", true, true});
    EXPECT_TRUE(runner.PrepareBatch(mp3Setup(), source));
    EXPECT_EQ(queued(), QStringList({"Album.wav"}));
}

// A track's job cuts its part of the image with a tool that counts samples, encodes the cut
// and names the output "%track% %title%"; "All files" takes the tracks of a covered image,
// not the image. Positions are samples (track 2 of a sheet at 00:02:47 and 00:05:01).
TEST_F(PrepareBatch, CutsATrackFromItsImageByTheImagesKind) {
    const QString wav = kFolder + ".kw-";
    const struct {
        const char* image;
        QString cutter;  // the cut's command line up to its work WAV
        bool task;       // cut by the program itself
    } cases[] = {
        {"Album.flac",
         "\"C:\\Kestrelwave\\codec\\flac.exe\" -d -f --silent --skip=115836 --until=221088 -o",
         false},
        {"Album.wv",
         "\"C:\\Kestrelwave\\codec\\wvunpack.exe\" -l -q -y --skip=115836 --until=221088 "
         "\"C:\\Music\\Album.wv\"",
         false},
        {"Album.ape",
         "\"C:\\Kestrelwave\\codec\\ffmpeg.exe\" -nostdin -hide_banner -loglevel error -y -f ape "
         "-i \"file:C:\\Music\\Album.ape\" -map 0:a:0 -map_metadata -1 -af "
         "atrim=start_sample=115836:end_sample=221088 -c:a pcm_s24le -fflags +bitexact -flags:a "
         "+bitexact -f wav \"file:",
         false},
        {"Album.wav", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        platform.addFile(kFolder + c.image, 1000000);
        BatchSource source = sourceOf({});
        source.allFiles = true;
        source.rows.append({c.image, "44100", false});
        source.rows.back().coveredImage = true;
        BatchTrack track{c.image, 115836, 221088, 44100, 441000, 24, 2, "Two: A/B", {}};
        track.tags.insert("TITLE", {"Two: A/B"});
        source.rows.append({"02 Two: A/B", "44100", false, true, track});
        EXPECT_TRUE(runner.PrepareBatch(flacSetup(), source));
        ASSERT_EQ(queued(), QStringList({"02 Two: A/B"}));
        const JobPlan& plan = runner.plan(0);
        EXPECT_EQ(plan.paths.source, kFolder + c.image);
        EXPECT_EQ(plan.paths.output, kFolder + "02 Two_ A_B.flac");
        // Its share of the image's size: 105252 of 441000 samples.
        EXPECT_EQ(job(1).sourceSize, "233 KB");
        ASSERT_EQ(plan.steps.size(), 2);  // the finisher is off in this fixture
        ASSERT_EQ(plan.scratch.size(), 1);
        EXPECT_TRUE(plan.scratch[0].startsWith(wav));
        EXPECT_TRUE(plan.scratch[0].endsWith("-02 Two_ A_B.wav"));
        EXPECT_EQ(plan.steps[0].isTask(), c.task);
        if (!c.task) {
            EXPECT_TRUE(plan.steps[0].request.commandLine.startsWith(c.cutter))
                << plan.steps[0].request.commandLine.toStdString();
            EXPECT_TRUE(plan.steps[0].request.commandLine.contains(plan.scratch[0]));
        }
        EXPECT_EQ(plan.steps[1].request.commandLine,
                  "\"C:\\Kestrelwave\\codec\\flac.exe\" -f -5 -o \"" + plan.workOutput + "\" \"" +
                      plan.scratch[0] + "\"");
        EXPECT_EQ(plan.failureForms.value(0), host.entries.TxtJobCuttingFailed);
    }
}

// A track takes the sheet's fields first and the image's for the rest, but none that tell
// of the image as a whole: a title, a sheet, a gain or a number of its own.
TEST(TrackTags, TheSheetComesFirstAndTheImageFillsIn) {
    TagSet image;
    image.fields = {{"TITLE", {"Whole Album"}},           {"ARTIST", {"Image Artist"}},
                    {"ALBUM", {"Image Album"}},           {"LABEL", {"Label"}},
                    {"CUESHEET", {"FILE ..."}},           {"REPLAYGAIN_TRACK_GAIN", {"-7 dB"}},
                    {"REPLAYGAIN_ALBUM_GAIN", {"-6 dB"}}, {"TRACKNUMBER", {"1"}}};
    image.cover = CoverArt{"\x89PNG", "image/png", "front"};
    const QMap<QString, QStringList> sheet = {
        {"TITLE", {"Two"}}, {"ALBUM", {"Album"}}, {"TRACKNUMBER", {"2"}}};
    const TagSet track = TrackTags(sheet, image);
    EXPECT_EQ(track.fields, (QMap<QString, QStringList>{{"TITLE", {"Two"}},
                                                        {"ALBUM", {"Album"}},
                                                        {"TRACKNUMBER", {"2"}},
                                                        {"ARTIST", {"Image Artist"}},
                                                        {"LABEL", {"Label"}},
                                                        {"REPLAYGAIN_ALBUM_GAIN", {"-6 dB"}}}));
    EXPECT_EQ(track.cover, image.cover);
    EXPECT_EQ(TrackTags(sheet, std::nullopt).fields, sheet);
}

// A source's blocks over the limits are named in the row's note in the batch's language,
// sizes in whole MB rounded up; a track keeps its image's.
TEST(SkippedTagsText, NamesEachBlockAndWhyInTheBatchsLanguage) {
    TagSet image;
    image.skipped = {{TagBlock::Id3v2, 100000052, 0}, {TagBlock::VorbisComment, 2000000, 100000}};
    const TagSet track = TrackTags({{"TITLE", {"Two"}}}, image);
    EXPECT_EQ(track.skipped, image.skipped);
    const struct {
        UiLanguage language;
        const char* text;
    } cases[] = {
        {UiLanguage::English,
         "Not copied: the source's ID3v2 tag of 96 MB, over the limit of 16 MB\n"
         "Not copied: the source's Vorbis comment with 100000 fields, over the limit of 10000 "
         "fields"},
        {UiLanguage::Russian,
         "Не скопировано: тег ID3v2 источника размером 96 МБ, больше предела в 16 МБ\n"
         "Не скопировано: комментарий Vorbis источника, полей в нём 100000, больше предела в "
         "10000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SkippedTagsText(track.skipped, TagSkipTextsOf(TextEntries::of(c.language))),
                  QString::fromUtf8(c.text));
    }
}

// The tracks' output names: the number in two digits, the title made a file name.
TEST(TrackOutputName, KeepsTheTitleAsFarAsTheSystemsNamesCan) {
    const struct {
        int number;
        const char* title;
        PathFlavour flavour;
        const char* name;
    } cases[] = {
        {1, "One", PathFlavour::Posix, "01 One"},
        {12, "", PathFlavour::Posix, "12"},
        {3, "  Spaced  ", PathFlavour::Posix, "03 Spaced"},
        {4, "AC/DC: \"Live\"?", PathFlavour::Posix, "04 AC_DC: \"Live\"?"},
        {4, "AC/DC: \"Live\"?", PathFlavour::Windows, "04 AC_DC_ _Live__"},
        {5, "Ends with dots...", PathFlavour::Windows, "05 Ends with dots"},
        {100, "Tab\there", PathFlavour::Posix, "100 Tab_here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrackOutputName(c.number, c.title, c.flavour), QString(c.name)) << c.title;
}

// Rows whose output name is taken are marked before anything starts, the note counts them,
// and a lossless decode predicts each file's own output name.
TEST_F(PrepareBatch, MarksTheRowsThatReplaceAnExistingFile) {
    for (const char* name : {"a.flac", "a.wav", "b.wv", "c.ape", "c.wav"})
        platform.addFile(kFolder + name, 5000);
    ASSERT_TRUE(runner.PrepareBatch(*DecodeSetup(TypeFilter::Lossless, true),
                                    sourceOf({"a.flac", "b.wv", "c.ape"})));
    const ConversionListModel& model = runner.model();
    QList<bool> marked;
    for (int row = 0; row < 3; ++row)
        marked << model.data(model.index(row, 0), ConversionListModel::ReplacesRole).toBool();
    EXPECT_EQ(marked, (QList<bool>{true, false, true}));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole).toString(),
              "Replaces an existing file, which goes to the trash");
    EXPECT_EQ(runner.display().lblNote, "2 existing files go to the trash");
    EXPECT_TRUE(platform.trashed.isEmpty());  // nothing moves before its job starts
}

TEST_F(PrepareBatch, TakesCheckedRowsOrAllFiles) {
    BatchSource source = mixedRates(false);
    EXPECT_FALSE(runner.PrepareBatch(flacSetup(), source));
    EXPECT_EQ(host.stopPreviews, 0);
    EXPECT_FALSE(runner.display().frEncode0Visible);
    EXPECT_FALSE(runner.tmrEncode().isActive());

    source.rows[1].checked = true;
    EXPECT_TRUE(runner.PrepareBatch(flacSetup(), source));
    EXPECT_EQ(queued(), QStringList{"b44.wav"});

    source.allFiles = true;
    EXPECT_TRUE(runner.PrepareBatch(flacSetup(), source));
    EXPECT_EQ(queued().size(), 3);
}

TEST_F(PrepareBatch, AnUnreadableNumberAnywhereStartsNoBatch) {
    BatchSource source = mixedRates();
    source.rows.append({"late.wav", "", false});  // unchecked, after the good rows
    EXPECT_FALSE(runner.PrepareBatch(flacSetup(), source));
    EXPECT_EQ(host.stopPreviews, 0);
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(queued().size(), 3);  // the rows before it stay, hidden

    source = mixedRates();
    source.cmbCbrText = std::nullopt;  // converted even when the options are not cbr
    EXPECT_FALSE(runner.PrepareBatch(flacSetup(), source));
}

TEST_F(PrepareBatch, SizeCellsRoundHalfToEven) {
    const struct {
        const char* name;
        quint64 bytes;
        const char* cell;
    } cases[] = {{"a.wav", 1536, "2 KB"},
                 {"b.wav", 2560, "2 KB"},
                 {"c.wav", 2000000, "1953 KB"},
                 {"d.wav", 511, "0 KB"}};
    BatchSource source = sourceOf({});
    for (const auto& c : cases) {
        platform.addFile(kFolder + c.name, c.bytes);
        source.rows.append({c.name, "44100", true});
    }
    source.rows.append({"missing.wav", "44100", true});
    ASSERT_TRUE(runner.PrepareBatch(flacSetup(), source));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(job(i + 1).sourceSize, QString(cases[i].cell));
    EXPECT_EQ(job(5).sourceSize, "0 KB");
    EXPECT_EQ(job(1).statusText, "");
}

TEST_F(PrepareBatch, PreparesTheAreaAndTheSlots) {
    ASSERT_TRUE(startBatch(names(12), flacSetup(), 16));
    EXPECT_EQ(runner.SlotsInUse(), 8);
    EXPECT_EQ(host.stopPreviews, 1);
    const ProgressDisplayState& d = runner.display();
    EXPECT_EQ(d.lblEncodeTime[2], "Finished 0 of 12");
    EXPECT_TRUE(d.frEncode0Visible);
    EXPECT_TRUE(d.cmbEncodeEnabled[0]);
    EXPECT_FALSE(d.cmbEncodeEnabled[1]);
    EXPECT_EQ(d.imProc[7], SlotPicture::Green);
    EXPECT_TRUE(runner.tmrEncode().isActive());
    EXPECT_EQ(runner.BatchStart(), static_cast<float>(platform.timeOfDay()));
    EXPECT_TRUE(host.titles.isEmpty());  // nothing shown until the first tick

    platform.addFile(kFolder + "x.mp3", 1000);
    BatchSource decode = sourceOf({"x.mp3"}, 16);
    ASSERT_TRUE(runner.PrepareBatch(*DecodeSetup(TypeFilter::Mp3, true), decode));
    EXPECT_EQ(runner.SlotsInUse(), 1);
}

TEST_F(PrepareBatch, ProcessorCountIsClampedToOneToEight) {
    ASSERT_TRUE(startBatch(names(3), flacSetup(), 0));
    EXPECT_EQ(runner.SlotsInUse(), 1);
    const int greens = static_cast<int>(std::count(
        runner.display().imProc.begin(), runner.display().imProc.end(), SlotPicture::Green));
    EXPECT_EQ(greens, 1);
}

// A file that is not WAV is decoded to a work WAV beside its output and encoded from there,
// in one job; jobs run one per processor as for WAV.
TEST_F(PrepareBatch, AnEncodeFromAnotherTypeDecodesFirstInTheSameJob) {
    platform.addFile(kFolder + "a.flac", 5000);
    platform.addFile(kFolder + "b.ogg", 5000);
    ASSERT_TRUE(runner.PrepareBatch(mp3Setup(), sourceOf({"a.flac", "b.ogg"}, 4)));
    EXPECT_EQ(runner.SlotsInUse(), 4);
    const struct {
        const char* decode;
        const char* wav;
        const char* output;
    } cases[] = {
        {R"("C:\Kestrelwave\codec\flac.exe" -d -f -o "%1" "C:\Music\a.flac")", "a.wav", "a.mp3"},
        {R"("C:\Kestrelwave\codec\oggdec.exe"  "C:\Music\b.ogg" "%1")", "b.wav", "b.mp3"},
    };
    for (int row = 0; row < 2; ++row) {
        const JobPlan& plan = runner.plan(row);
        const QString id = plan.workOutput.mid(kFolder.size()).section('-', 1, 1);
        ASSERT_EQ(plan.scratch.size(), 1);
        EXPECT_EQ(plan.scratch[0], kFolder + ".kw-" + id + "-" + cases[row].wav);
        EXPECT_EQ(plan.workOutput, kFolder + ".kw-" + id + "-" + cases[row].output);
        EXPECT_EQ(plan.paths.output, kFolder + cases[row].output);
        ASSERT_EQ(plan.steps.size(), 2);
        EXPECT_EQ(plan.steps[0].request.commandLine,
                  QString(cases[row].decode).arg(plan.scratch[0]));
        EXPECT_EQ(
            plan.steps[1].request.commandLine,
            QString(
                R"("C:\Kestrelwave\codec\lame.exe" --preset cbr 192 --silent --priority "%1" "%2")")
                .arg(plan.scratch[0], plan.workOutput));
        EXPECT_EQ(plan.failureForms.value(0), "Decoding failed: %1");
    }
    EXPECT_NE(runner.plan(0).workOutput.section('-', 1, 1),
              runner.plan(1).workOutput.section('-', 1, 1));
}

// No two jobs write one name: a later one gets " (2)", " (3)" before the extension (on
// Windows regardless of case), also where its natural name is a chosen source of the batch.
// A job whose output would be its own source is left out.
TEST_F(PrepareBatch, JobsOfOneBatchNeverShareAnOutputName) {
    for (const char* name : {"X.flac", "x.WV", "X.tta", "Y.flac", "Y.wv"})
        platform.addFile(kFolder + name, 5000);
    ASSERT_TRUE(runner.PrepareBatch(*DecodeSetup(TypeFilter::Lossless, true),
                                    sourceOf({"X.flac", "x.WV", "X.tta"})));
    const ConversionListModel& model = runner.model();
    QStringList outputs;
    for (int row = 0; row < 3; ++row) outputs << runner.plan(row).paths.output.mid(kFolder.size());
    EXPECT_EQ(outputs, (QStringList{"X.wav", "x (2).wav", "X (3).wav"}));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::ToolTipRole), QVariant());
    EXPECT_EQ(model.data(model.index(1, 0), Qt::ToolTipRole).toString(),
              "Another file of this batch has the same output name, so this one is written as "
              "x (2).wav");

    const auto flac = EncodeSetup(CodecKind::Flac, EncoderOptions{}, true);
    ASSERT_TRUE(flac);
    ASSERT_TRUE(runner.PrepareBatch(*flac, sourceOf({"Y.flac", "Y.wv"})));
    ASSERT_EQ(runner.model().jobCount(), 1);
    EXPECT_EQ(runner.plan(0).paths.output, kFolder + "Y (2).flac");
    EXPECT_EQ(runner.display().lblNote, "1 file left out: the output would replace its source");
}

// The Ogg filter lists Ogg Vorbis and Opus: its decode button decodes each with its own
// decoder, whatever order the rows come in.
TEST_F(PrepareBatch, DecodingTheOggFilterTakesEachFilesOwnDecoder) {
    for (const char* name : {"a.ogg", "b.opus", "c.ogg"}) platform.addFile(kFolder + name, 5000);
    ASSERT_TRUE(runner.PrepareBatch(*DecodeSetup(TypeFilter::Ogg, true),
                                    sourceOf({"a.ogg", "b.opus", "c.ogg"})));
    const char* const decoders[] = {
        R"("C:\Kestrelwave\codec\oggdec.exe"  "C:\Music\a.ogg" "%1")",
        R"("C:\Kestrelwave\codec\opusdec.exe" --quiet "C:\Music\b.opus" "%1")",
        R"("C:\Kestrelwave\codec\oggdec.exe"  "C:\Music\c.ogg" "%1")",
    };
    for (int row = 0; row < 3; ++row) {
        const JobPlan& plan = runner.plan(row);
        ASSERT_FALSE(plan.steps.isEmpty());
        EXPECT_EQ(plan.steps[0].request.commandLine, QString(decoders[row]).arg(plan.workOutput))
            << row;
    }
}

// Into a chosen folder on Windows: "/" reads as "\", the folder is made before the coders
// that write into it, names differ by more than case, and a folder that is the sources' own
// in other letters still leaves out a job that would replace its source.
TEST_F(PrepareBatch, AChosenFolderOnWindows) {
    for (const char* name : {"Song.flac", "song.wv", "Y.mp3"})
        platform.addFile(kFolder + name, 5000);
    BatchSource source = sourceOf({"Song.flac", "song.wv"});
    source.naming = {false, "D:/Phone", "%filename%"};
    const BatchPlan plan = runner.planFor(mp3Setup(), source);
    ASSERT_EQ(plan.jobs.size(), 2);
    EXPECT_EQ(plan.jobs[0].paths.output, "D:\\Phone\\Song.mp3");
    EXPECT_EQ(plan.jobs[1].paths.output, "D:\\Phone\\song (2).mp3");
    for (const JobPlan& job : plan.jobs) {
        ASSERT_EQ(job.steps.size(), 3);
        EXPECT_TRUE(job.steps[0].isTask()) << "the folder is made first";
        EXPECT_TRUE(job.scratch.at(0).startsWith("D:\\Phone\\.kw-"));
        EXPECT_TRUE(job.steps[2].request.commandLine.contains("\"" + job.workOutput + "\""));
    }
    source = sourceOf({"Y.mp3"});
    source.naming = {false, "c:\\music", "%filename%"};
    const BatchPlan own = runner.planFor(mp3Setup(), source);
    EXPECT_TRUE(own.jobs.isEmpty());
    ASSERT_FALSE(own.leftOut.isEmpty());
    EXPECT_EQ(own.leftOut.back().rule, LeftOutRule::OutputIsSource);
}

// The path style is read once a batch, not once a row: on POSIX each read goes through the
// whole mount table, and a batch of a few hundred rows held the window for seconds.
TEST_F(PrepareBatch, ReadsThePathStyleOnceWhateverTheRows) {
    QList<int> reads;
    for (int rows : {2, 60}) {
        QStringList names;
        for (int i = 0; i < rows; ++i) {
            names << QStringLiteral("take %1 %2.wav").arg(rows).arg(i);
            platform.addFile(kFolder + names.back(), 5000);
        }
        BatchSource source = sourceOf(names);
        source.naming = {false, "D:\\Out", "%filename%"};
        platform.pathStyleReads = 0;
        const BatchPlan plan = runner.planFor(mp3Setup(), source);
        EXPECT_EQ(plan.jobs.size(), rows);
        reads << platform.pathStyleReads;
    }
    EXPECT_EQ(reads[0], reads[1]);
    EXPECT_LE(reads[1], 2);
}

}  // namespace
}  // namespace kw::test
