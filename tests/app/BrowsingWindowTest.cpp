#include <gtest/gtest.h>

#include <QtGlobal>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "app/MainWindowLogic.h"
#include "app/widgets/MainWindow.h"
#include "browser/FolderTreeModel.h"
#include "platform/NativeName.h"

namespace kw {
namespace {

// The program answers with paths in the system's own form.
QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

// The real window over the real file system: a home folder with a music folder, a hidden
// folder and an album of WAV files; the program's own folder beside it.
class BrowsingWindow : public ::testing::Test {
protected:
    BrowsingWindow() {
        platform.useRealFileSystem();
        platform.setProgramFolder(folder.makeFolder("program"));
        platform.addDrive(platform.pathStyle().driveOf(folder.path()));
        home = Native(folder.makeFolder("home"));
        platform.setHomeFolder(home);
        platform.setMusicFolder(Native(home + "/Music"));
        folder.makeFolder("home/.config/app");
        EXPECT_TRUE(test::markHidden(folder.filePath("home/.config")));
        for (const char* name : {"a.wav", "b.wav", "c.wav"})
            folder.writeFile(QString("home/Music/Album/") + name,
                             test::MakeWav(2, 44100, 16, 17640));
        folder.writeFile("home/Music/Album/d.mp3", {});
    }
    void show() {
        logic = std::make_unique<MainWindowLogic>(platform, ProgramPathsOf(platform));
        logic->setTerminate([] {});
        logic->start();
        window = std::make_unique<MainWindow>(*logic);
        window->show();
        QElapsedTimer waited;
        waited.start();
        while (!window->placed() && waited.elapsed() < 30000) QApplication::processEvents();
    }
    QStringList children(const QString& folderPath) {
        FolderTreeModel& model = logic->folderTree().tvMain();
        const QModelIndex node = model.nodeOfFolder(Native(folderPath));
        QStringList texts;
        for (int row = 0; row < model.rowCount(node); ++row)
            texts << model.nodeText(model.index(row, 0, node));
        return texts;
    }
    void drop(const QByteArray& uriList) {
        QMimeData data;
        data.setData("text/uri-list", uriList);
        const QPoint at = window->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &dropped);
        dropAccepted = enter.isAccepted() && dropped.isAccepted();
    }
    // As file managers write them: "file:///home/u/a.wav", "file:///C:/Users/u/a.wav".
    static QByteArray uri(const QString& path) {
        const QString slashed = QDir::fromNativeSeparators(path);
        const QByteArray start = slashed.startsWith('/') ? "file://" : "file:///";
        return start + EncodeNativeName(slashed).toPercentEncoding("/:") + "\r\n";
    }

