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
    QRect frEncode0, frEncode2, frEncode3, frEncode1, lstCode;
    int lstCodeColumn1 = 0;
    QRect pbMain;
    int pbEncodeWidth = 0, pbEncodeHeight = 0;
    int lblEncodeTime2Left = 0, lblEncodeTime2Width = 0;
    int lblEncodeTime1Left = 0;
};

struct LayoutInput {
    int outerWidth = 0;   // Wout
    int outerHeight = 0;  // Hout
    int toolbarHeight = 0;    // Tb
    int driveListHeight = 0;  // Dh
    int pbPlayLeft = 1620;
    int pbEncodeTop = 420;
    int lblEncodeTime0Left = 120;
    int lblEncodeTime1Width = 0;
    std::array<int, 5> lstMainColumns2to6{1100, 900, 1100, 1125, 1100};
    std::array<int, 5> lstCodeColumns2to6{1400, 1200, 1200, 600, 1400};
};

inline constexpr int kMinimumOuterWidth = 12000;
inline constexpr int kMinimumOuterHeight = 9000;

// The rules assume the outer size is at least the minimum; the caller enforces it first.
WindowLayout ComputeWindowLayout(const LayoutInput& in);

}  // namespace kw
