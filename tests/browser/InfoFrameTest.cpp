#include <gtest/gtest.h>

#include <QLabel>

#include "browser/widgets/InfoFrame.h"
#include "platform/Twips.h"

namespace kw {
namespace {

TEST(InfoFrame, LabelsSitAtTheirPlacesAndShowTheStatistics) {
    SelectionStats stats;
    InfoFrame frame(stats);
    frame.resize(555, 66);
    for (int i = 0; i < SelectionStats::kLabelCount; ++i) {
        EXPECT_EQ(frame.lblInfo(i)->objectName(), QStringLiteral("lblInfo_%1").arg(i));
    }
    EXPECT_EQ(frame.lblInfo(0)->pos(), QPoint(TwipsToPixels(120), TwipsToPixels(180)));
    EXPECT_EQ(frame.lblInfo(4)->pos(), QPoint(TwipsToPixels(1920), TwipsToPixels(420)));
    EXPECT_EQ(frame.lblInfo(8)->pos(), QPoint(TwipsToPixels(2820), TwipsToPixels(660)));
    EXPECT_EQ(frame.lblInfo(11)->pos(), QPoint(TwipsToPixels(4980), TwipsToPixels(660)));
    EXPECT_TRUE(frame.lblInfo(3)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(frame.lblInfo(10)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(frame.lblInfo(6)->alignment() & Qt::AlignLeft);
    EXPECT_EQ(frame.lblInfo(9)->text(), "0");

    stats.WriteUiText(UiRow::lblInfo6, "Average Mp3 File Size:");
    stats.UpdateSelectionStats(
        {StatsRow{"4096", "", "1411", "", "", true}, StatsRow{"6144", "", "1411", "", "", true}},
        false, {192, std::nullopt, std::nullopt}, TextEntries::of(UiLanguage::English));
    EXPECT_EQ(frame.lblInfo(6)->text(), "Average Mp3 File Size:");
    EXPECT_EQ(frame.lblInfo(9)->text(), "1.4 MB");
    EXPECT_EQ(frame.lblInfo(3)->text(), "2");
    // Value labels keep a fixed box, so "2" ends where "1.4 MB" would.
    EXPECT_EQ(frame.lblInfo(3)->width(), TwipsToPixels(840));
}

}  // namespace
}  // namespace kw
