/*
 * Checks the list view and its progress bar by sending them the mouse, key, tooltip and context
 * menu events a user would cause, then comparing the widgets with the FileList behind them. Most
 * tests put names into a fake platform, call FillFileList and look at rows, header or bar;
 * bitrates come from the names, so no audio is needed. The two tests of cue sheets switch to real
 * files and the real probes instead. Events are sent directly and handled before the call returns,
 * so a menu that blocks has to be answered by a timer set beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>

#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "browser/FileList.h"
#include "browser/widgets/FileListView.h"
#include "browser/widgets/FillProgressBar.h"
#include "cuesheet/SheetText.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {
namespace {

// Every enumerated file becomes a row; its bitrate is taken from the name ("b-96.mp3").
std::optional<AudioFileInfo> nameProbe(const QString&, const QString& name) {
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    // For "b-96.mp3" the hyphen is at 1 and the dot at 4, so two characters are taken from
    // position 2, giving 96.
    const qint32 kbps =
        QStringView(name).mid(dash + 1, name.indexOf(QLatin1Char('.')) - dash - 1).toInt();
    return AudioFileInfo{name, 1, 1, kbps, false, 44100, QStringLiteral("Stereo")};
}
// The masks of the filter are kept and only their probes are exchanged, so files are still chosen
// by type but their contents are never read.
QList<MaskProbe> nameProbes(TypeFilter filter) {
    QList<MaskProbe> table = MasksOf(filter);
    for (MaskProbe& mask : table) mask.probe = &nameProbe;
    return table;
}

// Press and release are both needed for a click. The release lists no button as held, because the
// left one has just gone up.
void click(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// As an event filter it sees paint events before the widget does. Returning false passes them on,
// so counting does not stop the painting.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The window owns the view and the bar, and both refer to the list. Declaring window after list
// means it is destroyed first, taking the two widgets with it while the list still exists.
class FileListViewTest : public ::testing::Test {
protected:
    FileListViewTest() : platform(PathFlavour::Posix), list(platform, host) {
        list.setMaskTable(&nameProbes);
        list.setTypeFilter(TypeFilter::Mp3);
        list.setBrowseFolder(QStringLiteral("/music"));
        auto* layout = new QVBoxLayout(&window);
        view = new FileListView(list, &window);
        bar = new FillProgressBar(list, &window);
        layout->addWidget(view);
        layout->addWidget(bar);
        window.resize(800, 400);
        window.show();
        // Direct repaints reach the screen only once the window is exposed.
        for (int i = 0; i < 100 && !window.windowHandle()->isExposed(); ++i) {
            // The window handle exists only once the window has been shown. The number of rounds
            // is limited so that a window that is never exposed can't hang the run.
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        }
        QCoreApplication::processEvents();
    }
    // Files go into /music, the folder the constructor chose. They become rows at the next
    // FillFileList.
    void addFiles(const QStringList& names) {
        for (const QString& name : names) platform.addFile(QStringLiteral("/music/") + name);
    }
    QStringList names() const {
        QStringList texts;
        for (int row = 0; row < list.model().count(); ++row) texts << list.model().fileName(row);
        return texts;
    }

    test::FakePlatform platform;
    test::FakeFileListHost host;
    FileList list;
    QWidget window;
    FileListView* view = nullptr;
    FillProgressBar* bar = nullptr;
};

TEST_F(FileListViewTest, NamesAndInitialColumnWidths) {
    EXPECT_EQ(view->objectName(), QStringLiteral("lstMain"));
    EXPECT_EQ(bar->objectName(), QStringLiteral("pbMain"));
    EXPECT_TRUE(bar->isHidden());
    const TwipScale scale = ScaleOf(view);
    const int twips[] = {1100, 900, 1100, 1125, 1100};
    // Column 0 is the file name and is set separately further down. Columns 1 to 5 here are the
    // ones columnTwips2to6 counts as 2 to 6.
    for (int column = 1; column < 6; ++column) {
        EXPECT_EQ(view->header()->sectionSize(column), scale.px(twips[column - 1])) << column;
    }
    EXPECT_EQ(view->columnTwips2to6(), (std::array<int, 5>{1100, 900, 1100, 1125, 1100}));
    view->header()->resizeSection(2, scale.px(1500));  // as a user's drag does
    // The dragged column reports its pixels converted back to twips, which rounding may keep from
    // being exactly 1500, so the expected value makes the same round trip. The columns left alone
    // must report their original numbers without such a loss.
    EXPECT_EQ(view->columnTwips2to6(),
              (std::array<int, 5>{1100, scale.tw(scale.px(1500)), 1100, 1125, 1100}));
    view->setFirstColumnTwips(4500);
    EXPECT_EQ(view->header()->sectionSize(0), scale.px(4500));
    EXPECT_TRUE(list.model().headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).toInt() &
                Qt::AlignRight);
}

TEST_F(FileListViewTest, ALongFileNameEndsInAnEllipsisAndShowsWholeAsATip) {
    const QString longName =
        QStringLiteral("a very long name of a live recording, remastered and extended-128.mp3");
    addFiles({"b-96.mp3", longName});
    list.FillFileList();
    ASSERT_EQ(names(), QStringList({longName, "b-96.mp3"}));
    // The column is made too narrow for the long name while "b-96.mp3" still fits. Pending events
    // are then handled before any cell is measured.
    view->header()->resizeSection(0, 200);
    QCoreApplication::processEvents();
    const auto tipOver = [&](int row) {
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QHelpEvent event(QEvent::ToolTip, cell.center(),
                         view->viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(view->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The row without a tip is asked first, since a tip still showing from the long name would be
    // taken for its own.
    EXPECT_EQ(tipOver(1), QString()) << "a name that fits has no tip";
    EXPECT_EQ(tipOver(0), longName);
}

// One track row is followed from its picture to its tip and its menu. The last two checks prove
// that the coding picked in the menu was stored for the sheet and that the list was read again
// with it.
TEST_F(FileListViewTest, ATrackRowHasItsPictureItsSheetAsATipAndAMenuOfCodings) {
    test::TempFolder folder;
    folder.writeFile("Album.wav", test::MakeWav(2, 44100, 16, 44100 * 4 * 2));
    // Titles in Windows-1251: uchardet's guess, which the user can change.
    folder.writeFile("Album.cue",
                     "TITLE \"\xC3\xF0\xF3\xEF\xEF\xE0 \xEA\xF0\xEE\xE2\xE8\"\nFILE \"Album.wav\" "
                     "WAVE\nTRACK 01 AUDIO\nTITLE \"\xC2\xEE\xE9\xED\xE0\"\nINDEX 01 00:00:00\n");
    // Sheet and image are real files here, so the fake file system and the name probes of the
    // constructor are both replaced before the fill.
    platform.useRealFileSystem();
    list.setMaskTable([](TypeFilter filter) { return MasksOf(filter); });
    list.setTypeFilter(TypeFilter::Wav);
    list.setBrowseFolder(folder.path());
    list.FillFileList();
    ASSERT_EQ(names(), QStringList({"Album.wav", QString::fromUtf8("01 Война")}));
    QCoreApplication::processEvents();

    // The picture stands between the check box and the text: gold only on the track's row.
    const auto goldPixels = [&](int row) {
        const QRect cell = view->visualRect(list.model().index(row, 0));
        const QImage image =
            view->viewport()
                ->grab(QRect(cell.left(), cell.top(), cell.height() * 3, cell.height()))
                .toImage();
        int gold = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                gold += c.red() > 150 && c.green() > 100 && c.green() < 190 && c.blue() < 90;
            }
        }
        return gold;
    };
    EXPECT_EQ(goldPixels(0), 0);
    EXPECT_GT(goldPixels(1), 5);

    const QRect cell = view->visualRect(list.model().index(1, 0));
    QHelpEvent help(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), "Track 1 of Album.cue\nText coding: WINDOWS-1251, guessed");

    // The context menu offers the codings with the sheet's own checked; a choice reads it anew.
    QStringList offered;
    QString checked;
    QStringList hidden;
    // The timer is set before the menu event is sent, because sending it does not return until the
    // menu has closed. The lambda runs in the menu's own event loop.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->accessibleName(), "Text coding of Album.cue");
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) continue;
            // The part before track 1 is a choice of its own, below the codings.
            if (action->menu() && action->menu()->objectName() == "mnuHiddenPart") {
                EXPECT_EQ(action->menu()->accessibleName(), "Hidden track before track 1");
                for (QAction* choice : action->menu()->actions())
                    hidden << choice->text() + (choice->isChecked() ? " *" : "");
                continue;
            }
            if (action->menu()) {
                EXPECT_EQ(action->menu()->accessibleName(), "Other codings");
                for (QAction* other : action->menu()->actions()) offered << other->text();
                continue;
            }
            offered << action->text();
            if (action->isChecked()) checked = action->text();
            // Only marked as active here. The Return key sent after the loop chooses it and closes
            // the menu, so all the entries are gathered before anything changes.
            if (action->text() == "KOI8-R") menu->setActiveAction(action);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &enter);
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, cell.center(),
                                view->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(view->viewport(), &menuEvent);
    // These values were filled in by the timer while the menu was open. Had no menu appeared, they
    // would still be empty.
    EXPECT_EQ(checked, "WINDOWS-1251");
    EXPECT_EQ(hidden, QStringList({"Leave out *", "Add to track 1"}));
    EXPECT_TRUE(offered.contains("UTF-8") && offered.contains("SHIFT_JIS"))
        << offered.join(' ').toStdString();
    EXPECT_EQ(list.sheetCoding(folder.filePath("Album.cue")), "KOI8-R");
    // The bytes of the title have not changed. Read as KOI8-R instead of Windows-1251, they give
    // these letters.
    EXPECT_EQ(names().value(1), QString::fromUtf8("01 бНИМЮ"));
}

// The menu key opens the menu of the current row; its hidden-part choice refills the list,
// and the first track then starts at the image's start.
TEST_F(FileListViewTest, TheMenuKeyOffersTheHiddenPartOfTheCurrentRowsSheet) {
    test::TempFolder folder;
    folder.writeFile("Album.wav", test::MakeWav(2, 44100, 16, 44100 * 4 * 2));
    folder.writeFile("Album.cue",
                     "FILE \"Album.wav\" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:30\n"
                     "TRACK 02 AUDIO\nINDEX 01 00:01:00\n");
    platform.useRealFileSystem();
    list.setMaskTable([](TypeFilter filter) { return MasksOf(filter); });
    list.setTypeFilter(TypeFilter::Wav);
    list.setBrowseFolder(folder.path());
    list.FillFileList();
    ASSERT_EQ(list.model().count(), 3);
    // The index 00:00:30 is 30 frames, and a frame is 1/75 second or 588 samples at 44100 Hz, so
    // the track starts at sample 17640.
    ASSERT_EQ(list.model().trackOf(1)->span.start, 30 * 588);
    // The second track is made current, while the event below carries a point in the top row. The
    // two rows differ, as they may when the menu key is pressed.
    view->setCurrentIndex(list.model().index(2, 0));
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QMenu* hidden = menu->findChild<QMenu*>("mnuHiddenPart");
        ASSERT_NE(hidden, nullptr);
        // trigger() acts on the choice but leaves the menu open, so the menu is closed afterwards
        // to let the blocked sendEvent return.
        for (QAction* action : hidden->actions()) {
            if (action->text() == "Add to track 1") action->trigger();
        }
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(1, 1),
                                view->viewport()->mapToGlobal(QPoint(1, 1)));
    QCoreApplication::sendEvent(view->viewport(), &menuEvent);
    EXPECT_EQ(list.hiddenPart(), HiddenPart::AddToFirstTrack);
    ASSERT_EQ(list.model().count(), 3);
    EXPECT_EQ(list.model().trackOf(1)->span.start, 0);
}

TEST_F(FileListViewTest, HeaderClickSortsThroughTheList) {
    addFiles({"b-96.mp3", "a-320.mp3", "c-128.mp3"});
    list.FillFileList();
    ASSERT_EQ(names(), QStringList({"a-320.mp3", "b-96.mp3", "c-128.mp3"}));
    QHeaderView* head = view->header();
    auto clickHeader = [&](int column) {
        // The point is a few pixels inside the column, since a press right on its edge would start
        // a resize instead of a sort.
        click(head->viewport(),
              QPoint(head->sectionViewportPosition(column) + 5, head->height() / 2));
    };
    // Bitrates sort as numbers; the second click reverses, with the header's arrow.
    clickHeader(3);
    // As text, 128 and 320 would come before 96. Only a comparison of numbers gives 96, 128, 320.
    EXPECT_EQ(names(), QStringList({"b-96.mp3", "c-128.mp3", "a-320.mp3"}));
    EXPECT_EQ(head->sortIndicatorSection(), 3);
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::AscendingOrder);
    clickHeader(3);
    EXPECT_EQ(names(), QStringList({"a-320.mp3", "c-128.mp3", "b-96.mp3"}));
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::DescendingOrder);
    // During a preview neither the order nor the arrow moves.
    list.model().setSortedMode(false);
    clickHeader(0);
    EXPECT_EQ(names(), QStringList({"a-320.mp3", "c-128.mp3", "b-96.mp3"}));
    EXPECT_EQ(head->sortIndicatorSection(), 3);
    EXPECT_EQ(head->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(FileListViewTest, CheckBoxClickUpdatesTheStatistics) {
    addFiles({"a-1.mp3", "b-2.mp3"});
    list.FillFileList();
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(list.model().index(1, 0));
    // The style reports a place for the check box only when the option says the item has one. The
    // click is then aimed at the middle of that box in row 1.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    click(view->viewport(), box.center());
    EXPECT_TRUE(list.model().isChecked(1));
    EXPECT_FALSE(list.model().isChecked(0));
    EXPECT_EQ(host.statsUpdates(), 2);  // one from the fill, one from the click
}

// The selection has to travel both ways: a row set in the model becomes the view's current row,
// and a click in the view sets the model's row. The click lands in column 2, away from the check
// box.
TEST_F(FileListViewTest, SelectedRowFollowsTheModelAndTheUser) {
    addFiles({"a-1.mp3", "b-2.mp3", "c-3.mp3"});
    list.FillFileList();
    list.model().setSelectedRow(2);
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(2, {}));
    click(view->viewport(), view->visualRect(list.model().index(0, 2)).center());
    EXPECT_EQ(list.model().selectedRow(), 0);
}

TEST_F(FileListViewTest, ProgressBarRepaintsAsALongFillAdvances) {
    QStringList files;
    for (int i = 0; i < 2000; ++i) files << QStringLiteral("t-%1.mp3").arg(i);
    addFiles(files);
    PaintCounter counter;
    bar->installEventFilter(&counter);
    QList<int> values;
    bool hiddenDuringFill = false;
    // The lambda runs inside the fill each time progress is reported. The report that comes when
    // the bar is already switched off is passed over, so the last value kept is one from the
    // running fill.
    QObject::connect(&list, &FileList::progressChanged, [&] {
        if (!list.progress().visible) return;
        if (!bar->isVisible()) hiddenDuringFill = true;
        values << bar->value();
    });
    list.FillFileList();  // no event loop runs: every paint counted comes from a direct repaint

    EXPECT_FALSE(hiddenDuringFill);
    EXPECT_GT(counter.paints, 100);
    EXPECT_GT(values.size(), 100);
    // The bar may pause but must not go back. The middle value is checked too, because a bar that
    // jumped to 2000 early on would also be sorted.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_LT(values[values.size() / 2], 2000);
    EXPECT_EQ(values.last(), 2000);
    EXPECT_EQ(bar->maximum(), 2000);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(list.model().count(), 2000);
}

// With a screen reader listening, each model reset of the list and each new value of the bar
// is an accessibility event sent over the bus (where QAbstractItemView::reset and
// QProgressBar::setValue emit them): a fill resets the list once and moves the bar's value
// in tenths, as often for 3000 files as for 30, while the bar is still painted at every step.
TEST_F(FileListViewTest, AFillTellsAsMuchForManyFilesAsForFew) {
    struct Told {
        int resets = 0;
        int values = 0;
    };
    Told told;
    QObject::connect(&list.model(), &QAbstractItemModel::modelReset, [&] { ++told.resets; });
    QObject::connect(bar, &QProgressBar::valueChanged, [&] { ++told.values; });
    PaintCounter counter;
    bar->installEventFilter(&counter);
    // Each size gets a folder of its own, such as /music/30/, so the second fill does not find the
    // files of the first. The counts are cleared after the folder is set, which leaves only what
    // the fill itself causes, and are returned as copies that the next run can't alter.
    const auto fillOf = [&](int files) {
        const QString folder = QStringLiteral("/music/%1/").arg(files);
        for (int i = 0; i < files; ++i)
            platform.addFile(folder + QStringLiteral("t-%1.mp3").arg(i));
        list.setBrowseFolder(folder);
        told = {};
        counter.paints = 0;
        list.FillFileList();
        return std::pair{told, counter.paints};
    };
    const auto [few, fewPaints] = fillOf(30);
    const auto [many, manyPaints] = fillOf(3000);
    ASSERT_EQ(list.model().count(), 3000);
    EXPECT_EQ(few.resets, 1);
    EXPECT_EQ(many.resets, 1);
    // Moving in tenths of 3000, the bar can take the values 0, 300, 600 and so on up to 3000,
    // which is eleven at most.
    EXPECT_LE(many.values, 11);
    EXPECT_EQ(many.values, few.values) << "no change of the bar's value per file";
    EXPECT_GE(fewPaints, 30) << "the bar is still painted as each file is read";
    EXPECT_GT(manyPaints, 100);
    // However coarse the steps, the bar must end at the full count.
    EXPECT_EQ(bar->value(), 3000);
}

}  // namespace
}  // namespace kw