    test::TempFolder folder;
    QString home;
    test::FakePlatform platform{PathFlavour::Posix};
    std::unique_ptr<MainWindowLogic> logic;
    std::unique_ptr<MainWindow> window;
    bool dropAccepted = false;
};

// Ctrl+L opens the field over the drive box; a typed path and Enter list it, "~" is home, and
// a path that is not there turns the field red with the reason and changes nothing.
TEST_F(BrowsingWindow, TypingAPathIntoLocationListsThatFolder) {
    show();
    QLineEdit* location = window->locationField();
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(location->accessibleName(), "Location");
    EXPECT_FALSE(location->isVisible());
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(location->isVisible());
    ASSERT_TRUE(location->hasFocus());
    location->clear();
    QTest::keyClicks(location, Native(home + "/Music/Album"));
    QTest::keyClick(location, Qt::Key_Return);
    EXPECT_EQ(logic->fileList().ListedFolder(), Native(home + "/Music/Album/"));
    EXPECT_EQ(logic->fileList().model().count(), 3);
    EXPECT_FALSE(location->isVisible()) << "an opened path closes the field";
    EXPECT_EQ(logic->folderTree().tvMain().folderPath(logic->folderTree().tvMain().selectedNode()),
              Native(home + "/Music/Album/"))
        << "the tree walked to it";

    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    location->clear();
    QTest::keyClicks(location, Native(home + "/Gone"));
    QTest::keyClick(location, Qt::Key_Return);
    EXPECT_TRUE(location->isVisible());
    EXPECT_TRUE(location->styleSheet().contains("color")) << "shown in red";
    EXPECT_EQ(location->toolTip(), Native(home + "/Gone: no such folder"));
    EXPECT_EQ(logic->note(), Native(home + "/Gone: no such folder"));
    EXPECT_EQ(logic->fileList().ListedFolder(), Native(home + "/Music/Album/"))
        << "nothing changed";

    // "~/" becomes the home folder as it is typed, and folder names complete below it.
    location->clear();
    QTest::keyClicks(location, "~/Mu");
    EXPECT_EQ(location->text(), Native(home + "/Mu"));
    QCompleter* completer = location->completer();
    ASSERT_NE(completer, nullptr);
    QElapsedTimer waited;
    waited.start();
    while (completer->currentCompletion() != Native(home + "/Music") && waited.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        completer->setCompletionPrefix(location->text());
    }
    EXPECT_EQ(completer->currentCompletion(), Native(home + "/Music"));
    location->setText("~/Music");  // pasted: "~" stays and is read on Enter
    QTest::keyClick(location, Qt::Key_Return);
    EXPECT_EQ(logic->fileList().ListedFolder(), Native(home + "/Music/"));
    if (test::kWindows) {
        // Typed in another case, a path opens as the system spells it, and the tree walks to it.
        QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
        location->clear();
        QTest::keyClicks(location, Native(home + "/Music/Album").toLower());
        QTest::keyClick(location, Qt::Key_Return);
        EXPECT_EQ(logic->fileList().ListedFolder(), Native(home + "/Music/Album/"));
        EXPECT_EQ(
            logic->folderTree().tvMain().folderPath(logic->folderTree().tvMain().selectedNode()),
            Native(home + "/Music/Album/"));
    }
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier);
    QTest::keyClick(location, Qt::Key_Escape);
    EXPECT_FALSE(location->isVisible());
}

// The drive box starts with Home and Music, which open those folders; a click on its text
// (not its arrow) opens the location field.
TEST_F(BrowsingWindow, TheDriveBoxOffersHomeAndMusicAndTakesATypedPath) {
    show();
    auto* drives = window->findChild<QComboBox*>("drvMain");
    ASSERT_NE(drives, nullptr);
    ASSERT_GE(drives->count(), 3);
    EXPECT_EQ(drives->itemText(0), "Home");
    EXPECT_EQ(drives->itemText(1), "Music");
    logic->openLocation(Native(home + "/Music/Album"));
    drives->setFocus();
    QTest::keyClick(drives, Qt::Key_Home);
    EXPECT_EQ(logic->fileList().ListedFolder(), Native(home + "/"));
    EXPECT_NE(drives->currentIndex(), 0) << "the box shows the drive of the opened folder";
    logic->ApplyUiTexts(UiLanguage::Russian);
    EXPECT_EQ(drives->itemText(0), QString::fromUtf8("Домашняя папка"));

    QTest::mouseClick(drives, Qt::LeftButton, {}, QPoint(8, drives->height() / 2));
    EXPECT_TRUE(window->locationField()->isVisible());
    EXPECT_EQ(window->locationField()->text(), Native(home + "/"));
}

