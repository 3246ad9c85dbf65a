#include <gtest/gtest.h>

#include <QLocale>

#include "FakePlatform.h"
#include "app/MainWindowLogic.h"

namespace kw {
namespace {

using test::FakePlatform;

class WindowLogic : public ::testing::Test {
protected:
    WindowLogic() : logic(platform, ProgramPathsOf(platform)) {}
    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic;
};

TEST_F(WindowLogic, StartFillsProcessorAndFreeSpacePanels) {
    platform.setProcessorCount(16);
    platform.setFreeSpace({8, 512, 10000});  // 40 960 000 bytes = 39.0625 MiB
    logic.Start();
    EXPECT_EQ(logic.statusBar().panel(1), "CPU: 8  ");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 39.1 MB  ");
    EXPECT_EQ(logic.statusBar().panel(7), "English");
    EXPECT_EQ(logic.statusBar().panel(8), "Help");
    EXPECT_EQ(logic.title(), "Kestrelwave v2.6");
    EXPECT_FALSE(logic.toolbar().button(3).enabled);
    EXPECT_TRUE(logic.toolbar().button(7).pressed);
}

TEST_F(WindowLogic, StartOpensTheTreeAtTheProgramDriveRootAndListsIt) {
    platform.addFile("C:\\a.wav", 100);
    platform.addFolder("C:\\Music");
    logic.Start();
    EXPECT_EQ(logic.fileList().ListedFolder(), "C:\\");
    EXPECT_EQ(logic.folderTree().drvMain().drive(), "C:");
    EXPECT_EQ(logic.statusBar().panel(3), "Files: 0  ");  // the fake file holds no WAV header
}

TEST_F(WindowLogic, FatalFailureShowsItsMessageAndEndsTheProgram) {
    bool ended = false;
    logic.setTerminate([&] { ended = true; });
    static_cast<FolderTreeHost&>(logic).Fatal("Код ошибки: 5 09");
    EXPECT_TRUE(ended);
    ASSERT_EQ(platform.messages.size(), 1);
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
}

TEST_F(WindowLogic, FreeSpaceUsesTheLocaleSeparatorAndDropsTrailingZeros) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    logic.Start();
    platform.setFreeSpace({1, 1, 1048576ull * 12});
    logic.UpdateFreeSpacePanel("C:\\");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 12 MB  ");
    platform.setFreeSpace({8, 512, 10000});
    logic.UpdateFreeSpacePanel("C:\\");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 39,1 MB  ");
    platform.setFreeSpace({});
    logic.UpdateFreeSpacePanel("C:\\");
    EXPECT_EQ(logic.statusBar().panel(2), "Free Disk Space: 0 MB  ");
    QLocale::setDefault(previous);
}

TEST_F(WindowLogic, FilterButtonsSwitchBetweenEncodeAndDecodeButtons) {
    logic.Start();
    logic.tbMain_ButtonClick(8);
    EXPECT_FALSE(logic.toolbar().button(1).enabled);
    EXPECT_FALSE(logic.toolbar().button(2).enabled);
    EXPECT_TRUE(logic.toolbar().button(3).enabled);
    EXPECT_TRUE(logic.toolbar().button(8).pressed);
    EXPECT_FALSE(logic.toolbar().button(7).pressed);
    logic.tbMain_ButtonClick(7);
    EXPECT_TRUE(logic.toolbar().button(1).enabled);
    EXPECT_TRUE(logic.toolbar().button(2).enabled);
    EXPECT_FALSE(logic.toolbar().button(3).enabled);
}

TEST_F(WindowLogic, ToolbarClicksShowTheBusyPointerAndRestoreIt) {
    logic.Start();
    logic.tbMain_ButtonClick(9);
    EXPECT_EQ(platform.busyDepth, 0);
    EXPECT_GE(platform.busyCalls, 2);
}

TEST_F(WindowLogic, HelpOpensTheRussianHelpPage) {
    logic.Start();
    logic.tbMain_ButtonClick(13);
    EXPECT_EQ(platform.openedDocuments, QStringList({"C:\\Kestrelwave\\help\\rus\\index.htm"}));
}

TEST_F(WindowLogic, MenuChoiceRecaptionsTheButton) {
    logic.Start();
    logic.tbMain_ButtonMenuClick(2, "Tak");
    EXPECT_EQ(logic.toolbar().button(2).caption, "Tak");
    logic.tbMain_ButtonMenuClick(1, "Ogg");
    EXPECT_EQ(logic.toolbar().button(1).caption, "Ogg");
}

TEST_F(WindowLogic, LanguagePanelSwitchesEveryPanelAndBack) {
    platform.setProcessorCount(4);
    logic.Start();
    logic.statusBar().setPanel(6, "Average bitrate: 192 kbps  ");
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(logic.statusBar().panel(1), "Процессоров: 4  ");
    EXPECT_EQ(logic.statusBar().panel(2), "Свободно: 39.1 МБ  ");
    EXPECT_EQ(logic.statusBar().panel(6), "Поток: 192 Кб/с  ");
    EXPECT_EQ(logic.statusBar().panel(7), "Русский");
    EXPECT_EQ(logic.statusBar().panel(8), "Справка");
    EXPECT_EQ(logic.toolbar().button(5).caption, "Все файлы");
    EXPECT_EQ(logic.toolbar().button(11).caption, "Сжатые");
    logic.stbMain_PanelClick(6);  // other panels do nothing
    EXPECT_EQ(logic.language(), UiLanguage::Russian);
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(logic.statusBar().panel(1), "CPU: 4  ");
    EXPECT_EQ(logic.statusBar().panel(6), "Average bitrate: 192 kbps  ");
    EXPECT_EQ(logic.toolbar().button(13).caption, "Help");
}

TEST_F(WindowLogic, FinishedTitleIsRussianInBothLanguages) {
    logic.Start();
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
