/*
 * Checks the frame that shows the selection statistics as a grid of labels. Each test builds the
 * frame on a SelectionStats object first and then changes only that object. The labels must follow
 * without a call to the frame, so the statistics have to outlive it. Places are given in twips and
 * turned into pixels with the frame's own scale.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "browser/widgets/InfoFrame.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {
namespace {

TEST(InfoFrame, LabelsSitAtTheirPlacesAndShowTheStatistics) {
    SelectionStats stats;
    InfoFrame frame(stats);
    // The expected places use the same scale as the frame, so the test does not depend on the font
    // or screen of the machine.
    const TwipScale scale = ScaleOf(&frame);
    frame.resize(scale.px(8325), scale.px(990));
    for (int i = 0; i < SelectionStats::kLabelCount; ++i) {
        EXPECT_EQ(frame.lblInfo(i)->objectName(), QStringLiteral("lblInfo_%1").arg(i));
    }
    EXPECT_EQ(frame.lblInfo(0)->pos(), scale.px(120, 180, 0, 0).topLeft());
    // Rows lie 240 twips apart: 180, 420 and 660 here, and 900 for the fourth row in the next
    // test.
    EXPECT_EQ(frame.lblInfo(4)->pos(), scale.px(1920, 420, 0, 0).topLeft());
    EXPECT_EQ(frame.lblInfo(8)->pos(), scale.px(2820, 660, 0, 0).topLeft());
    EXPECT_EQ(frame.lblInfo(11)->pos(), scale.px(4980, 660, 0, 0).topLeft());
    EXPECT_TRUE(frame.lblInfo(3)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(frame.lblInfo(10)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(frame.lblInfo(6)->alignment() & Qt::AlignLeft);
    EXPECT_EQ(frame.lblInfo(9)->text(), "0");

    stats.writeUiText(UiRow::lblInfo6, "Average Mp3 File Size:");
    // The two sizes are in KB: 4096 + 6144 = 10240 KB, or 10 MB. From 1411 to 192 kbit/s that
    // leaves 10 * 192 / 1411 = 1.36, shown as 1.4 MB.
    stats.UpdateSelectionStats(
        {StatsRow{"4096", "", "1411", "", "", true}, StatsRow{"6144", "", "1411", "", "", true}},
        false, {192, std::nullopt, std::nullopt}, TextEntries::of(UiLanguage::English));
    EXPECT_EQ(frame.lblInfo(6)->text(), "Average Mp3 File Size:");
    EXPECT_EQ(frame.lblInfo(9)->text(), "1.4 MB");
    EXPECT_EQ(frame.lblInfo(3)->text(), "2");
    // Every label is as wide as its text, so a value never reaches the caption beside it.
    for (int i : {3, 6, 9}) {
        QLabel* label = frame.lblInfo(i);
        // The width is checked after the texts have changed, so a label that kept its width from
        // the start would fail here.
        EXPECT_EQ(label->width(), label->sizeHint().width()) << i;
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << i;
    }
}

// Opus, the fourth lossy target, forecasts in a fourth row under the other forecasts.
TEST(InfoFrame, AForecastBeyondTheThirdGetsARowOfItsOwn) {
    // The label numbers below hold only for these counts, so another number of forecasts stops the
    // test at once.
    ASSERT_EQ(SelectionStats::forecastCount(), 4);
    ASSERT_EQ(SelectionStats::labelCount(), 14);
    ASSERT_EQ(SelectionStats::rowCount(), 4);
    SelectionStats stats;
    InfoFrame frame(stats);
    const TwipScale scale = ScaleOf(&frame);
    // One row taller than in the first test: 990 + 240 = 1230.
    frame.resize(scale.px(8325), scale.px(1230));
    EXPECT_EQ(frame.lblInfo(12)->pos(), scale.px(2820, 900, 0, 0).topLeft());
    EXPECT_EQ(frame.lblInfo(13)->pos(), scale.px(4980, 900, 0, 0).topLeft());
    EXPECT_TRUE(frame.lblInfo(13)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(frame.lblInfo(12)->alignment() & Qt::AlignLeft);
    EXPECT_EQ(frame.lblInfo(13)->text(), "0");

    stats.writeForecastCaptions(UiLanguage::English);
    EXPECT_EQ(frame.lblInfo(12)->text(), "Average Opus File Size:");
    // 10 MB of WAV at 1411 kbit/s: about 0.9 MB at 128 kbit/s.
    stats.UpdateSelectionStats(
        {StatsRow{"4096", "", "1411", "", "", true}, StatsRow{"6144", "", "1411", "", "", true}},
        false, {192, 192, 192, 128}, TextEntries::of(UiLanguage::English));
    EXPECT_EQ(frame.lblInfo(9)->text(), "1.4 MB");
    EXPECT_EQ(frame.lblInfo(13)->text(), "0.9 MB");
    stats.writeForecastCaptions(UiLanguage::Russian);
    EXPECT_EQ(frame.lblInfo(12)->text(), QString::fromUtf8("Прогноз - Размер Opus:"));
}

}  // namespace
}  // namespace kw
