// The tracks of CUE sheets in the file list: real sheet and image files in a folder, listed
// by the real probes.
#include <gtest/gtest.h>

#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "FlacBytes.h"
#include "TempFolder.h"
#include "browser/FileList.h"
#include "browser/FileListTotals.h"
#include "browser/SelectionStats.h"

namespace kw {
namespace {

using test::MakeWav;

constexpr quint32 kRate = 44100;
// 16-bit stereo takes 4 bytes a frame, so a second is 176400 bytes, listed as 172 KB.
constexpr quint32 kBytesPerSecond = kRate * 4;

// Three tracks of one second each, the second with a pregap of 10 frames.
const QByteArray kSheet =
    "REM GENRE Test\nPERFORMER \"Band\"\nTITLE \"Album\"\nFILE \"Album.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Two \"2\"\"\n    INDEX 00 00:00:65\n    INDEX 01 00:01:00\n"
    "  TRACK 03 AUDIO\n    TITLE \"Three\"\n    INDEX 01 00:02:00\n";

// Each test writes real sheets and images into its own temporary folder, fills the list and
// compares rows, tooltips and totals as text. Only the host and the platform around the list are
// fakes, and the platform is switched to the real file system.
class SheetListingTest : public ::testing::Test {
protected:
    SheetListingTest() : platform(PathFlavour::Posix), list(platform, host) {
        platform.useRealFileSystem();
        list.setProbeThreads(1);
    }
    // The filter and folder are set before the fill that uses them. A test may call this again to
    // list the folder afresh after adding files or with another filter.
    void fill(TypeFilter filter = TypeFilter::Wav) {
        list.setTypeFilter(filter);
        list.setBrowseFolder(folder.path());
        list.FillFileList();
    }
    QStringList rows() const {
        QStringList texts;
        for (int row = 0; row < list.model().count(); ++row)
            texts << list.model().cells(row).join(QStringLiteral(" | "));
        return texts;
    }
    // The tip is read from the name column; a row without one gives an empty string.
    QString tip(int row) const {
        return list.model().data(list.model().index(row, 0), Qt::ToolTipRole).toString();
    }
    void writeImage(const QString& name, int seconds) {
        folder.writeFile(name, MakeWav(2, kRate, 16, kBytesPerSecond * seconds));
    }

