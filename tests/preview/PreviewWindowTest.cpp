/*
 * Checks how the window's logic starts and stops its preview player, with FakePlatform taking the
 * place of the system. The fixture lists three Ogg files, and playSecondRow() starts one and
 * returns the handle of its process. Each test then does something that ends or moves the
 * playback, such as a refill, a batch, Next or a close, and reads the handle's flag, the player's
 * state or the title. No event loop runs, so the tests call the timer handler themselves and move
 * the time with advance().
 */
#include <gtest/gtest.h>

#include <QFile>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "app/MainWindowLogic.h"

namespace kw {
namespace {

using test::FakePlatform;

// Opens no file, so the listed files need no real audio in them. The 10 s come back as 0:00:10 in
// the window's title.
std::optional<AudioFileInfo> tenSecondProbe(const QString&, const QString& fileName) {
    AudioFileInfo info;
    info.fileName = fileName;
    info.sizeKb = 100;
    info.durationSeconds = 10;
    info.bitrateKbps = 128;
    info.sampleRateHz = 44100;
    info.channelText = QStringLiteral("Stereo");
    return info;
}

// Ignores the filter it is asked for: whichever one is pressed, the list holds the .ogg files.
QList<MaskProbe> anyFilter(TypeFilter) {
    return {MaskProbe{QStringLiteral(".ogg"), &tenSecondProbe}};
}

// The player inside the window's logic: every way the list goes away stops it first.
class PreviewInWindow : public ::testing::Test {
protected:
    // The fill comes last, since it depends on the mask table, the pressed filter and the browse
    // folder set before it.
    PreviewInWindow() : logic(platform, ProgramPathsOf(platform)) {
        for (const char* name : {"C:\\Music\\a.ogg", "C:\\Music\\b.ogg", "C:\\Music\\c.ogg"})
            platform.addFile(name, 100);
        logic.setTerminate([] {});
        logic.fileList().setMaskTable(&anyFilter);
        logic.start();
        logic.tbMain_ButtonClick(9);  // the Ogg filter
        logic.fileList().setBrowseFolder(QStringLiteral("C:\\Music"));
        logic.fileList().FillFileList();
    }

    // Plays row 2 and returns its decoder.
    ProcessHandle playSecondRow() {
        logic.fileList().model().setSelectedRow(1);
        logic.preview().imPlay_Click(PreviewPlayer::PlayButton);
        logic.preview().tmrPlay_Timer();
        const QList<ProcessHandle> running = platform.runningHandles();
        return running.size() == 1 ? running.first() : 0;
    }

