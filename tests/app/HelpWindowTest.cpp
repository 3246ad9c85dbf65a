#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "app/MainWindowLogic.h"
#include "app/widgets/HelpWindow.h"
#include "app/widgets/MainWindow.h"

namespace kw {
namespace {

using test::FakePlatform;

// The main window with the real help page, on a system that may or may not have a viewer.
class HelpButton : public ::testing::Test {
protected:
    HelpButton() : logic(platform, pathsWithRealPage()), window(logic) {}

    ProgramPaths pathsWithRealPage() {
        ProgramPaths paths = ProgramPathsOf(platform);
        paths.HelpFile = qEnvironmentVariable("KW_SOURCE_DIR") + "/help/rus/index.htm";
        return paths;
    }
    HelpWindow* helpWindow() const { return window.findChild<HelpWindow*>(); }
    void pressHelp() {
        window.toolbarButton(ToolbarState::kHelp)->click();
        QApplication::processEvents();
    }

    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic;
    MainWindow window;
};

TEST_F(HelpButton, SystemViewerGetsThePageAndTheProgramShowsNothingItself) {
    logic.start();
    pressHelp();
    EXPECT_EQ(platform.openedDocuments.size(), 1);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_FALSE(helpWindow()->isVisible());
}

TEST_F(HelpButton, WithoutAViewerTheHelpWindowOpensAtTheLanguagesSection) {
    platform.openDocumentResult = false;
    logic.start();
    window.show();
    pressHelp();
    HelpWindow* help = helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "Kestrelwave Help");
    QTextBrowser* page = help->browser();
    EXPECT_EQ(page->source().fragment(), "english");
    EXPECT_TRUE(page->toPlainText().contains("trash"));
    EXPECT_FALSE(page->loadResource(QTextDocument::ImageResource, QUrl("main-window.png")).isNull())
        << "the page's picture is found beside it";
    const int englishTop = page->verticalScrollBar()->value();
    EXPECT_GT(englishTop, 100) << "the English section follows the Russian one";

    logic.stbMain_PanelClick(StatusBarState::kLanguagePanel);  // to Russian
    pressHelp();
    EXPECT_EQ(help->windowTitle(), QString::fromUtf8("Kestrelwave: справка"));
    EXPECT_EQ(page->source().fragment(), "russian");
    EXPECT_LT(page->verticalScrollBar()->value(), 20) << "the Russian section opens the page";
    EXPECT_TRUE(page->toPlainText().contains(QString::fromUtf8("корзину")));
}

// A viewer that fails slowly answers after the user has closed the window: the help page it
// opens must not keep the program running (Qt's own quit after the last window is cancelled
// by any window shown before it is handled).
TEST_F(HelpButton, AHelpPageOpeningAfterTheCloseDoesNotKeepTheProgramRunning) {
    platform.openDocumentResult = false;
    logic.start();
    window.show();
    QTimer::singleShot(0, &window, [this] {
        window.windowHandle()->close();  // as the window system's close request
        Q_EMIT logic.helpViewerMissing();
    });
    QTimer::singleShot(20000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0) << "the program ran on after its window was closed";
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace kw
