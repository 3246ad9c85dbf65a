#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <new>

#include "FakePlatform.h"
#include "PaintProbe.h"
#include "TempFolder.h"
#include "app/MainWindowLogic.h"
#include "app/WindowLayout.h"
#include "app/widgets/MainWindow.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {
namespace {

using test::FakePlatform;

// The real main window on the offscreen platform, bound to its logic over a fake platform.
class Window : public ::testing::Test {
protected:
    Window() {
        logic.setTerminate([this] { ++ended; });
        logic.start();
    }
    void showAt(MainWindow& w, const QSize& outerTwips) {
        w.show();
        // As a window system frames a window before anyone can resize it.
        QElapsedTimer waited;
        waited.start();
        while (!w.placed() && waited.elapsed() < 30000) QApplication::processEvents();
        resizeOuter(w, outerTwips);
    }
    // As a window system resizes the window: Qt's own minimum size is not in the way.
    static void resizeOuter(MainWindow& w, const QSize& outerTwips) {
        const QSize extent = w.frameGeometry().size() - w.size();
        const TwipScale scale = ScaleOf(&w);
        w.windowHandle()->resize(
            QSize(scale.px(outerTwips.width()), scale.px(outerTwips.height())) - extent);
        // The window sizes itself back from the event loop, after the resize is handled.
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
    static QRect placed(const MainWindow& w, const char* name) {
        return w.findChild<QWidget*>(QString::fromLatin1(name))->geometry();
    }
    static QSize outerTwips(const MainWindow& w) {
        const TwipScale scale = ScaleOf(&w);
        return {scale.tw(w.frameGeometry().width()), scale.tw(w.frameGeometry().height())};
    }

    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic{platform, ProgramPathsOf(platform)};
    int ended = 0;
};

TEST_F(Window, AResizeBelowTheMinimumComesBackToIt) {
    MainWindow w(logic);
    showAt(w, {11000, 8000});
    const TwipScale scale = ScaleOf(&w);
    EXPECT_EQ(w.frameGeometry().size(),
              QSize(scale.px(kMinimumOuterWidth), scale.px(kMinimumOuterHeight)));
    // The right column is the outer width less 3675 (pixel edges may round by one).
    EXPECT_NEAR(placed(w, "lstMain").width(), scale.px(kMinimumOuterWidth - 3675), 1);
    EXPECT_NEAR(placed(w, "drvMain").width(), scale.px(3285), 1);
    resizeOuter(w, {kMinimumOuterWidth, 8000});
    EXPECT_EQ(outerTwips(w).height(), scale.tw(scale.px(kMinimumOuterHeight)));
    EXPECT_EQ(ended, 0);
}

TEST_F(Window, ATallerWindowMovesTheLowerPanelsDownAndStretchesTheLists) {
    MainWindow w(logic);
    showAt(w, {12000, 9000});
    const QRect options = placed(w, "frOptions"), info = placed(w, "frInfo");
    const QRect tree = placed(w, "tvMain"), list = placed(w, "lstMain");
    const QRect drives = placed(w, "drvMain");
    resizeOuter(w, {12000, 10000});
    const int taller = w.frameGeometry().height() - ScaleOf(&w).px(9000);
    ASSERT_GT(taller, 0);
    EXPECT_EQ(placed(w, "frOptions"), options.translated(0, taller));
    EXPECT_EQ(placed(w, "frInfo"), info.translated(0, taller));
    EXPECT_EQ(placed(w, "tvMain"), tree.adjusted(0, 0, 0, taller));
    EXPECT_EQ(placed(w, "lstMain"), list.adjusted(0, 0, 0, taller));
    EXPECT_EQ(placed(w, "drvMain").width(), drives.width()) << "the left column keeps its width";
}

TEST_F(Window, MinimisingAndRestoringKeepsTheLayout) {
    MainWindow w(logic);
    showAt(w, {13000, 10000});
    QList<QRect> before;
    for (const char* name :
         {"drvMain", "tvMain", "frOptions", "frPlayer", "lstMain", "frInfo", "frEncode_0"}) {
        before.append(placed(w, name));
    }
    w.showMinimized();
    QApplication::processEvents();
    w.showNormal();
    QApplication::processEvents();
    QList<QRect> after;
    for (const char* name :
         {"drvMain", "tvMain", "frOptions", "frPlayer", "lstMain", "frInfo", "frEncode_0"}) {
        after.append(placed(w, name));
    }
    EXPECT_EQ(after, before);
}

// The free-space panel's text is new at every tick of a batch: it repaints that panel, not
// the whole status bar. A text that needs another width moves the panels beside it, which
// are drawn in their new places.
TEST_F(Window, ANewPanelTextRepaintsThatPanelAndWhatMoved) {
    MainWindow w(logic);
    showAt(w, {12000, 9000});
    test::FinishRedraws();
    test::PaintProbe probe;
    for (int index = 1; index <= StatusBarState::kPanelCount; ++index)
        probe.watch(w.statusPanel(index));
    logic.statusBar().setPanel(2, logic.statusBar().panel(2) + " 1");
    test::FinishRedraws();
    EXPECT_EQ(probe.paints(w.statusPanel(2)), 1);
    for (int index : {1, 3, 8}) EXPECT_EQ(probe.paints(w.statusPanel(index)), 0) << index;
    EXPECT_TRUE(test::ShowsWhatAFullPaintDraws(w));

    probe.clear();
    const QRect before = w.statusPanel(3)->geometry();
    logic.statusBar().setPanel(3, logic.statusBar().panel(3) + " and a longer text");
    test::FinishRedraws();
    EXPECT_NE(w.statusPanel(3)->geometry().left(), before.left());
    EXPECT_GE(probe.paints(w.statusPanel(2)), 1);
    EXPECT_TRUE(test::ShowsWhatAFullPaintDraws(w));
}

// A window whose layout fails, as it would when memory runs out.
class FailingLayoutWindow : public MainWindow {
public:
    using MainWindow::MainWindow;

protected:
    void applyLayout() override { throw std::bad_alloc(); }
};

TEST_F(Window, AFailureDuringTheLayoutShowsItsCodeAndEndsTheProgram) {
    FailingLayoutWindow w(logic);
    showAt(w, {13000, 10000});
    ASSERT_FALSE(platform.messages.isEmpty());
    EXPECT_EQ(platform.messages.last().text, QString::fromUtf8("Код ошибки: 7 11"));
    EXPECT_EQ(platform.messages.last().icon, MessageIcon::Error);
    EXPECT_GE(ended, 1);
}

// The buttons show their tips; an encode button whose target cannot be encoded here shows
// why instead, as its menu entries do.
TEST(WindowTips, ToolbarButtonsSayWhatTheyDoOrWhyTheyCannot) {
    FakePlatform platform{PathFlavour::Windows};  // no Flac encoder in the codec folder
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    MainWindow w(logic);
    EXPECT_EQ(w.toolbarButton(1)->toolTip(), "Convert the selection to MP3");
    EXPECT_EQ(w.toolbarButton(2)->toolTip(), "Not available: the codec folder has no Flac encoder");
    EXPECT_EQ(w.toolbarButton(8)->toolTip(), "Show MP3 files");
    EXPECT_TRUE(w.toolbarButton(2)->menu()->toolTipsVisible());
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(w.toolbarButton(7)->toolTip(), QString::fromUtf8("Показать файлы WAV"));
}

// Alt+Down, F4 and the menu key open the format menus of buttons 1 and 2 as a combo box's
// list opens; Down alone still moves along the toolbar.
TEST(WindowMenus, TheFormatMenusOpenFromTheKeyboard) {
    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    MainWindow w(logic);
    w.show();
    QApplication::setActiveWindow(&w);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    } cases[] = {{Qt::Key_Down, Qt::AltModifier, true},
                 {Qt::Key_F4, Qt::NoModifier, true},
                 {Qt::Key_Menu, Qt::NoModifier, true},
                 {Qt::Key_Down, Qt::NoModifier, false}};
    for (int index : {1, 2}) {
        for (const auto& c : cases) {
            QToolButton* button = w.toolbarButton(index);
            button->setFocus();
            QWidget* popup = nullptr;
            // Runs inside the menu's own loop when it opens, after the key otherwise.
            QTimer::singleShot(0, &w, [&popup] {
                popup = QApplication::activePopupWidget();
                if (popup) popup->close();
            });
            QKeyEvent key(QEvent::KeyPress, c.key, c.modifiers);
            QApplication::sendEvent(button, &key);
            QApplication::processEvents();
            EXPECT_EQ(popup != nullptr, c.opens) << index << ", key " << c.key;
            if (popup) {
                EXPECT_EQ(popup, button->menu());
            }
        }
    }
}

TEST(WindowMenus, ATargetWhoseCoderOnlyDecodesIsDisabledWithItsReason) {
    FakePlatform platform{PathFlavour::Windows};
    for (const char* tool :
         {"flac.exe", "wavpack.exe", "ttaenc.exe", "takc.exe", "mac.exe", "mac.decode-only"}) {
        platform.addFile(QString("C:\\Kestrelwave\\codec\\") + tool, 1000);
    }
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    logic.start();
    MainWindow w(logic);
    QMenu* menu = w.toolbarButton(2)->menu();
    ASSERT_NE(menu, nullptr);
    for (QAction* entry : menu->actions()) {
        EXPECT_EQ(entry->isEnabled(), entry->text() != "Ape") << entry->text().toStdString();
    }
    const auto ape = [menu] {
        for (QAction* entry : menu->actions()) {
            if (entry->text() == "Ape") return entry->toolTip();
        }
        return QString();
    };
    EXPECT_EQ(ape(), "Not available: the Ape coder on this system can only decode");
    logic.stbMain_PanelClick(7);
    EXPECT_EQ(ape(),
              QString::fromUtf8("Недоступно: кодер Ape в этой системе умеет только декодировать"));
}

// A WAV file in a folder of the program's own, with coders the fake platform runs.
struct WavFolder {
    WavFolder() {
        platform.useRealFileSystem();
        platform.setProgramFolder(folder.path());
        folder.writeFile("a.wav", test::MakeWav(2, 44100, 16, 176400));
        for (const char* tool : {"flac", "lame"}) folder.writeFile(QString("codec/") + tool, "x");
    }
    test::TempFolder folder;
    FakePlatform platform{PathFlavour::Posix};
};

// The shown and active window listing that folder.
class WavFolderWindow : public ::testing::Test, protected WavFolder {
protected:
    WavFolderWindow() {
        logic.start();
        logic.fileList().setBrowseFolder(folder.path());
        logic.fileList().FillFileList();
        w.show();
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();
    }
    MainWindowLogic logic{platform, ProgramPathsOf(platform)};
    MainWindow w{logic};
};

// While a batch is shown, Tab walks through the conversion area only, and a covered
// encode button takes no key: a second batch never starts over the first one's files.
TEST_F(WavFolderWindow, TabStaysInTheConversionAreaAndCoveredButtonsTakeNoKeys) {
    logic.runner().setFinisher({});  // the scripted coder writes no audio
    w.toolbarButton(5)->click();     // All files
    w.toolbarButton(2)->click();     // Flac
    QApplication::processEvents();
    ASSERT_TRUE(logic.conversionAreaVisible());
    ASSERT_EQ(platform.processes().size(), 1);

    const QWidget* area = w.findChild<QWidget*>("frEncode_0");
    QSet<QString> reached, escaped;
    for (int press = 0; press < 40; ++press) {
        QWidget* focus = w.focusWidget();
        ASSERT_NE(focus, nullptr);
        (area->isAncestorOf(focus) ? reached : escaped).insert(focus->objectName());
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(focus, &tab);
    }
    EXPECT_TRUE(escaped.isEmpty())
        << QStringList(escaped.begin(), escaped.end()).join(", ").toStdString();
    EXPECT_TRUE(reached.contains("lstCode")) << "the walk went round the area";
    EXPECT_TRUE(reached.contains("cmbEncode_0"));

    for (int button : {1, 2, 8}) {
        QToolButton* covered = w.toolbarButton(button);
        covered->setFocus();
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent space(type, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(covered, &space);
        }
        covered->click();
    }
    QApplication::processEvents();
    EXPECT_EQ(platform.processes().size(), 1);
    EXPECT_TRUE(logic.toolbar().button(7).pressed);

    // Once the area is closed, the controls act again and the file list has the focus.
    platform.advance(1.0);
    platform.finishProcess(platform.processes()[0].handle, logic.runner().plan(0).writtenOutput(),
                           40000);
    logic.runner().tick();
    logic.runner().close();
    QApplication::processEvents();
    EXPECT_TRUE(w.toolbarButton(8)->isEnabled());
    EXPECT_EQ(w.focusWidget(), w.findChild<QWidget*>("lstMain"));
}

// "Include subfolders" sits after the filters under its accessible name; Ctrl+I toggles it
// like a click, and while a batch covers the list neither changes it.
TEST_F(WavFolderWindow, CtrlITogglesIncludeSubfolders) {
    folder.writeFile("Album/b.wav", test::MakeWav(2, 44100, 16, 176400));
    QToolButton* toggle = w.subfoldersButton();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName(), "Include subfolders");
    EXPECT_FALSE(toggle->isChecked());
    const auto pressCtrlI = [this] {
        QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
        QApplication::processEvents();
    };
    pressCtrlI();
    EXPECT_TRUE(logic.includeSubfolders());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(logic.fileList().model().count(), 2);
    toggle->click();
    EXPECT_FALSE(logic.includeSubfolders());
    EXPECT_EQ(logic.fileList().model().count(), 1);

