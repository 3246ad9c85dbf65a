/*
 * Drives the main window's logic without a window: tests click toolbar buttons and status panels
 * by number and read back captions, panels, notes and the title. Buttons 1 and 2 encode, 3
 * decodes, 5 is All files, 7 to 11 choose the filter and 13 opens the help. A fake platform
 * supplies the processors, disk space and processes, and records what the logic asks of it; it
 * must be set up before start(), which reads it. Later tests build the logic several times over
 * one folder to play successive runs of the program.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "app/LoudnessOptions.h"
#include "app/MainWindowLogic.h"

namespace kw {
namespace {

using test::FakePlatform;

// The platform is declared before the logic because the logic is built from it. start() is left to
// each test, so that the test can first shape the platform.
class WindowLogic : public ::testing::Test {
protected:
    WindowLogic() : logic(platform, ProgramPathsOf(platform)) {}
    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic;
};

TEST_F(WindowLogic, StartFillsProcessorAndFreeSpacePanels) {
    platform.setProcessorCount(16);
    platform.setFreeSpace({8, 512, 10000});  // 40 960 000 bytes = 39.0625 MiB
    logic.start();
    // Sixteen processors are reported and 8 are shown, so the count has an upper limit; the
    // language test below shows that 4 stays 4.
    EXPECT_EQ(logic.statusBar().panel(1), "CPU: 8  ");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 39.1 MB  ");
    EXPECT_EQ(logic.statusBar().panel(7), "English");
    EXPECT_EQ(logic.statusBar().panel(8), "Help");
    EXPECT_EQ(logic.title(), "Kestrelwave v2.6");
    // The WAV filter, button 7, is the one pressed at the start, and WAV files need no decoding.
    EXPECT_FALSE(logic.toolbar().button(3).enabled);
    EXPECT_TRUE(logic.toolbar().button(7).pressed);
}

// The fake program folder lies on drive C:, so with no stored folder the root of that drive is
// what gets listed.
TEST_F(WindowLogic, StartOpensTheTreeAtTheProgramDriveRootAndListsIt) {
    platform.addFile("C:\\a.wav", 100);
    platform.addFolder("C:\\Music");
    logic.start();
    EXPECT_EQ(logic.fileList().ListedFolder(), "C:\\");
    EXPECT_EQ(logic.folderTree().drvMain().drive(), "C:");
    EXPECT_EQ(logic.statusBar().panel(3), "Files: 0  ");  // the fake file holds no WAV header
}

TEST_F(WindowLogic, FatalFailureShowsItsMessageAndEndsTheProgram) {
    bool ended = false;
    // The callback takes the place of ending the process, so the test can go on and see that the
    // end was asked for.
    logic.setTerminate([&] { ended = true; });
    // The failure is reported through the FolderTreeHost interface, the side of the logic that the
    // folder tree talks to.
    static_cast<FolderTreeHost&>(logic).fatal("Код ошибки: 5 09");
    EXPECT_TRUE(ended);
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
}

TEST_F(WindowLogic, FreeSpaceUsesTheLocaleSeparatorAndDropsTrailingZeros) {
    // A default-constructed QLocale is a copy of the current default. That default is shared by
    // the whole process, so it has to be put back at the end or later tests would see German
    // separators.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    logic.start();
    // 1 x 1 x 12 x 1048576 bytes are exactly 12 MiB, so no decimal part is shown. The 39.0625 MiB
    // used next round to 39,1 with the German comma.
    platform.setFreeSpace({1, 1, 1048576ull * 12});
    logic.UpdateFreeSpacePanel("C:\\");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 12 MB  ");
    platform.setFreeSpace({8, 512, 10000});
    logic.UpdateFreeSpacePanel("C:\\");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 39,1 MB  ");
    // An empty answer from the platform shows as 0 and not as an error or an old value.
    platform.setFreeSpace({});
    logic.UpdateFreeSpacePanel("C:\\");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 0 MB  ");
    QLocale::setDefault(previous);
}

// Every filter's files encode to every target; only the decode button follows the filter.
TEST_F(WindowLogic, FilterButtonsSwitchBetweenEncodeAndDecodeButtons) {
    logic.start();
    // Button 8 chooses MP3 files, which can be decoded, so button 3 comes on; going back to WAV
    // with button 7 turns it off again.
    logic.tbMain_ButtonClick(8);
    EXPECT_TRUE(logic.toolbar().button(1).enabled);
    EXPECT_TRUE(logic.toolbar().button(2).enabled);
    EXPECT_TRUE(logic.toolbar().button(3).enabled);
    EXPECT_TRUE(logic.toolbar().button(8).pressed);
    EXPECT_FALSE(logic.toolbar().button(7).pressed);
    logic.tbMain_ButtonClick(7);
    EXPECT_TRUE(logic.toolbar().button(1).enabled);
    EXPECT_TRUE(logic.toolbar().button(2).enabled);
    EXPECT_FALSE(logic.toolbar().button(3).enabled);
}

TEST_F(WindowLogic, ToolbarClicksShowTheBusyPointerAndRestoreIt) {
    logic.start();
    logic.tbMain_ButtonClick(9);
    // A depth of zero means that each busy pointer was taken back. It would also hold if the
    // pointer had never been touched, so the number of calls is checked as well.
    EXPECT_EQ(platform.busyDepth, 0);
    EXPECT_GE(platform.busyCalls, 2);
}

TEST_F(WindowLogic, HelpOpensTheRussianHelpPage) {
    logic.start();
    logic.tbMain_ButtonClick(13);
    // The interface is English here, yet the page opened is the one under help\rus; its path is
    // built from the program folder.
    EXPECT_EQ(platform.openedDocuments, QStringList({"C:\\Kestrelwave\\help\\rus\\index.htm"}));
}

TEST_F(WindowLogic, MenuChoiceRecaptionsTheButtonAndShowsItsPanel) {
    // The coder has to be there before start(), since a target without a working encoder is
    // refused when chosen from the menu.
    platform.addFile("C:\\Kestrelwave\\codec\\takc.exe", 1000);
    logic.start();
    logic.tbMain_ButtonMenuClick(2, "Tak");
    EXPECT_EQ(logic.toolbar().button(2).caption, "Tak");
    EXPECT_EQ(logic.options().tabCaption(2), "Tak");
    EXPECT_EQ(logic.options().selectedTab(), 2);
    // The index is the target's place among the lossless option panels: 0 is Flac, 1 Wavpack and 3
    // Tak.
    EXPECT_TRUE(logic.options().frFlacOptVisible(3));
    EXPECT_FALSE(logic.options().frMp3OptVisible(0));
    logic.tbMain_ButtonMenuClick(1, "Ogg");
    EXPECT_EQ(logic.toolbar().button(1).caption, "Ogg");
    EXPECT_EQ(logic.options().selectedTab(), 1);
    EXPECT_TRUE(logic.options().frMp3OptVisible(1));
    // Choosing a lossy target moves to tab 1, so the lossless panel shown before must go.
    EXPECT_FALSE(logic.options().frFlacOptVisible(3));
}

// Two WAV rows of 4096 and 6144 KB at 1411 kbps, MP3 at "192 kbps": 10 MB, forecast 1.4 MB.
TEST(WindowLogicStatistics, AllFilesAndCheckClicksRecomputeTheForecast) {
    test::TempFolder folder;
    FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    platform.setProgramFolder(folder.path());
    // Sparse files report their full size without filling the disk, which is enough here because
    // the forecast needs only header and size.
    folder.writeSparseFile("a.wav", test::MakeWavHeader(2, 44100, 16, 4096 * 1024 - 8),
                           4096 * 1024);
    folder.writeSparseFile("b.wav", test::MakeWavHeader(2, 44100, 16, 6144 * 1024 - 8),
                           6144 * 1024);
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    logic.fileList().setBrowseFolder(folder.path());
    logic.fileList().FillFileList();
    ASSERT_EQ(logic.fileList().model().count(), 2);
    logic.options().setComboIndex(OptCombo::cmbMode, 3);
    logic.options().setComboIndex(OptCombo::cmbCbr, 3);
    // Nothing is checked and All files is not pressed, so the statistics start from an empty
    // selection.
    EXPECT_EQ(logic.selectionStats().lblInfo(3), "0");
    // The pressed state is set first and the click follows, as the click handler reads the state
    // and does not toggle it.
    logic.toolbar().setPressed(5, true);
    logic.tbMain_ButtonClick(5);
    EXPECT_EQ(logic.selectionStats().lblInfo(3), "2");
    EXPECT_EQ(logic.selectionStats().lblInfo(4), "10 MB");
    EXPECT_EQ(logic.selectionStats().lblInfo(9), "1.4 MB");
    logic.toolbar().setPressed(5, false);
    logic.tbMain_ButtonClick(5);
    // With All files released again only checked rows count, so checking one row must bring the
    // number to 1 through the model's change alone.
    logic.fileList().model().setData(logic.fileList().model().index(0, 0), Qt::Checked,
                                     Qt::CheckStateRole);
    EXPECT_EQ(logic.selectionStats().lblInfo(3), "1");
}

TEST_F(WindowLogic, LanguagePanelSwitchesEveryPanelAndBack) {
    platform.setProcessorCount(4);
    logic.start();
    // This panel's text is set by hand, so the switch has to carry the number 192 over into the
    // other language's wording and back again.
    logic.statusBar().setPanel(6, "Average bitrate: 192 kbps  ");
    // Panel 7 holds the language name, and a click on it toggles between the two languages.
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(logic.statusBar().panel(1), "Процессоров: 4  ");
    EXPECT_EQ(logic.statusBar().panel(2), "Свободно: 39.1 МБ  ");
    EXPECT_EQ(logic.statusBar().panel(6), "Поток: 192 Кб/с  ");
    EXPECT_EQ(logic.statusBar().panel(7), "Русский");
    EXPECT_EQ(logic.statusBar().panel(8), "Справка");
    EXPECT_EQ(logic.toolbar().button(5).caption, "Все файлы");
    EXPECT_EQ(logic.toolbar().button(11).caption, "Сжатые");
    EXPECT_EQ(logic.stopCaption(), "Остановить");
    EXPECT_EQ(logic.runner().model().headerData(1, Qt::Horizontal).toString(), "Статус");
    EXPECT_EQ(logic.fileList().model().headerData(2, Qt::Horizontal).toString(), "Время");
    EXPECT_EQ(logic.options().combo(OptCombo::cmbMode).entries.value(0), "Предустановки");
    EXPECT_EQ(logic.options().combo(OptCombo::cmbMode).index, 0) << "the selection stays";
    EXPECT_EQ(logic.options().label(OptLabel::lblTta).text, "Нет параметров для настройки");
    EXPECT_EQ(logic.selectionStats().lblInfo(0), "Выделено файлов:");
    logic.stbMain_PanelClick(6);  // other panels do nothing
    EXPECT_EQ(logic.language(), UiLanguage::Russian);
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(logic.statusBar().panel(1), "CPU: 4  ");
    EXPECT_EQ(logic.statusBar().panel(6), "Average bitrate: 192 kbps  ");
    EXPECT_EQ(logic.toolbar().button(13).caption, "Help");
}

// Flac works, Wavpack is missing, the Ape coder only decodes, the Tta coder is empty.
TEST_F(WindowLogic, TargetsWithoutAWorkingEncoderAreDisabledWithTheirReason) {
    // The coders must be in place before start(), which checks them. The file mac.decode-only
    // beside mac.exe marks a coder that cannot encode, and takc.exe is a plain working one.
    for (const char* tool : {"flac.exe", "mac.exe", "mac.decode-only", "takc.exe"}) {
        platform.addFile(QString("C:\\Kestrelwave\\codec\\") + tool, 1000);
    }
    // An empty file counts as no coder at all, so Tta gets the same reason as a target whose file
    // is missing.
    platform.addFile("C:\\Kestrelwave\\codec\\ttaenc.exe", 0);
    logic.start();
    const QMap<QString, QString>& gaps = logic.toolbar().button(2).unavailable;
    // A QMap keeps its keys sorted, so the expected list is alphabetical and not in menu order.
    EXPECT_EQ(gaps.keys(), QStringList({"Ape", "Tta", "Wavpack"}));
    EXPECT_EQ(gaps.value("Ape"), "Not available: the Ape coder on this system can only decode");
    EXPECT_EQ(gaps.value("Wavpack"), "Not available: the codec folder has no Wavpack encoder");
    // Start-up checked the lossy coders it needs; opusenc is optional, and missing here.
    EXPECT_EQ(logic.toolbar().button(1).unavailable.keys(), QStringList({"Opus"}));
    EXPECT_EQ(logic.toolbar().button(1).unavailable.value("Opus"),
              "Not available: the codec folder has no Opus encoder");
    // The reasons are texts of the interface, so they have to be written anew when the language
    // changes.
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(logic.toolbar().button(2).unavailable.value("Tta"),
              "Недоступно: в папке codec нет кодера Tta");
    // Choosing an unavailable target is ignored and the button keeps Flac; the available Tak is
    // then accepted.
    logic.tbMain_ButtonMenuClick(2, "Ape");
    EXPECT_EQ(logic.toolbar().button(2).caption, "Flac");
    logic.tbMain_ButtonMenuClick(2, "Tak");
    EXPECT_EQ(logic.toolbar().button(2).caption, "Tak");
}

// Every button says what it does, so the two "Mp3" and the two "Wav" buttons can be told
// apart; the encode buttons follow their chosen target.
TEST_F(WindowLogic, EveryToolbarButtonSaysWhatItDoes) {
    logic.start();
    // The tips of buttons 1 and 2 name the default targets, MP3 and FLAC. Filter tips list the
    // formats they show, so Opus appears under the Ogg button.
    const struct {
        int button;
        const char* english;
        const char* russian;
    } cases[] = {
        {1, "Convert the selection to MP3", "Преобразовать выбранные файлы в MP3"},
        {2, "Convert the selection to FLAC", "Преобразовать выбранные файлы в FLAC"},
        {3, "Decode the selection to WAV", "Преобразовать выбранные файлы в WAV"},
        {5, "Convert every listed file, not only the checked ones",
         "Преобразовывать все файлы списка, а не только отмеченные"},
        {7, "Show WAV files", "Показать файлы WAV"},
        {8, "Show MP3 files", "Показать файлы MP3"},
        {9, "Show Ogg Vorbis, Opus files", "Показать файлы Ogg Vorbis, Opus"},
        {10, "Show Musepack files", "Показать файлы Musepack"},
        {11, "Show lossless files: FLAC, WavPack, APE, TAK, TTA",
         "Показать файлы без потерь: FLAC, WavPack, APE, TAK, TTA"},
        {13, "Open the help", "Открыть справку"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logic.toolbar().button(c.button).tip, QString::fromUtf8(c.english)) << c.button;
    logic.stbMain_PanelClick(7);
    for (const auto& c : cases)
        EXPECT_EQ(logic.toolbar().button(c.button).tip, QString::fromUtf8(c.russian)) << c.button;
    // The interface is still Russian here, so the new target has to show up in the Russian tip.
    logic.tbMain_ButtonMenuClick(1, "Ogg");
    EXPECT_EQ(logic.toolbar().button(1).tip,
              QString::fromUtf8("Преобразовать выбранные файлы в Ogg Vorbis"));
}

TEST_F(WindowLogic, AFailingToolbarClickEndsSilentlyAndKeepsWhatItChanged) {
    logic.start();
    platform.throwingCalls = {"freeSpace"};  // the list fill ends with the free-space panel
    // The exception comes after the filter was switched. The click swallows it, keeps button 8
    // pressed and still restores the pointer, as the depth of zero shows.
    logic.tbMain_ButtonClick(8);
    EXPECT_TRUE(logic.toolbar().button(8).pressed);
    EXPECT_EQ(platform.busyDepth, 0);
    EXPECT_TRUE(platform.messages.isEmpty());
}

// Unlike a failure reported through fatal(), an exception that gets as far as start() ends the
// program with no message box.
TEST_F(WindowLogic, AFailureReachingTheStartUpEndsTheProgramWithoutAMessage) {
    bool ended = false;
    logic.setTerminate([&] { ended = true; });
    platform.throwingCalls = {"processorCount"};
    logic.start();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(platform.messages.isEmpty());
}

// The finished title has one wording for both languages, while the plain title holds only the
// program's name and version.
TEST_F(WindowLogic, FinishedTitleIsRussianInBothLanguages) {
    logic.start();
    logic.UpdateWindowTitle(TitleMode::Finished);
    EXPECT_EQ(logic.title(), "Выполнено! - Kestrelwave v2.6");
    logic.stbMain_PanelClick(7);
    logic.UpdateWindowTitle(TitleMode::Finished);
    EXPECT_EQ(logic.title(), "Выполнено! - Kestrelwave v2.6");
    logic.UpdateWindowTitle(TitleMode::Plain);
    EXPECT_EQ(logic.title(), "Kestrelwave v2.6");
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A WAV file converted to Flac with a scripted coder: the window refuses to close and
// keeps its language while the conversion area is shown, and closes after Close.
TEST(WindowLogicConversion, TheConversionAreaBlocksClosingAndTheLanguageSwitchUntilClosed) {
    test::TempFolder folder;
    test::FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    platform.setProgramFolder(folder.path());
    platform.setProcessorCount(2);
    folder.writeFile("a.wav", test::MakeWav(2, 44100, 16, 176400));
    // The process list belongs to the fake platform, so this script is not run; it only has to
    // exist with some content for Flac to count as available.
    folder.writeFile("codec/flac", "#!/bin/sh\n");
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.runner().setFinisher({});  // the scripted coder writes no audio
    logic.start();
    logic.fileList().setBrowseFolder(folder.path());
    logic.fileList().FillFileList();
    logic.toolbar().setPressed(5, true);
    logic.tbMain_ButtonClick(2);
    ASSERT_TRUE(logic.runner().display().frEncode0Visible);
    // The first coder is started from the event loop and not within the click, so there is no
    // process to look at until events have run.
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.processes().size(), 1);
    EXPECT_EQ(platform.processes()[0].request.program, folder.path() + "codec/flac");
    // The coder is told to write to the plan's work file, so the test asks the plan for that path
    // instead of assuming the name.
    const QString work = logic.runner().plan(0).workOutput;
    EXPECT_EQ(platform.processes()[0].request.arguments,
              QStringList({"-f", "-5", "-o", work, folder.path() + "a.wav"}));

    EXPECT_FALSE(logic.Form_QueryClose());
    // The click on the language panel is ignored while the area is shown, so the language stays
    // English.
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(logic.language(), UiLanguage::English);

    platform.advance(1.0);
    // The test plays the coder's part by writing its output. The folder's path is cut off the
    // front because writeFile takes names relative to the folder, and the output has to exist
    // before the process is reported as finished.
    folder.writeFile(work.mid(folder.path().size()), QByteArray(40000, 'f'));
    platform.finishProcess(platform.processes()[0].handle);
    // The runner notices the finished process in tick(), so the result is not visible before this
    // call.
    logic.runner().tick();
    EXPECT_FALSE(logic.runner().isRunning());
    EXPECT_EQ(logic.title(), "Выполнено! - Kestrelwave v2.6");
    EXPECT_EQ(platform.beeps, 1);
    // The batch has ended, but the area stays open until it is closed. Only then does the title go
    // back to plain and the window agree to close.
    logic.runner().close();
    EXPECT_EQ(logic.title(), "Kestrelwave v2.6");
    EXPECT_TRUE(logic.Form_QueryClose());
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A stored folder that is gone, or garbage, is not what the list shows; the free-space
// panel tells the space of the folder that is listed.
TEST(WindowLogicStartFolder, FreeSpaceIsThatOfTheListedFolder) {
    // One stored value is a well-formed path that does not exist, the other starts with control
    // characters; both must fall back to some folder that can be listed.
    for (const char* stored : {"/no/such/folder/", "\x01\x7fgarbage"}) {
        test::TempFolder folder;
        test::FakePlatform platform(PathFlavour::Posix);
        platform.useRealFileSystem();
        platform.setProgramFolder(folder.path());
        SettingsRecord record;
        record.LastFolder = MakeTextField(QString::fromLatin1(stored));
        // The record has to be written before the logic is built and started, as it stands for
        // what an earlier run left behind.
        folder.writeFile("kstrlwav.cfg", WriteSettingsRecord(record));
        MainWindowLogic logic(platform, ProgramPathsOf(platform));
        logic.start();
        ASSERT_FALSE(logic.fileList().ListedFolder().isEmpty()) << stored;
        // Only the last query counts, as the start-up may ask about other folders before it
        // settles on the one it lists.
        EXPECT_EQ(platform.freeSpaceFolders.last(), logic.fileList().ListedFolder()) << stored;
        EXPECT_NE(logic.statusBar().panel(2), "Free Disk Space: 0 MB  ") << stored;
    }
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// A folder of the program's own with scripted coders, ready before the logic is made.
struct ScriptedCoderFolder {
    // Being a base class, this is finished before the members of the derived fixture are built, so
    // the logic already finds its program folder and coders.
    ScriptedCoderFolder() {
        platform.useRealFileSystem();
        platform.setProgramFolder(folder.path());
        platform.setProcessorCount(2);
        for (const char* tool : {"flac", "lame", "mppenc"})
            folder.writeFile(QString("codec/") + tool, "#!/bin/sh\n");
    }
    test::TempFolder folder;
    test::FakePlatform platform{PathFlavour::Posix};
};

// The logic is a member and its platform and folder come from a base class. Bases are constructed
// first, so their order must not be turned round by moving them into members after the logic.
class BatchWindowLogic : public ::testing::Test, protected ScriptedCoderFolder {
protected:
    // Lists 16-bit stereo WAVs of these sample rates.
    void list(const QList<quint32>& rates) {
        // The files are named t0.wav, t1.wav and so on, so a row can be told by its index. This
        // helper also starts the logic and is meant to be called once in a test.
        for (int i = 0; i < rates.size(); ++i)
            folder.writeFile(QString("t%1.wav").arg(i), test::MakeWav(2, rates[i], 16, 176400));
        logic.start();
        logic.fileList().setBrowseFolder(folder.path());
        logic.fileList().FillFileList();
    }
    // Sets the state before the click, as the handler reads the button and does not toggle it.
    void pressAllFiles() {
        logic.toolbar().setPressed(5, true);
        logic.tbMain_ButtonClick(5);
    }

    MainWindowLogic logic{platform, ProgramPathsOf(platform)};
};

// The toolbar lies under the conversion area: its buttons and menus do nothing there, so a
// covered encode button cannot start a second batch over the first one's files.
TEST_F(BatchWindowLogic, TheToolbarUnderTheConversionAreaDoesNothing) {
    list({44100});
    pressAllFiles();
    logic.tbMain_ButtonClick(2);
    ASSERT_TRUE(logic.conversionAreaVisible());
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.processes().size(), 1);

    // The buttons tried are both encoders, the decoder, All files and another filter; the checks
    // below cover a trace that each of them could leave.
    for (int button : {1, 2, 3, 5, 8}) logic.tbMain_ButtonClick(button);
    logic.tbMain_ButtonMenuClick(1, "Ogg");
    QCoreApplication::processEvents();
    EXPECT_EQ(platform.processes().size(), 1) << "no second batch";
    EXPECT_EQ(logic.runner().model().jobCount(), 1);
    EXPECT_TRUE(logic.toolbar().button(7).pressed) << "the filter stays";
    EXPECT_TRUE(logic.toolbar().allFilesPressed());
    EXPECT_EQ(logic.toolbar().button(1).caption, "Mp3");
    logic.tbMain_ButtonClick(13);
    EXPECT_EQ(platform.openedDocuments.size(), 1) << "the Help key still opens the help";
}

// A click that starts nothing says why on the note line; the next click or a change of the
// selection clears it.
TEST_F(BatchWindowLogic, AClickThatStartsNothingSaysWhy) {
    // The first two cases have nothing selected. The others select all files for Musepack at rates
    // other than 44100 Hz, so each file is left out, and the text must fit both one file and
    // several.
    const struct {
        QList<quint32> rates;
        bool allFiles;
        const char* target;
        UiLanguage language;
        const char* note;
    } cases[] = {
        {{44100, 44100},
         false,
         "Mp3",
         UiLanguage::English,
         "Nothing to convert: check files or press All files"},
        {{44100},
         false,
         "Flac",
         UiLanguage::Russian,
         "Нечего преобразовывать: отметьте файлы или нажмите «Все файлы»"},
        {{96000, 96000, 48000},
         true,
         "Mpc",
         UiLanguage::English,
         "All 3 files left out: Musepack needs 44100 Hz"},
        {{96000, 96000},
         true,
         "Mpc",
         UiLanguage::Russian,
         "Пропущены все выбранные файлы (2): для Musepack нужно 44100 Гц"},
        {{96000}, true, "Mpc", UiLanguage::English, "1 file left out: Musepack needs 44100 Hz"},
    };
    // Starts the logic once with an empty list; each case then replaces the files and refills the
    // list.
    list({});
    for (const auto& c : cases) {
        // Cases differ in their number of files, so those of the case before are removed;
        // otherwise a leftover t2.wav would change the count in the note.
        for (const QString& name : QDir(folder.path()).entryList({"*.wav"}))
            QFile::remove(folder.filePath(name));
        for (int i = 0; i < c.rates.size(); ++i)
            folder.writeFile(QString("t%1.wav").arg(i), test::MakeWav(2, c.rates[i], 16, 17640));
        logic.fileList().FillFileList();
        // A click on the panel toggles the language, so it is made only when the case needs the
        // other one. The state of All files carries over between cases in the same way.
        if (logic.language() != c.language) logic.stbMain_PanelClick(7);
        if (logic.toolbar().allFilesPressed() != c.allFiles) {
            logic.toolbar().setPressed(5, c.allFiles);
            logic.tbMain_ButtonClick(5);
        }
        const int button = QString(c.target) == "Flac" ? 2 : 1;
        // Choosing from the menu only sets the button's target; the click after it is what tries
        // to start a batch.
        logic.tbMain_ButtonMenuClick(button, c.target);
        logic.tbMain_ButtonClick(button);
        EXPECT_FALSE(logic.conversionAreaVisible()) << c.note;
        EXPECT_EQ(logic.note(), QString::fromUtf8(c.note));
        logic.fileList().model().setData(logic.fileList().model().index(0, 0), Qt::Checked,
                                         Qt::CheckStateRole);
        EXPECT_EQ(logic.note(), "") << "a check clears it: " << c.note;
    }
    // Not one of the cases may have started a coder.
    EXPECT_TRUE(platform.processes().isEmpty());
}

TEST_F(BatchWindowLogic, AnEncoderThatCannotRunHereSaysWhyWhenClicked) {
    // The file has to go before list(), which calls start(), where the coders are checked.
    QFile::remove(folder.filePath("codec/flac"));
    list({44100});
    pressAllFiles();
    logic.tbMain_ButtonClick(2);
    EXPECT_EQ(logic.note(), "Not available: the codec folder has no Flac encoder");
    // A click on a filter button is enough to clear the note.
    logic.tbMain_ButtonClick(8);
    EXPECT_EQ(logic.note(), "");
}

// Closing the window while the area is shown is refused with a reason, ahead of the batch's
// own note; a second try says it once.
TEST_F(BatchWindowLogic, ARefusedCloseSaysWhyOnTheAreasNoteLine) {
    // One file fits Musepack and the other does not, so a batch does start and has a note of its
    // own about the file left out.
    list({44100, 96000});
    pressAllFiles();
    logic.tbMain_ButtonMenuClick(1, "Mpc");
    logic.tbMain_ButtonClick(1);
    ASSERT_TRUE(logic.conversionAreaVisible());
    EXPECT_EQ(logic.runner().display().lblNote, "1 file left out: Musepack needs 44100 Hz");
    // Closing is tried twice to show that the reason is put in front of the note only once.
    EXPECT_FALSE(logic.Form_QueryClose());
    EXPECT_FALSE(logic.Form_QueryClose());
    EXPECT_EQ(logic.runner().display().lblNote,
              "Close the conversion area first \u00B7 1 file left out: Musepack needs 44100 Hz");
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

struct ToolbarSectionCase {
    const char* file;
    ToolbarChoices choices;
};

// The [Toolbar] section: a value it cannot use, or a target of the other button, keeps its
// default alone.
TEST(ToolbarSection, ReadsWhatItCanAndKeepsTheDefaultsForTheRest) {
    using enum CodecKind;
    // In the third case Flac is no lossy target and Ogg no lossless one, so both fall back while
    // the filter Lossless is kept. In the fourth Opus is no filter and Wav no target, yet Wavpack
    // is kept. The last has a valid filter name under another section, which must not be read.
    const std::vector<ToolbarSectionCase> cases = {
        {"", {TypeFilter::Wav, Mp3, Flac}},
        {"[Toolbar]\nFilter=Ogg\nLossyTarget=Mpc\nLosslessTarget=Tta\n",
         {TypeFilter::Ogg, Mpc, Tta}},
        {"[Toolbar]\nFilter=Lossless\nLossyTarget=Flac\nLosslessTarget=Ogg\n",
         {TypeFilter::Lossless, Mp3, Flac}},
        {"[Toolbar]\nFilter=Opus\nLossyTarget=Wav\nLosslessTarget=Wavpack\n",
         {TypeFilter::Wav, Mp3, Wavpack}},
        {"[Player]\nFilter=Mpc\n", {TypeFilter::Wav, Mp3, Flac}},
    };
    for (const ToolbarSectionCase& c : cases) {
        test::TempFolder folder;
        const QString path = folder.writeFile("kestrelwave.ini", c.file);
        EXPECT_EQ(ReadToolbarChoices(ProgramSettings::Read(path)), c.choices) << c.file;
    }
    // Every filter and every target comes back as written.
    for (int filter = 0; filter < kTypeFilterCount; ++filter) {
        // Going through TargetsOf means that a target added to either button is tested here
        // without a change to this loop.
        for (CodecKind lossy : TargetsOf(EncoderButton::Lossy)) {
            for (CodecKind lossless : TargetsOf(EncoderButton::Lossless)) {
                const ToolbarChoices choices{static_cast<TypeFilter>(filter), lossy, lossless};
                ProgramSettings settings;
                WriteToolbarChoices(settings, choices);
                EXPECT_EQ(ReadToolbarChoices(settings), choices);
            }
        }
    }
}

// The [ReplayGain] section: off, sample peak and albums by folder unless it says otherwise;
// a value it cannot use keeps its default alone.
TEST(ReplayGainSection, ReadsWhatItCanAndKeepsTheDefaultsForTheRest) {
    using enum ReplayGainMode;
    // In the third case "track" in small letters is no mode and "yes" is no truth value, so both
    // fall back, while the valid Tags beside them is kept. The last case has its key under the
    // wrong section.
    const struct {
        const char* file;
        LoudnessChoice choice;
    } cases[] = {
        {"", {Off, PeakKind::Sample, AlbumGrouping::Folder}},
        {"[ReplayGain]\nMode=TrackAndAlbum\nTruePeak=true\nAlbums=Tags\n",
         {TrackAndAlbum, PeakKind::True, AlbumGrouping::Tags}},
        {"[ReplayGain]\nMode=track\nTruePeak=yes\nAlbums=Tags\n",
         {Off, PeakKind::Sample, AlbumGrouping::Tags}},
        {"[Toolbar]\nMode=Track\n", {Off, PeakKind::Sample, AlbumGrouping::Folder}},
    };
    for (const auto& c : cases) {
        test::TempFolder folder;
        const QString path = folder.writeFile("kestrelwave.ini", c.file);
        EXPECT_EQ(ReadLoudnessChoice(ProgramSettings::Read(path)), c.choice) << c.file;
    }
    // All 3 x 2 x 2 = 12 combinations have to survive being written and read back, so no setting
    // may disturb another.
    for (ReplayGainMode mode : {Off, Track, TrackAndAlbum}) {
        for (PeakKind peak : {PeakKind::Sample, PeakKind::True}) {
            for (AlbumGrouping albums : {AlbumGrouping::Folder, AlbumGrouping::Tags}) {
                ProgramSettings settings;
                WriteLoudnessChoice(settings, {mode, peak, albums});
                EXPECT_EQ(ReadLoudnessChoice(settings), (LoudnessChoice{mode, peak, albums}));
            }
        }
    }
}

// Holds the folder and the platform but no logic. Each test builds its own, one after another over
// the same folder, and the files left there carry the settings from one run to the next.
class WindowLogicRestart : public ::testing::Test {
protected:
    WindowLogicRestart() {
        platform.useRealFileSystem();
        platform.setProgramFolder(folder.path());
        platform.setProcessorCount(2);
        for (const char* coder : {"codec/flac", "codec/wavpack"})
            folder.writeFile(coder, "#!/bin/sh\n");
        folder.writeFile("a.wav", test::MakeWav(2, 44100, 16, 176400));
    }
    // Gives empty contents when the file cannot be opened, so a test that expects settings fails
    // on its comparison.
    QByteArray programSettings() const {
        QFile file(folder.filePath("kestrelwave.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    test::TempFolder folder;
    test::FakePlatform platform{PathFlavour::Posix};
};

// The choice for the part before a sheet's track 1 comes back at the next start; going back
// to leaving it out is kept too.
TEST_F(WindowLogicRestart, TheHiddenPartChoiceComesBack) {
    // The order matters: LeaveOut comes second, when the file already holds the other choice, so
    // it proves that going back is written too and not just left at the default.
    for (const HiddenPart hidden : {HiddenPart::AddToFirstTrack, HiddenPart::LeaveOut}) {
        {
            MainWindowLogic logic(platform, ProgramPathsOf(platform));
            logic.start();
            logic.fileList().setHiddenPart(hidden);
            // Agreeing to close is also what writes the settings, so the next logic finds them on
            // disk.
            ASSERT_TRUE(logic.Form_QueryClose());
        }
        EXPECT_TRUE(programSettings().contains(hidden == HiddenPart::LeaveOut
                                                   ? "[CueSheets]\nHiddenTrack=LeaveOut\n"
                                                   : "[CueSheets]\nHiddenTrack=AddToFirstTrack\n"));
        MainWindowLogic logic(platform, ProgramPathsOf(platform));
        logic.start();
        EXPECT_EQ(logic.fileList().hiddenPart(), hidden);
    }
}

// The pressed filter and both targets come back at the next start, and the stored tab shows
// the panel of its restored target.
TEST_F(WindowLogicRestart, TheFilterAndTheTargetsComeBack) {
    {
        MainWindowLogic logic(platform, ProgramPathsOf(platform));
        logic.start();
        logic.tbMain_ButtonMenuClick(1, "Mpc");
        logic.tbMain_ButtonMenuClick(2, "Wavpack");  // selects tab 2
        logic.tbMain_ButtonClick(9);                 // Ogg
        ASSERT_TRUE(logic.Form_QueryClose());
    }
    // The whole file is compared, with sections and keys in alphabetical order. A setting that is
    // added or given another default has to be added here as well.
    EXPECT_EQ(programSettings().toStdString(),
              "[FileList]\nIncludeSubfolders=false\n\n"
              "[Opus]\nBitrate=128\nCommandLine=--vbr --bitrate 128 --comp 10\nMode=Vbr\n\n"
              "[Output]\nCopyTags=true\nFolder=\nId3v2Version=3\nNextToSources=true\n"
              "Pattern=%filename%\nSkipExistingInFolder=false\nSkipExistingWithSubfolders=true\n\n"
              "[ReplayGain]\nAlbums=Folder\nMode=Off\nTruePeak=false\n\n"
              "[Toolbar]\nFilter=Ogg\nLosslessTarget=Wavpack\nLossyTarget=Mpc\n");

    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    EXPECT_EQ(logic.toolbar().pressedFilter(), 9);
    EXPECT_EQ(logic.fileList().typeFilter(), TypeFilter::Ogg);
    EXPECT_TRUE(logic.toolbar().button(1).enabled) << "any listed type encodes";
    EXPECT_TRUE(logic.toolbar().button(3).enabled);
    EXPECT_EQ(logic.toolbar().button(1).caption, "Mpc");
    EXPECT_EQ(logic.toolbar().button(2).caption, "Wavpack");
    EXPECT_EQ(logic.options().tabCaption(1), "Mpc");
    EXPECT_EQ(logic.options().tabCaption(2), "Wavpack");
    // The lossless target was chosen last, which left tab 2 selected; the stored tab has to show
    // Wavpack's panel, index 1, and not that of the default Flac.
    EXPECT_EQ(logic.options().selectedTab(), 2);
    EXPECT_TRUE(logic.options().frFlacOptVisible(1));
    EXPECT_FALSE(logic.options().frFlacOptVisible(0));
    // A file on the command line brings its own filter.
    MainWindowLogic started(platform, ProgramPathsOf(platform));
    // The stored filter is still Ogg, but a WAV file given at the start brings button 7 and
    // selects its own row.
    started.setStartRequest(StartRequestOf({folder.filePath("a.wav")}, platform.pathStyle()));
    started.start();
    EXPECT_EQ(started.toolbar().pressedFilter(), 7);
    EXPECT_EQ(started.fileList().model().selectedRow(), 0);
}

// "Include subfolders" lists the subfolders' files at once, names an unreadable one on the
// note line, and comes back at the next start.
TEST_F(WindowLogicRestart, IncludeSubfoldersListsTheTreeAndComesBack) {
    folder.writeFile("Artist/Album/b.wav", test::MakeWav(1, 22050, 16, 4410));
    folder.makeFolder("Artist/Locked");
    // Rows found below the listed folder carry their path relative to it, so these names also tell
    // where a file was found.
    const auto names = [](MainWindowLogic& logic) {
        QStringList texts;
        for (int row = 0; row < logic.fileList().model().count(); ++row)
            texts << logic.fileList().model().fileName(row);
        return texts;
    };
    // The folder is given as a start request, so what is listed does not depend on a stored folder
    // or the home folder.
    const auto open = [this](MainWindowLogic& logic) {
        logic.setStartRequest(StartRequestOf({folder.path()}, platform.pathStyle()));
        logic.start();
    };
    {
        MainWindowLogic logic(platform, ProgramPathsOf(platform));
        open(logic);
        EXPECT_FALSE(logic.includeSubfolders());
        EXPECT_EQ(names(logic), QStringList{"a.wav"});
        int changes = 0;
        QObject::connect(&logic, &MainWindowLogic::includeSubfoldersChanged,
                         [&changes] { ++changes; });
        // The folder is locked just for the walk. Access comes back right after it, so that the
        // second run and the removal of the temporary folder are not hindered.
        ASSERT_TRUE(QFile::setPermissions(folder.filePath("Artist/Locked"), {}));
        logic.setIncludeSubfolders(true);
        QFile::setPermissions(folder.filePath("Artist/Locked"), QFileDevice::ReadOwner |
                                                                    QFileDevice::WriteOwner |
                                                                    QFileDevice::ExeOwner);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(names(logic), QStringList({"a.wav", "Artist/Album/b.wav"}));
        // Root can read the folder in spite of its permissions, so there is nothing to skip and no
        // note to expect.
        if (!test::runsAsRoot()) {
            EXPECT_EQ(logic.note(), "Skipped 1 subfolders that cannot be read: Artist/Locked");
        }
        EXPECT_EQ(logic.statusBar().panel(3), "Files: 2  ");
        ASSERT_TRUE(logic.Form_QueryClose());
    }
    EXPECT_TRUE(programSettings().contains("[FileList]\nIncludeSubfolders=true\n\n"));
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    open(logic);
    EXPECT_TRUE(logic.includeSubfolders());
    EXPECT_EQ(names(logic), QStringList({"a.wav", "Artist/Album/b.wav"}));
}

// A batch started while a walk is under way converts the list as it stands: the walk ends
// at once and adds no row behind the batch's back.
TEST_F(WindowLogicRestart, ABatchStartedDuringAWalkEndsIt) {
    // The files have headers but no samples, which keeps 30 x 40 = 1200 of them cheap to write
    // while giving the walk enough to do to be interrupted.
    const QByteArray empty = test::MakeWav(1, 22050, 16, 0);
    for (int a = 0; a < 30; ++a) {
        for (int i = 0; i < 40; ++i)
            folder.writeFile(QStringLiteral("Artist %1/%2.wav").arg(a).arg(i), empty);
    }
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    logic.fileList().setBrowseFolder(folder.path());
    logic.tbMain_ButtonMenuClick(1, "Ogg");
    logic.toolbar().setPressed(5, true);
    int rowsAtStart = -1;
    bool walkingAtStart = false;
    // This has to be queued before the walk begins. setIncludeSubfolders() handles events while it
    // walks, so the timer fires in the middle of it and the batch starts from inside the walk.
    QTimer::singleShot(0, &logic, [&] {
        walkingAtStart = logic.fileList().walking();
        logic.tbMain_ButtonClick(2);
        rowsAtStart = logic.fileList().model().count();
    });
    logic.setIncludeSubfolders(true);
    EXPECT_TRUE(walkingAtStart);
    ASSERT_TRUE(logic.runner().display().frEncode0Visible);
    EXPECT_FALSE(logic.fileList().walking());
    // Some rows but fewer than 1200 show that the walk was really cut short, neither before its
    // first file nor after its last.
    EXPECT_GT(rowsAtStart, 0);
    EXPECT_LT(rowsAtStart, 30 * 40);
    // The call has returned by now, so an equal count means that the interrupted walk added
    // nothing after the batch began.
    EXPECT_EQ(logic.fileList().model().count(), rowsAtStart);
}

// The note line names what a walk left out: the files past its bound, in both languages.
TEST_F(WindowLogicRestart, TheNoteSaysAWalkStoppedAtItsBound) {
    folder.writeFile("Artist/Album/b.wav", test::MakeWav(1, 22050, 16, 4410));
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    logic.fileList().setBrowseFolder(folder.path());
    // There are two files, a.wav and the one in the subfolder, so a bound of 1 leaves one of them
    // out.
    logic.fileList().setTreeFileBound(1);
    logic.setIncludeSubfolders(true);
    EXPECT_EQ(logic.fileList().model().count(), 1);
    EXPECT_EQ(logic.note(), "The list is incomplete: it stops at 1 files");
    // Changing the texts does not walk again, so the filter click that follows is what brings the
    // note in the new language.
    logic.ApplyUiTexts(UiLanguage::Russian);
    logic.tbMain_ButtonClick(7);  // Wav again: the same walk in the other language
    EXPECT_EQ(logic.note(), "Список неполон: он обрывается на 1 файлах");
}

// A later start's folder or file opens in the running window with its filter and row, and
// the window comes to the front; while a batch is shown only the window comes to the front.
TEST_F(WindowLogicRestart, AHandedOverFileOpensInTheRunningWindow) {
    folder.writeFile("Other/x.wav", test::MakeWav(1, 22050, 16, 4410));
    folder.writeFile("Other/y.wav", test::MakeWav(1, 22050, 16, 4410));
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    int fronts = 0;
    QObject::connect(&logic, &MainWindowLogic::frontRequested, [&fronts] { ++fronts; });
    logic.start();
    // A filter that would hide WAV files is set on purpose, so the file handed over has to bring
    // its own.
    logic.tbMain_ButtonClick(9);  // Ogg
    logic.openHandedOver(folder.filePath("Other/y.wav"));
    EXPECT_EQ(fronts, 1);
    EXPECT_EQ(logic.fileList().ListedFolder(), folder.filePath("Other/"));
    EXPECT_EQ(logic.toolbar().pressedFilter(), 7);
    EXPECT_EQ(logic.fileList().model().count(), 2);
    // The list holds x.wav and y.wav, so the selected row 1 is the file handed over and not just
    // the first one.
    EXPECT_EQ(logic.fileList().model().selectedRow(), 1);

    // A path that does not exist still brings the window to the front, but the list stays where it
    // was.
    logic.openHandedOver(folder.filePath("gone"));
    EXPECT_EQ(fronts, 2);
    EXPECT_EQ(logic.fileList().ListedFolder(), folder.filePath("Other/"));

    logic.openHandedOver(folder.path());
    EXPECT_EQ(logic.fileList().ListedFolder(), folder.path());
    logic.toolbar().setPressed(5, true);
    logic.tbMain_ButtonClick(1);
    ASSERT_TRUE(logic.runner().display().frEncode0Visible);
    logic.openHandedOver(folder.filePath("Other"));
    // Each of the four calls asked for the front: the file, the missing path, the folder, and this
    // one during the batch.
    EXPECT_EQ(fronts, 4);
    EXPECT_EQ(logic.fileList().ListedFolder(), folder.path()) << "the batch's list stays";
    // Drops and typed paths go through other entry points than a handed-over path, so each has to
    // respect the running batch by itself.
    logic.openDropped({folder.filePath("Other")});
    logic.openDropped({folder.filePath("Other/x.wav")});
    EXPECT_EQ(logic.openLocation(folder.filePath("Other")), "");
    EXPECT_EQ(logic.fileList().ListedFolder(), folder.path()) << "nor drops nor typed paths";
}

// A session end saves what a close saves, also while a batch runs, when a close is refused.
TEST_F(WindowLogicRestart, ASessionEndSavesAlsoWhileABatchRuns) {
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    logic.fileList().setBrowseFolder(folder.path());
    logic.fileList().FillFileList();
    logic.tbMain_ButtonMenuClick(1, "Ogg");
    logic.toolbar().setPressed(5, true);
    logic.tbMain_ButtonClick(2);
    ASSERT_TRUE(logic.runner().display().frEncode0Visible);
    // The refused close must not have saved anything. The record's absence is checked so that the
    // file found later can only come from the session end.
    ASSERT_FALSE(logic.Form_QueryClose());
    ASSERT_FALSE(QFile::exists(folder.filePath("kstrlwav.cfg")));

    logic.saveForSessionEnd();
    // The record has a fixed size, so comparing it shows that the file was written in full.
    EXPECT_EQ(QFileInfo(folder.filePath("kstrlwav.cfg")).size(), SettingsRecord::kSize);
    EXPECT_TRUE(programSettings().contains("LossyTarget=Ogg\n"));
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Without a settings record the program opens where the music is: the music folder when it
// exists, else the home folder, else the program drive's root. A stored folder still wins.
TEST_F(WindowLogicRestart, AFirstStartOpensTheMusicFolderElseHome) {
    // The music folder is only named here and not made, because each case decides whether it
    // exists.
    const QString home = folder.makeFolder("home");
    const QString music = folder.filePath("home/Music");
    struct Case {
        bool musicExists;
        bool homeGiven;
        QString listed;
    };
    // The second case names a music folder that does not exist and falls back to home. The third
    // has no home either, which leaves the root of the program's own path.
    const Case cases[] = {
        {true, true, music + "/"},
        {false, true, home + "/"},
        {false, false, platform.pathStyle().rootOfPath(folder.path())},
    };
    for (const Case& c : cases) {
        // Clears what the case before may have made. None of these runs is closed, so no settings
        // record is written and each round is a first start again.
        QDir(music).removeRecursively();
        if (c.musicExists) folder.makeFolder("home/Music");
        platform.setHomeFolder(c.homeGiven ? folder.filePath("home") : QString());
        platform.setMusicFolder(music);
        MainWindowLogic logic(platform, ProgramPathsOf(platform));
        logic.start();
        EXPECT_EQ(logic.fileList().ListedFolder(), c.listed) << c.listed.toStdString();
        // The tree has to stand on the folder that is listed, so both are compared with the same
        // path.
        EXPECT_EQ(
            logic.folderTree().tvMain().folderPath(logic.folderTree().tvMain().selectedNode()),
            c.listed);
    }

    // The last case left the music folder removed. It is made again so that the stored folder has
    // to win over one that could be opened.
    folder.makeFolder("home/Music");
    const QString stored = folder.makeFolder("Stored");
    SettingsRecord record;
    record.LastFolder = MakeTextField(stored);
    folder.writeFile("kstrlwav.cfg", WriteSettingsRecord(record));
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    // The stored path has no closing slash, and the listed folder gets one.
    EXPECT_EQ(logic.fileList().ListedFolder(), stored + "/");
}

}  // namespace
}  // namespace kw