    test::TempFolder folder;
    test::FakePlatform platform;
    test::FakeFileListHost host;
    // Built from platform and host, so it must stay declared after them: members are initialised
    // in this order.
    FileList list;
};

TEST_F(SheetListingTest, TracksFollowTheirImageWithTheirDurationsAndTheImagesFacts) {
    writeImage("Album.wav", 3);
    writeImage("Zebra.wav", 1);
    // The sheet starts with a UTF-8 byte order mark. The GENRE check below shows that it is not
    // taken as part of the first line.
    folder.writeFile("Album.cue", "\xEF\xBB\xBF" + kSheet);
    fill();
    EXPECT_EQ(rows(), QStringList({"Album.wav | 517 | 0:00:03 | 1411 | 44100 | Stereo",
                                   "01 One | 172 | 0:00:01 | 1411 | 44100 | Stereo",
                                   "02 Two \"2\" | 172 | 0:00:01 | 1411 | 44100 | Stereo",
                                   "03 Three | 172 | 0:00:01 | 1411 | 44100 | Stereo",
                                   "Zebra.wav | 172 | 0:00:01 | 1411 | 44100 | Stereo"}));
    // The image's own row stays, but its tracks count instead of it.
    EXPECT_EQ(host.panels, QStringList({"Files: 4  ", "Size: 0.7 MB  ", "Duration: 0:00:04  ",
                                        "Average bitrate: 1411 kbps  "}));
    const FileListModel& model = list.model();
    // A covered image is left out of the totals: three tracks and Zebra.wav make 4 files and 4 ×
    // 172 = 688 KB, shown as 0.7 MB. With the image's 517 KB it would be 1.2 MB.
    EXPECT_TRUE(model.isCoveredImage(0));
    EXPECT_FALSE(model.isCoveredImage(4));
    ASSERT_NE(model.trackOf(2), nullptr);
    EXPECT_EQ(model.trackOf(0), nullptr);
    // The track's place in samples: frames × 44100 / 75, the pregap with the track before.
    EXPECT_EQ(model.trackOf(1)->span, (TrackSpan{0, 0, 75 * 588}));
    // Track 2 starts at INDEX 01, 75 frames of 588 samples in. Its INDEX 00 at frame 65 does not
    // move the border, so the 10 frames between belong to track 1.
    EXPECT_EQ(model.trackOf(2)->span, (TrackSpan{1, 75 * 588, 150 * 588}));
    // The last track has no end of its own and runs to the end of the image, whose length of
    // 132300 samples is checked next.
    EXPECT_EQ(model.trackOf(3)->span, (TrackSpan{2, 150 * 588, std::nullopt}));
    EXPECT_EQ(model.trackOf(3)->image.samples, kRate * 3);
    EXPECT_EQ(model.audioFileName(2), "Album.wav");
    EXPECT_TRUE(model.data(model.index(1, 0), FileListModel::TrackRole).toBool());
    EXPECT_EQ(tip(2), "Track 2 of Album.cue\nText coding: UTF-8");
    EXPECT_EQ(tip(0), "Tracks from Album.cue\nText coding: UTF-8");
    EXPECT_TRUE(tip(4).isEmpty());
    EXPECT_EQ(model.row(2).sheet->sheet.rem(u"GENRE"), "Test");  // kept for the tags

    // Sorted by another column the rows mix; by name again each track is back under its image.
    list.lstMain_ColumnClick(1);
    // By size the rows of 172 KB come before the image's 517, so a track stands first without its
    // image above it.
    EXPECT_EQ(list.model().fileName(0), "01 One");
    list.lstMain_ColumnClick(0);
    EXPECT_EQ(list.model().fileName(0), "Album.wav");
    EXPECT_EQ(list.model().fileName(3), "03 Three");
}

TEST_F(SheetListingTest, AFileLineFindsItsImageUnderAnotherExtensionOrCase) {
    // The ripper's sheet names the WAV it made; the folder holds what it was turned into.
    folder.writeFile("Album.flac", test::FlacHead(kRate, 2, kRate * 3) + test::FlacEnd());
    folder.writeFile("Album.cue", kSheet);
    writeImage("LIVE.WAV", 3);
    // Both the Windows folder and the lower case differ from the file on disk; the match must
    // ignore them.
    folder.writeFile("Live.cue", QByteArray(kSheet).replace("Album.wav", "C:\\Rips\\live.wav"));
    fill(TypeFilter::Lossless);
    // One image and its three tracks; the WAV and its sheet add no row under this filter.
    EXPECT_EQ(list.model().count(), 4);
    EXPECT_EQ(list.model().audioFileName(3), "Album.flac");
    fill(TypeFilter::Wav);
    EXPECT_EQ(list.model().count(), 4);
    EXPECT_EQ(list.model().audioFileName(1), "LIVE.WAV");
    // A filter whose files are no images reads no sheet.
    fill(TypeFilter::Mp3);
    EXPECT_TRUE(list.sheets().isEmpty());
}

TEST_F(SheetListingTest, ABadSheetIsANoteOnItsImage) {
    writeImage("Album.wav", 2);
    folder.writeFile("Album.cue",
                     "FILE \"Album.wav\" WAVE\nFILE \"Missing.wav\" WAVE\nTRACK 01 AUDIO\n"
                     "INDEX 01 00:00:00\nJUNK LINE\nFILE \"Album.wav\" WAVE\nTRACK 02 AUDIO\n"
                     "INDEX 01 00:05:00\n");
    writeImage("Broken.wav", 1);
    // One byte over the limit, so the sheet is refused. Its tip below has no text coding line, and
    // the shared base name is what ties it to Broken.wav.
    folder.writeFile("Broken.cue", QByteArray(kMaxSheetBytes + 1, 'x'));
    fill();
    // Missing.wav's track has no image, and track 2 would start after the end of the image.
    EXPECT_EQ(tip(0).toStdString(),
              "Tracks from Album.cue\nText coding: UTF-8\nAlbum.cue: line 5 not understood\n"
              "Album.cue: Missing.wav not found\n"
              "Album.cue: track 2 starts after the end of Album.wav and is left out");
    // No track of the sheet is usable, so nothing covers the image and it counts as itself in the
    // panel below.
    EXPECT_FALSE(list.model().isCoveredImage(0));
    EXPECT_EQ(list.model().count(), 2);
    EXPECT_EQ(tip(1), "Tracks from Broken.cue\nBroken.cue: cannot be read");
    EXPECT_EQ(host.panels.first(), "Files: 2  ");
}

TEST_F(SheetListingTest, OneSheetPerImage) {
    writeImage("Album.wav", 3);
    folder.writeFile("Album (EAC).cue", kSheet);
    folder.writeFile("Album.cue", kSheet);
    fill();
    // The sheet that loses stays in the list with its note, but adds no rows: 4, not 7.
    ASSERT_EQ(list.sheets().size(), 2);
    EXPECT_EQ(list.model().count(), 4);
    EXPECT_EQ(list.model().row(1).sheet->name, "Album.cue");  // the image's own name wins
    // The losing sheet comes first here, so the winner is not simply the first one found.
    const ListedSheet& other = *list.sheets().first();
    EXPECT_EQ(other.name, "Album (EAC).cue");
    ASSERT_EQ(other.notes.size(), 1);
    EXPECT_EQ(SheetNoteText(other, other.notes.first(), UiLanguage::English),
              "Album (EAC).cue: Album.wav has the tracks of Album.cue");
}

TEST_F(SheetListingTest, AFlacImageCarriesItsOwnSheet) {
    // The embedded sheet still says Album.wav in its FILE line, yet its tracks go to the FLAC that
    // carries it.
    const QByteArray comment = test::FlacComment({"CUESHEET=" + kSheet});
    folder.writeFile("Disc.flac", test::FlacHead(kRate, 2, kRate * 3) + comment + test::FlacEnd());
    fill(TypeFilter::Lossless);
    EXPECT_EQ(list.model().count(), 4);
    EXPECT_EQ(list.model().fileName(2), "02 Two \"2\"");
    EXPECT_EQ(tip(1), "Track 1 of the CUE sheet in Disc.flac");
    // A sheet file beside it wins over the one inside.
    folder.writeFile("Disc.cue",
                     QByteArray(kSheet).replace("Album.wav", "Disc.wav").replace("One", "Uno"));
    fill(TypeFilter::Lossless);
    EXPECT_EQ(list.model().fileName(1), "01 Uno");
    // The embedded sheet is dropped altogether, not kept with a note as a second sheet file would
    // be.
    EXPECT_EQ(list.sheets().size(), 1);
}

TEST_F(SheetListingTest, TheCodingOfASheetIsShownAndCanBeChosen) {
    writeImage("Kino.wav", 3);
    // "Группа крови" and "Кино" in Windows-1251.
    folder.writeFile(
        "Kino.cue",
        "PERFORMER \"\xCA\xE8\xED\xEE\"\r\nTITLE \"\xC3\xF0\xF3\xEF\xEF\xE0 "
        "\xEA\xF0\xEE\xE2\xE8\"\r\n"
        "FILE \"Kino.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"\xC3\xF0\xF3\xEF\xEF\xE0 "
        "\xEA\xF0\xEE\xE2\xE8\"\r\n    PERFORMER \"\xCA\xE8\xED\xEE\"\r\n    INDEX 01 "
        "00:00:00\r\n");
    // The bytes are no valid UTF-8: CA opens a two-byte sequence, but E8 cannot continue it. With
    // no coding chosen, one has to be guessed.
    fill();
    EXPECT_EQ(list.model().fileName(1), QString::fromUtf8("01 Группа крови"));
    EXPECT_EQ(tip(1), "Track 1 of Kino.cue\nText coding: WINDOWS-1251, guessed");
    // The choice is stored under the sheet's full path and shows in the rows at once, with no new
    // fill. The same bytes read as KOI8-R give the garbled title below, which proves that the
    // choice overrules the guess.
    list.setSheetCoding(folder.filePath("Kino.cue"), "KOI8-R");
    EXPECT_EQ(list.model().fileName(1), QString::fromUtf8("01 цПСООЮ ЙПНБХ"));
    EXPECT_EQ(tip(1), "Track 1 of Kino.cue\nText coding: KOI8-R, chosen");
    EXPECT_EQ(list.sheetCoding(folder.filePath("Kino.cue")), "KOI8-R");
    // Only the wording of the tip changes; the coding keeps its name and the choice stays.
    list.model().setTextLanguage(UiLanguage::Russian);
    EXPECT_EQ(tip(1),
              QString::fromUtf8("Дорожка 1 из Kino.cue\nКодировка текста: KOI8-R, выбрана"));
}

TEST_F(SheetListingTest, AllFilesCountsTheTracksAndAChosenImageCountsItself) {
    // The last field marks an image whose tracks are listed, the one before it a checked row.
    const StatsRow image{"517", "0:00:03", "1411", "44100", "Stereo", false, true};
    const StatsRow track{"172", "0:00:01", "1411", "44100", "Stereo", false, false};
    const ForecastKbps forecast{};
    const TextEntries texts = TextEntries::of(UiLanguage::English);
    SelectionStats stats;
    // With all files counted, the marked image is skipped, or its audio would count twice.
    stats.UpdateSelectionStats({image, track, track, track}, true, forecast, texts);
    EXPECT_EQ(stats.lblInfo(3), "3");
    StatsRow chosenImage = image;
    chosenImage.checked = true;
    // Checked by hand, the same image counts although it is marked, and the unchecked tracks do
    // not: 517 KB is 0.5 MB.
    stats.UpdateSelectionStats({chosenImage, track, track, track}, false, forecast, texts);
    EXPECT_EQ(stats.lblInfo(3), "1");
    EXPECT_EQ(stats.lblInfo(4), "0.5 MB");
}

}  // namespace
}  // namespace kw