// A dropped folder opens; dropped files open their folder under their filter with their rows
// checked; a folder whose name is not UTF-8 opens too.
TEST_F(BrowsingWindow, DroppedFoldersAndFilesOpen) {
    show();
    drop("# from a file manager\r\n" + uri(home + "/Music"));
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(logic->fileList().ListedFolder(), Native(home + "/Music/"));

    logic->tbMain_ButtonClick(8);  // MP3: the files bring their own filter
    const QString album = Native(home + "/Music/Album/");
    drop(uri(album + "c.wav") + uri(album + "a.wav"));
    EXPECT_EQ(logic->fileList().ListedFolder(), album);
    EXPECT_EQ(logic->toolbar().pressedFilter(), 7);
    const FileListModel& rows = logic->fileList().model();
    ASSERT_EQ(rows.count(), 3);
    QStringList checked;
    for (int row = 0; row < rows.count(); ++row)
        if (rows.isChecked(row)) checked << rows.fileName(row);
    EXPECT_EQ(checked, QStringList({"a.wav", "c.wav"}));
    EXPECT_EQ(rows.fileName(rows.selectedRow()), "c.wav");

#ifndef Q_OS_WIN  // a name that is no UTF-8 is a POSIX one
    const QByteArray odd = EncodeNativeName(home + "/Music/") + "caf\xe9";
    ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
    drop("file://" + odd.toPercentEncoding("/") + "\n");
    EXPECT_EQ(logic->fileList().ListedFolder(), DecodeNativeName(odd) + "/");
    ::rmdir(odd.constData());  // a name Qt's clean-up cannot spell
#endif
}

// Hidden folders are left out of the tree until Ctrl+H shows them; the choice is kept. F5
// reads the tree again.
TEST_F(BrowsingWindow, HiddenFoldersAreLeftOutUntilCtrlH) {
    show();
    ASSERT_EQ(logic->fileList().ListedFolder(), Native(home + "/Music/"))
        << "a first start opens the music";
    EXPECT_EQ(children(home), QStringList({"Music"}));
    // The keys work from the tree and the list, where the user is.
    auto* tree = window->findChild<QTreeView*>("tvMain");
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(children(home), QStringList({".config", "Music"}));
    auto* list = window->findChild<QTreeView*>("lstMain");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(children(home), QStringList({"Music"}));
    QTest::keyClick(window.get(), Qt::Key_H, Qt::ControlModifier);
    // F5 reads the opened folders again at once.
    folder.makeFolder("home/Music/New");
    QTest::keyClick(list, Qt::Key_F5);
    EXPECT_EQ(children(home + "/Music"), QStringList({"Album", "New"}));
    ASSERT_TRUE(logic->Form_QueryClose());
    QFile ini(logic->paths().SettingsFolder + "kestrelwave.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << ini.fileName().toStdString();
    EXPECT_TRUE(ini.readAll().contains("[Browser]\nShowHidden=true\n"));
}

// A header click sorts by the column with its arrow; the second click reverses both.
TEST_F(BrowsingWindow, AHeaderClickSortsWithTheArrowAndASecondReverses) {
    folder.writeFile("home/Music/Sizes/big.wav", test::MakeWav(2, 44100, 16, 1000000));
    folder.writeFile("home/Music/Sizes/small.wav", test::MakeWav(2, 44100, 16, 90000));
    folder.writeFile("home/Music/Sizes/mid.wav", test::MakeWav(2, 44100, 16, 300000));
    show();
    logic->openLocation(Native(home + "/Music/Sizes"));
    auto* list = window->findChild<QTreeView*>("lstMain");
    ASSERT_NE(list, nullptr);
    QHeaderView* header = list->header();
    EXPECT_TRUE(header->isSortIndicatorShown());
    const auto clickSize = [header] {
        const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    const FileListModel& rows = logic->fileList().model();
    const auto names = [&rows] {
        QStringList list;
        for (int row = 0; row < rows.count(); ++row) list << rows.fileName(row);
        return list;
    };
    clickSize();
    EXPECT_EQ(names(), QStringList({"small.wav", "mid.wav", "big.wav"}));
    EXPECT_EQ(header->sortIndicatorSection(), 1);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    clickSize();
    EXPECT_EQ(names(), QStringList({"big.wav", "mid.wav", "small.wav"}));
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
}

}  // namespace
}  // namespace kw