    // Declared before `logic`, whose initialiser uses it; members are built in the order of their
    // declaration.
    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic;
};

TEST_F(PreviewInWindow, PlayingRowIsBoldSelectedUnsortedAndNamedInTheTitle) {
    ASSERT_EQ(logic.fileList().model().count(), 3);
    ASSERT_NE(playSecondRow(), 0u);
    const FileListModel& model = logic.fileList().model();
    EXPECT_TRUE(model.isBold(1));
    EXPECT_EQ(model.selectedRow(), 1);
    EXPECT_FALSE(model.sortedMode());
    const auto* process = platform.process(platform.runningHandles().first());
    EXPECT_TRUE(process->request.commandLine.endsWith(R"(codec\oggdec.exe" -p "C:\Music\b.ogg")"))
        << process->request.commandLine.toStdString();
    // The title holds the file's whole length, not the elapsed time: four seconds into the file it
    // still says 0:00:10.
    platform.advance(4.0);
    logic.preview().tmrPlay_Timer();
    EXPECT_EQ(logic.title(), "b.ogg (0:00:10) - Kestrelwave v2.6");
    logic.preview().imPlay_Click(PreviewPlayer::StopButton);
    EXPECT_EQ(logic.title(), "Kestrelwave v2.6");
    EXPECT_TRUE(model.sortedMode());
}

// The handle is kept from before the refill, because the fake platform still answers for a process
// after its end and its `terminated` flag can then be read.
TEST_F(PreviewInWindow, ARefillStopsThePreviewAndLeavesPlayIndexAt1) {
    const ProcessHandle decoder = playSecondRow();
    ASSERT_NE(decoder, 0u);
    logic.fileList().FillFileList();
    EXPECT_TRUE(platform.process(decoder)->terminated);
    EXPECT_EQ(logic.preview().state(), PlayerState::Idle);
    EXPECT_EQ(logic.preview().PlayIndex(), 1);
    EXPECT_EQ(logic.preview().display().lblPlayTime, "0:00:00");
    EXPECT_EQ(logic.title(), "Kestrelwave v2.6");
    logic.preview().imPlay_Click(PreviewPlayer::PreviousButton);
    EXPECT_EQ(logic.preview().state(), PlayerState::Idle)
        << "previous does nothing right after a fill";
}

TEST_F(PreviewInWindow, StartingABatchStopsThePreview) {
    const ProcessHandle decoder = playSecondRow();
    ASSERT_NE(decoder, 0u);
    // With All files pressed the batch needs no checked rows.
    logic.toolbar().setPressed(ToolbarState::kAllFiles, true);
    logic.tbMain_ButtonClick(3);  // decode every listed Ogg file
    EXPECT_TRUE(platform.process(decoder)->terminated);
    EXPECT_EQ(logic.preview().state(), PlayerState::Idle);
}

// A list with its subfolders plays each row from its own folder, and Next goes on across
// folders in the list's order.
TEST_F(PreviewInWindow, PlaysRowsOfSubfoldersFromTheirOwnFolders) {
    // Both files are added before the subfolders are switched on, as that call fills the list
    // again by itself.
    platform.addFile("C:\\Music\\Artist\\Album\\d.ogg", 100);
    platform.addFile("C:\\Music\\Artist\\e.ogg", 100);
    logic.setIncludeSubfolders(true);
    QStringList names;
    for (int row = 0; row < logic.fileList().model().count(); ++row)
        names << logic.fileList().model().fileName(row);
    // The order is that of the relative paths compared without regard to case: a.ogg comes before
    // Artist because '.' sorts before 'r', and Artist\Album\d.ogg before Artist\e.ogg because 'A'
    // sorts before 'e'. Index 1 is therefore d.ogg now.
    EXPECT_EQ(names,
              QStringList({"a.ogg", "Artist\\Album\\d.ogg", "Artist\\e.ogg", "b.ogg", "c.ogg"}));
    ASSERT_NE(playSecondRow(), 0u);
    // Empty unless exactly one process runs, so the check after Next also fails if the first
    // decoder is still going.
    const auto playing = [this] {
        const QList<ProcessHandle> running = platform.runningHandles();
        return running.size() == 1 ? platform.process(running.first())->request.commandLine
                                   : QString();
    };
    EXPECT_TRUE(playing().endsWith(R"(-p "C:\Music\Artist\Album\d.ogg")"))
        << playing().toStdString();
    logic.preview().imPlay_Click(PreviewPlayer::NextButton);
    logic.preview().tmrPlay_Timer();
    EXPECT_TRUE(playing().endsWith(R"(-p "C:\Music\Artist\e.ogg")")) << playing().toStdString();
}

// Closing writes the settings file, so this window lives in a real folder.
TEST(PreviewInClosingWindow, ClosingTheWindowStopsThePreview) {
    test::TempFolder folder;
    FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    platform.setProgramFolder(folder.path());
    folder.writeFile("a.ogg", "OggS");
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.fileList().setMaskTable(&anyFilter);
    logic.start();
    logic.tbMain_ButtonClick(9);
    logic.fileList().setBrowseFolder(folder.path());
    logic.fileList().FillFileList();
    logic.fileList().model().setSelectedRow(0);
    logic.preview().imPlay_Click(PreviewPlayer::PlayButton);
    logic.preview().tmrPlay_Timer();
    ASSERT_EQ(platform.runningHandles().size(), 1);
    // Taken before the close, after which the decoder no longer counts as running.
    const ProcessHandle decoder = platform.runningHandles().first();
    EXPECT_TRUE(logic.Form_QueryClose());
    EXPECT_TRUE(platform.process(decoder)->terminated);
    EXPECT_TRUE(QFile::exists(folder.filePath("kstrlwav.cfg")));
}

}  // namespace
}  // namespace kw
