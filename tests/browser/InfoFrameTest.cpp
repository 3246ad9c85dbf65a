#include <gtest/gtest.h>

#include <QLabel>

#include "browser/widgets/InfoFrame.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {
namespace {

TEST(InfoFrame, LabelsSitAtTheirPlacesAndShowTheStatistics) {
    SelectionStats stats;
    InfoFrame frame(stats);
    const TwipScale scale = ScaleOf(&frame);
    frame.resize(scale.px(8325), scale.px(990));
    for (int i = 0; i < SelectionStats::kLabelCount; ++i) {
        EXPECT_EQ(frame.lblInfo(i)->objectName(), QStringLiteral("lblInfo_%1").arg(i));
    }
    EXPECT_EQ(frame.lblInfo(0)->pos(), scale.px(120, 180, 0, 0).topLeft());
    EXPECT_EQ(frame.lblInfo(4)->pos(), scale.px(1920, 420, 0, 0).topLeft());
    EXPECT_EQ(frame.lblInfo(8)->pos(), scale.px(2820, 660, 0, 0).topLeft());
    EXPECT_EQ(frame.lblInfo(11)->pos(), scale.px(4980, 660, 0, 0).topLeft());
    EXPECT_TRUE(frame.lblInfo(3)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(frame.lblInfo(10)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(frame.lblInfo(6)->alignment() & Qt::AlignLeft);
    EXPECT_EQ(frame.lblInfo(9)->text(), "0");

    stats.writeUiText(UiRow::lblInfo6, "Average Mp3 File Size:");
    stats.UpdateSelectionStats(
        {StatsRow{"4096", "", "1411", "", "", true}, StatsRow{"6144", "", "1411", "", "", true}},
        false, {192, std::nullopt, std::nullopt}, TextEntries::of(UiLanguage::English));
    EXPECT_EQ(frame.lblInfo(6)->text(), "Average Mp3 File Size:");
    EXPECT_EQ(frame.lblInfo(9)->text(), "1.4 MB");
    EXPECT_EQ(frame.lblInfo(3)->text(), "2");
    // Every label is as wide as its text, so a value never reaches the caption beside it.
    for (int i : {3, 6, 9}) {
        QLabel* label = frame.lblInfo(i);
        EXPECT_EQ(label->width(), label->sizeHint().width()) << i;
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << i;
    }
}

}  // namespace
}  // namespace kw
