#include "WindowLayout.h"

#include <numeric>

namespace kw {

namespace {
int sum(const std::array<int, 5>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); }
}  // namespace

WindowLayout ComputeWindowLayout(const LayoutInput& in) {
    WindowLayout l;
    const int rightWidth = in.outerWidth - 3675;  // R: right of the left column, less the frame
    const int dh = in.driveListHeight;

    l.drvMain = QRect(60, in.toolbarHeight + 60, 3285, dh);
    l.frPlayer = QRect(3405, l.drvMain.top() - 120, rightWidth, dh + 150);
    l.pbPlayWidth = l.frPlayer.width() - in.pbPlayLeft;
    // The options panel's top is counted from the drive list's top, not from the toolbar.
    l.frOptions = QRect(60, in.outerHeight - l.drvMain.top() - 2400, 3285, 2400);
    l.frInfo = QRect(3405, l.frOptions.top() + 2400 - 990, rightWidth, 990);
    const int treeTop = l.drvMain.top() + dh + 60;
    l.tvMain = QRect(60, treeTop, 3285, l.frOptions.top() - treeTop - 120);
    l.lstMain = QRect(3405, treeTop, rightWidth, l.frInfo.top() - treeTop - 60);
    l.lstMainColumn1 = l.lstMain.width() - sum(in.lstMainColumns2to6) - 360;

    l.frEncode0 = QRect(0, -30, in.outerWidth, l.frOptions.top() + 2400 + 60);
    l.frEncode2 = QRect(60, l.frInfo.top() + 30, 3285, 990);
    l.frEncode3 = QRect(3405, l.frEncode2.top(), rightWidth, l.frEncode2.height());
    l.frEncode1 = QRect(60, 0, 3285 + 60 + rightWidth, l.frEncode2.top() + 90 - 0 - 60);
    l.lstCode = QRect(120, 210, l.frEncode1.width() - 255, l.frEncode1.height() - 360);
    l.lstCodeColumn1 = l.lstCode.width() - sum(in.lstCodeColumns2to6) - 360;

    l.pbMain = QRect(120, 210, l.frInfo.width() - 240, l.frInfo.height() - 330);
    l.pbEncodeWidth = l.frInfo.width() - 240;
    l.pbEncodeHeight = l.frInfo.height() - in.pbEncodeTop - 120;
    l.lblEncodeTime2Left = in.lblEncodeTime0Left;
    l.lblEncodeTime2Width = l.pbEncodeWidth;
    l.lblEncodeTime1Left = l.pbEncodeWidth - in.lblEncodeTime1Width;
    return l;
}

}  // namespace kw
