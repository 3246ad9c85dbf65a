#pragma once

#include <QRect>
#include <array>

namespace kw {

// Where the main window's controls go for a given outer size, in twips. Each rectangle is
// relative to its container: the client area for the top-level controls, the panel for the
// controls inside one.
struct WindowLayout {
    QRect drvMain, frPlayer, frOptions, frInfo, tvMain, lstMain;
    int pbPlayWidth = 0;
    int lstMainColumn1 = 0;
    // The conversion area; it places its own boxes from its size (LayoutConversionArea).
    QRect frEncode0;
    QRect pbMain;
};

struct LayoutInput {
    int outerWidth = 0;       // Wout
    int outerHeight = 0;      // Hout
    int toolbarHeight = 0;    // Tb
    int driveListHeight = 0;  // Dh
    int pbPlayLeft = 1620;
    // The rows of frInfo: three, and one for each forecast beyond the third.
    int infoRows = 3;
    std::array<int, 5> lstMainColumns2to6{1100, 900, 1100, 1125, 1100};
};

inline constexpr int kMinimumOuterWidth = 12000;
inline constexpr int kMinimumOuterHeight = 9000;
// The client area when no stored placement exists.
inline constexpr int kInitialClientWidth = 13485;
inline constexpr int kInitialClientHeight = 10485;
// Toolbar pictures are 32 pixels at 15 twips per pixel; the gaps between groups 300 wide.
inline constexpr int kToolbarPicture = 480;
inline constexpr int kToolbarGap = 300;

// The rules assume the outer size is at least the minimum; the caller enforces it first.
WindowLayout ComputeWindowLayout(const LayoutInput& in);

// A window's outer frame brought into `room` (a screen's free area, in pixels): no larger
// than the room but never below `minimum`, and moved so as much of it as can lies inside,
// its top left corner first.
QRect FitFrameIntoRoom(const QRect& frame, const QRect& room, const QSize& minimum);
// The help window's first place: three quarters of the room each way (at most 900 x 760),
// centred, so its frame and title bar stay inside too.
QRect HelpWindowPlace(const QRect& room);

}  // namespace kw