    logic.runner().setFinisher({});
    w.toolbarButton(5)->click();  // All files
    w.toolbarButton(2)->click();  // Flac
    QApplication::processEvents();
    ASSERT_TRUE(logic.conversionAreaVisible());
    pressCtrlI();
    toggle->click();
    EXPECT_FALSE(logic.includeSubfolders());
    EXPECT_FALSE(toggle->isChecked());
}

// An encode click with nothing chosen says so on a line over the file list, which makes
// room for it; the window's close button during a batch says why it is refused.
TEST_F(WavFolderWindow, RefusalsShowTheirNoteOverTheListAndInTheArea) {
    const QWidget* list = w.findChild<QWidget*>("lstMain");
    const QRect listPlace = list->geometry();
    const auto* note = w.findChild<QLabel*>("lblListNote");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());

    w.toolbarButton(1)->click();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Nothing to convert: check files or press All files");
    EXPECT_EQ(note->geometry().top(), listPlace.top());
    EXPECT_GE(list->geometry().top(), note->geometry().bottom()) << "the list makes room";
    EXPECT_EQ(list->geometry().bottom(), listPlace.bottom());

    w.toolbarButton(5)->click();  // All files
    EXPECT_FALSE(note->isVisible());
    EXPECT_EQ(list->geometry(), listPlace);

    w.toolbarButton(2)->click();
    ASSERT_TRUE(logic.conversionAreaVisible());
    EXPECT_FALSE(w.close());
    const auto* areaNote = w.findChild<QWidget*>("frEncode_0")->findChild<QLabel*>("lblNote");
    EXPECT_TRUE(areaNote->isVisible());
    EXPECT_EQ(areaNote->text(), "Close the conversion area first");
}

}  // namespace
}  // namespace kw
