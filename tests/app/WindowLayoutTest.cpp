/*
 * Pins the window geometry as plain numbers, with no widget involved. ComputeWindowLayout turns
 * the outer size, toolbar height and drive list height, in twips, into a rectangle for each
 * control, and several tests compare two layouts that differ in a single input. FitFrameIntoRoom
 * is separate: it works in screen pixels and moves or shrinks a window frame to suit the free
 * area.
 */
#include <gtest/gtest.h>

#include "app/WindowLayout.h"

namespace kw {
namespace {

// Fields not set here, such as infoRows, keep their defaults. A test that needs another value
// changes the returned copy.
LayoutInput input(int width, int height, int toolbar = 1020) {
    LayoutInput in;
    in.outerWidth = width;
    in.outerHeight = height;
    in.toolbarHeight = toolbar;
    in.driveListHeight = 315;
    return in;
}

TEST(WindowLayout, MatchesTheReferenceArrangementAt12000By9000) {
    const WindowLayout l = ComputeWindowLayout(input(12000, 9000));
    // Rectangles are x, y, width, height. Both columns end at the same height: 5520 + 2400 and
    // 6930 + 990 are both 7920.
    const std::pair<QRect, QRect> cases[] = {
        {l.drvMain, {60, 1080, 3285, 315}},    {l.frPlayer, {3405, 960, 8325, 465}},
        {l.tvMain, {60, 1455, 3285, 3945}},    {l.frOptions, {60, 5520, 3285, 2400}},
        {l.lstMain, {3405, 1455, 8325, 5415}}, {l.frInfo, {3405, 6930, 8325, 990}},
        {l.frEncode0, {0, -30, 12000, 7980}},  {l.pbMain, {120, 210, 8085, 660}},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
    // The first column gets what the others leave: 8325 - 5325 - 360 = 2640.
    EXPECT_EQ(l.lstMainColumn1, 8325 - (1100 + 900 + 1100 + 1125 + 1100) - 360);
}

// Each forecast row beyond the third makes frInfo 240 twips taller upwards, at the list's cost.
TEST(WindowLayout, AFourthInformationRowTakesItsHeightFromTheList) {
    const WindowLayout a = ComputeWindowLayout(input(12000, 9000));
    LayoutInput in = input(12000, 9000);
    in.infoRows = 4;
    const WindowLayout b = ComputeWindowLayout(in);
    // The top goes from 6930 to 6690 and the height from 990 to 1230, so the lower edge stays at
    // 7920.
    EXPECT_EQ(b.frInfo, QRect(3405, 6930 - 240, 8325, 990 + 240));
    EXPECT_EQ(b.frInfo.bottom(), a.frInfo.bottom());
    EXPECT_EQ(b.lstMain.height(), a.lstMain.height() - 240);
    EXPECT_EQ(b.pbMain.height(), a.pbMain.height() + 240);
    EXPECT_EQ(b.frOptions, a.frOptions);
}

TEST(WindowLayout, WiderWindowGrowsOnlyTheRightColumnAndTheConversionPanel) {
    const WindowLayout a = ComputeWindowLayout(input(12000, 9000));
    const WindowLayout b = ComputeWindowLayout(input(13000, 9000));
    EXPECT_EQ(b.tvMain, a.tvMain);
    EXPECT_EQ(b.frOptions, a.frOptions);
    EXPECT_EQ(b.lstMain.width(), a.lstMain.width() + 1000);
    EXPECT_EQ(b.frInfo.width(), a.frInfo.width() + 1000);
    EXPECT_EQ(b.frEncode0.width(), a.frEncode0.width() + 1000);
    EXPECT_EQ(b.lstMainColumn1, a.lstMainColumn1 + 1000);
}

// 400 twips more toolbar push the top edges down by 400 and the lower parts up by 400, so what
// lies between loses 800.
TEST(WindowLayout, TallerToolbarShortensTreeAndListByTwiceItsGrowth) {
    const WindowLayout a = ComputeWindowLayout(input(12000, 9000, 1020));
    const WindowLayout b = ComputeWindowLayout(input(12000, 9000, 1420));
    EXPECT_EQ(b.drvMain.top(), a.drvMain.top() + 400);
    EXPECT_EQ(b.frOptions.top(), a.frOptions.top() - 400);
    EXPECT_EQ(b.tvMain.height(), a.tvMain.height() - 800);
    EXPECT_EQ(b.lstMain.height(), a.lstMain.height() - 800);
}

// A laptop's 1366 x 768 screen with a 30-pixel panel on top.
TEST(WindowFrameFit, AFrameComesIntoTheScreensFreeAreaButNotBelowTheMinimum) {
    const QRect room(0, 30, 1366, 738);
    // The room ends at x = 1366 and y = 768. A 1000 x 700 frame hanging off both edges therefore
    // moves to 1366 - 1000 = 366 and 768 - 700 = 68. In the last case the minimum of 741 exceeds
    // the room's 738, so the top stays at 30 and the frame passes the lower edge by 3.
    const struct {
        QRect frame;
        QSize minimum;
        QRect fitted;
        const char* what;
    } cases[] = {
        {{100, 60, 1000, 700}, {800, 600}, {100, 60, 1000, 700}, "a frame that fits stays"},
        {{2, 0, 1112, 888}, {800, 600}, {2, 30, 1112, 738}, "too tall: as tall as the room"},
        {{0, 0, 700, 500}, {800, 600}, {0, 30, 800, 600}, "too small: the minimum"},
        {{600, 200, 1000, 700}, {800, 600}, {366, 68, 1000, 700}, "hanging off: moved in"},
        {{-50, 40, 1500, 750}, {800, 600}, {0, 30, 1366, 738}, "too wide: as wide as the room"},
        {{2, 0, 1112, 888},
         {988, 741},
         {2, 30, 1112, 741},
         "a minimum taller than the room: the minimum, its title bar in the room"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitFrameIntoRoom(c.frame, room, c.minimum), c.fitted) << c.what;
}

}  // namespace
}  // namespace kw
