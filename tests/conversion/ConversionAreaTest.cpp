/*
 * Drives the conversion area widget through whole batches on a fake platform and checks what the
 * user would see: positions, buttons, lamps, row marks, repaints, the replacement note and the log
 * panel. The runner holds the batch state and the area mirrors it. A test ends jobs with
 * finishSlot, and tick then lets the runner and the widgets catch up, so checks on the result of
 * an ended job come after a tick. The layout test needs no widget and works on the twip figures
 * alone.
 */
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <cstdlib>

#include "PaintProbe.h"
#include "RunnerFixture.h"
#include "TempFolder.h"
#include "conversion/ConversionLayout.h"
#include "conversion/widgets/ConversionArea.h"
#include "conversion/widgets/LogPanel.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw::test {
namespace {

// Pixels from twips and back may differ by one.
::testing::AssertionResult Near(const QRect& got, const QRect& want) {
    // The edges are compared, not the sizes, so each edge may be off by one on its own. A
    // rectangle one pixel too far left and one too far right still passes, although its width then
    // differs by two.
    const bool near =
        std::abs(got.left() - want.left()) <= 1 && std::abs(got.top() - want.top()) <= 1 &&
        std::abs(got.right() - want.right()) <= 1 && std::abs(got.bottom() - want.bottom()) <= 1;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << got.x() << "," << got.y() << " " << got.width() << "x" << got.height()
           << ", want " << want.x() << "," << want.y() << " " << want.width() << "x"
           << want.height();
}

// Places an area in a shown window, sized in twips through the widget's own scale so that the
// expected positions hold at any screen resolution. The runner comes from the base class and
// therefore exists before the area that takes it.
class Area : public RunnerFixture {
protected:
    Area() {
        window.resize(scale.px(12000), scale.px(8700));
        area.resize(scale.px(12000), scale.px(7980));  // the window at its minimum size
        // A child reports isVisible() as false while its window is hidden, so the visibility
        // checks need the window shown first.
        window.show();
    }
    // Asks the model directly instead of the view; a role without data for that cell comes back as
    // an invalid QVariant, which tests use to prove that a row carries no mark.
    QVariant cell(int row, int column, int role) const {
        QAbstractItemModel* model = area.lstCode()->model();
        return model->data(model->index(row, column), role);
    }
    // The order of these three members matters. The window must exist before the area that takes
    // it as parent, and the area before the scale that is read from it. On destruction the area
    // goes first and detaches itself, so the window does not try to delete a member as its child.
    QWidget window;
    ConversionArea area{runner, &window};
    const TwipScale scale = ScaleOf(&area);
};

TEST_F(Area, ControlsCarryTheirNamesAndFixedPlaces) {
    ASSERT_TRUE(startBatch(names(2), flacSetup()));
    EXPECT_EQ(area.objectName(), "frEncode_0");
    for (const char* name : {"frEncode_1", "frEncode_2", "frEncode_3", "lstCode", "cmbEncode_0",
                             "cmbEncode_1", "imProc_0", "imProc_7", "pbEncode", "lblEncodeTime_0",
                             "lblEncodeTime_1", "lblEncodeTime_2"}) {
        EXPECT_NE(area.findChild<QWidget*>(name), nullptr) << name;
    }
    const TwipScale& s = scale;
    EXPECT_TRUE(Near(area.cmbEncode(0)->geometry(), s.px(1410, 210, 1620, 300)));
    EXPECT_TRUE(Near(area.cmbEncode(1)->geometry(), s.px(1410, 570, 1620, 300)));
    EXPECT_TRUE(Near(area.imProc(5)->geometry(), s.px(360, 420, 135, 135)));
    EXPECT_TRUE(Near(area.frEncode(2)->geometry(), s.px(60, 6960, 3285, 990)));
    EXPECT_TRUE(Near(area.frEncode(3)->geometry(), s.px(3405, 6960, 8325, 990)));
    EXPECT_TRUE(Near(area.frEncode(1)->geometry(), s.px(60, 0, 11670, 6990)));
    EXPECT_TRUE(Near(area.lstCode()->geometry(), s.px(120, 210, 11415, 6630)));
    QHeaderView* header = area.lstCode()->header();
    EXPECT_EQ(header->sectionSize(1), s.px(1400));
    EXPECT_EQ(header->sectionSize(4), s.px(600));
    // Column 0 takes what the other columns leave of the list's 11415 twips, less 360. The widths
    // are added up in twips and converted back once, hence the tolerance of one pixel.
    int columns = 0;
    for (int c = 1; c < ConversionListModel::ColumnCount; ++c)
        columns += s.tw(header->sectionSize(c));
    EXPECT_NEAR(header->sectionSize(0), s.px(11415 - columns - 360), 1);
    EXPECT_TRUE(Near(area.pbEncode()->geometry(), s.px(120, 420, 8085, 450)));
}

// The area of a 12000 x 9000 window is 12000 x 7980; its boxes line up with the window's
// columns and information band, and follow the window's width.
TEST(ConversionAreaLayout, MatchesTheReferenceArrangementAndGrowsWithTheWindow) {
    // The boxes share their outer edges: the lower right one ends at 3405 + 8325 = 11730, as the
    // list's box does at 60 + 11670. The lower boxes start at 6960, 30 twips above the end of the
    // upper box at 6990.
    const ConversionAreaLayout l = LayoutConversionArea(12000, 7980, 5800, 0);
    EXPECT_EQ(l.frEncode1, (TwipsRect{60, 0, 11670, 6990}));
    EXPECT_EQ(l.frEncode2, (TwipsRect{60, 6960, 3285, 990}));
    EXPECT_EQ(l.frEncode3, (TwipsRect{3405, 6960, 8325, 990}));
    EXPECT_EQ(l.lstCode, (TwipsRect{120, 210, 11415, 6630}));
    const ConversionAreaLayout wider = LayoutConversionArea(13000, 7980, 5800, 0);
    // The extra 1000 twips go into the width of the list's box, while the lower left box keeps its
    // place and size.
    EXPECT_EQ(wider.frEncode1.width, l.frEncode1.width + 1000);
    EXPECT_EQ(wider.frEncode2, l.frEncode2);
}

TEST_F(Area, ItMirrorsTheBatchAndForwardsStopAndClose) {
    ASSERT_FALSE(area.isVisible());  // hidden until a batch starts
    // Five jobs on two slots leave three waiting, so the batch is still running when Stop is
    // pressed below.
    ASSERT_TRUE(startBatch(names(5), flacSetup(), 2));
    EXPECT_TRUE(area.isVisible());
    EXPECT_EQ(area.lblEncodeTime(2)->text(), "Finished 0 of 5");
    EXPECT_FALSE(area.pbEncode()->isVisible());
    EXPECT_FALSE(area.lblEncodeTime(1)->isVisible());
    EXPECT_TRUE(area.cmbEncode(0)->isEnabled());
    // Close stays disabled for as long as jobs run; Stop is the button that works during a batch.
    EXPECT_FALSE(area.cmbEncode(1)->isEnabled());
    tick();
    EXPECT_EQ(area.imProc(0)->picture(), SlotPicture::Red);
    // Two slots are in use, so the third lamp, index 2, stays grey.
    EXPECT_EQ(area.imProc(2)->picture(), SlotPicture::Grey);

    // The job ends without success, so its row turns red and bold and becomes the current one,
    // while row 1, still running, keeps the default font.
    finishSlot(1, 0, false);
    tick();
    EXPECT_EQ(cell(0, 1, Qt::ForegroundRole).value<QColor>(),
              RedOnBase(QApplication::palette().color(QPalette::Base)));
    EXPECT_TRUE(cell(0, 1, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(cell(1, 1, Qt::FontRole).isValid());
    EXPECT_EQ(area.lstCode()->currentIndex().row(), 0);

    area.cmbEncode(0)->click();
    EXPECT_TRUE(runner.StopRequested());
    EXPECT_FALSE(area.cmbEncode(0)->isEnabled());
    // Row 4 had not started when Stop was pressed, and it is marked at once, without waiting for a
    // tick.
    EXPECT_TRUE(cell(4, 1, Qt::FontRole).value<QFont>().bold());
    // Stop does not cut off the jobs already in the slots: both have to end before Close becomes
    // available.
    finishSlot(1, 9000);
    finishSlot(2, 9000);
    tick();
    EXPECT_TRUE(area.cmbEncode(1)->isEnabled());
    area.cmbEncode(1)->click();
    EXPECT_FALSE(area.isVisible());
}

// The jobs that end within a pass repaint the rows that changed, not the list's header, and
// scroll the list once; the window shows what a full paint draws, also once the list scrolls
// to follow the running rows.
TEST_F(Area, EndedJobsRepaintTheirRowsAndScrollTheListOnce) {
    // Sixty jobs are more than the 25 passes of two can end, so the batch is still running after
    // the loop and each pass has new jobs to start.
    ASSERT_TRUE(startBatch(names(60), flacSetup(), 2));
    tick();
    // Pending paints are flushed before the probe starts to watch, otherwise the first pass would
    // be charged with the drawing of the batch's start.
    FinishRedraws();
    QTreeView* list = area.lstCode();
    QWidget* rows = list->viewport();
    QWidget* header = list->header()->viewport();
    const int rowHeight = list->visualRect(list->model()->index(0, 0)).height();
    ASSERT_GT(rowHeight, 0);
    // Fifty rows end in the loop, so a list showing fewer than 40 is certain to scroll on the way.
    // On a taller list the scrolling checks would prove nothing.
    ASSERT_LT(rows->height(), 40 * rowHeight) << "the list must scroll within the batch";
    PaintProbe probe;
    probe.watch(rows);
    probe.watch(header);
    int scrolls = 0;
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, [&] { ++scrolls; });
    for (int pass = 0; pass < 25; ++pass) {
        probe.clear();
        scrolls = 0;
        finishSlot(1, 9000);
        finishSlot(2, 9000);
        tick();
        FinishRedraws();
        // The header is a widget with a viewport of its own, so a repaint of the whole list shows
        // up here even if the rows look right.
        EXPECT_EQ(probe.paints(header), 0) << "pass " << pass;
        EXPECT_EQ(probe.paints(rows), 1) << "pass " << pass;
        EXPECT_LE(scrolls, 1) << "pass " << pass;
        // The two ended rows, the two that took their slots and the rows scrolled into view.
        EXPECT_LE(probe.painted(rows).boundingRect().height(), 6 * rowHeight) << "pass " << pass;
        ASSERT_TRUE(ShowsWhatAFullPaintDraws(window)) << "pass " << pass;
    }
    EXPECT_GT(list->verticalScrollBar()->value(), 0);
    // 25 passes of two jobs end 50 rows, so the last ended one has index 49.
    EXPECT_EQ(list->currentIndex().row(), 49);
    // The row after the last ended one is in view.
    EXPECT_TRUE(rows->rect().contains(list->visualRect(list->model()->index(50, 0))));
}

// A batch that replaces files says so in a line above the list and marks those rows.
TEST_F(Area, TheNoteTakesALineAboveTheListAndReplacingRowsCarryAnIcon) {
    ASSERT_TRUE(startBatch(names(2), flacSetup()));
    EXPECT_FALSE(area.lblNote()->isVisible());
    // Taken while the note is hidden, as the measure for the list's place once the note appears.
    const QRect fullList = area.lstCode()->geometry();

    // The output of the second row now exists on the fake platform, so the next plan has one file
    // to replace, and row 1 is the one that gets the icon.
    platform.addFile(kFolder + "track02.flac", 100);
    ASSERT_TRUE(runner.PrepareBatch(flacSetup(), sourceOf(names(2))));
    EXPECT_TRUE(area.lblNote()->isVisible());
    EXPECT_EQ(area.lblNote()->text(), "1 existing file goes to the trash");
    // The note takes its line from the top of the list: the upper edge moves down and the lower
    // edge stays, so the boxes underneath need not move.
    EXPECT_GE(area.lstCode()->y(), area.lblNote()->geometry().bottom());
    EXPECT_EQ(area.lstCode()->geometry().bottom(), fullList.bottom());
    EXPECT_FALSE(cell(0, 0, Qt::DecorationRole).isValid());
    EXPECT_FALSE(cell(1, 0, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_EQ(cell(1, 0, Qt::ToolTipRole).toString(),
              "Replaces an existing file, which goes to the trash");
}

// The Log button opens the panel, which follows the batch and copies and saves its text;
// the row's menu copies that job's command lines.
TEST_F(Area, TheLogButtonShowsTheBatchsLogToCopyAndSave) {
    // The ampersand in the name has to come through unchanged, next to the " && " that joins the
    // commands of a job with more than one step.
    ASSERT_TRUE(startBatch({"a & b.flac", "c.flac"}, mp3Setup(), 1));
    tick();
    EXPECT_EQ(area.cmdLog()->accessibleName(), "Log");
    EXPECT_TRUE(Near(area.cmdLog()->geometry(), scale.px(120, 570, 1170, 300)));
    LogPanel* panel = area.logPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    area.cmdLog()->click();
    EXPECT_TRUE(panel->isVisible());
    auto* view = panel->findChild<QPlainTextEdit*>("txtLog");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->toPlainText(), BatchLogText(runner.log(), host.texts()));
    EXPECT_TRUE(view->toPlainText().contains("Step 1, 10:00:00: running"));
    // A coder's end reaches the shown panel.
    platform.process(runner.slot(1).handle)->exit = {false, 2, {}};
    // The exit code set on the fake process above must reach the open panel by the next tick,
    // without the panel being reopened.
    finishSlot(1, 0, false);
    tick();
    EXPECT_TRUE(view->toPlainText().contains("exit code 2")) << view->toPlainText().toStdString();

    panel->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), view->toPlainText());
    EXPECT_EQ(area.commandLinesOf(0), JobCommandLines(runner.log().jobs[0]));
    EXPECT_TRUE(area.commandLinesOf(0).contains(" && "));
    EXPECT_TRUE(area.commandLinesOf(0).contains("a & b.flac"));
    // The batch has two jobs, so row 5 lies past its end and gives an empty text instead of
    // reading outside the list.
    EXPECT_EQ(area.commandLinesOf(5), QString());

    // The open panel changes language together with the button: the finished step that read "exit
    // code 2" now reads in Russian, so its text is rebuilt and not just used for later lines.
    area.setLanguage(UiLanguage::Russian);
    EXPECT_EQ(area.cmdLog()->text(), "Журнал");
    EXPECT_TRUE(view->toPlainText().contains("код завершения 2"));
    TempFolder temp;
    ASSERT_TRUE(panel->saveTo(temp.filePath("журнал.txt")));
    QFile saved(temp.filePath("журнал.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The file is read without the Text flag, so the bytes must match exactly: UTF-8, with no byte
    // order mark and no converted line ends.
    EXPECT_EQ(saved.readAll(), view->toPlainText().toUtf8());
    // Saving does not create a missing folder. It returns false, and the panel then shows its note
    // to the user.
    EXPECT_FALSE(panel->saveTo(temp.filePath("no such folder/log.txt")));
    EXPECT_TRUE(panel->findChild<QLabel*>("lblLogNote")->isVisible());
}

}  // namespace
}  // namespace kw::test
