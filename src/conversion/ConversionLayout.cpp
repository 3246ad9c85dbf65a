#include "ConversionLayout.h"

namespace kw {

ConversionAreaLayout LayoutConversionArea(int areaWidth, int areaHeight, int columns2to6,
                                          int lblEncodeTime1Width) {
    // The area is as wide as the window and reaches 60 below the options panel; the right
    // column is the window width less 3675, the information band 990 high ends 30 above the
    // area's bottom edge.
    const int rightColumn = areaWidth - 3675;
    const int boxTop = areaHeight - 1020;
    ConversionAreaLayout l;
    l.frEncode2 = {60, boxTop, 3285, 990};
    l.frEncode3 = {3405, boxTop, rightColumn, 990};
    l.frEncode1 = {60, 0, 3285 + 60 + rightColumn, boxTop + 90 - 60};
    l.lstCode = {120, 210, l.frEncode1.width - 255, l.frEncode1.height - 360};
    l.lstCodeColumn1 = l.lstCode.width - columns2to6 - 360;
    const int pbTop = 420;
    l.pbEncode = {120, pbTop, rightColumn - 240, 990 - pbTop - 120};
    l.lblEncodeTime2Left = kLblEncodeTime0Left;
    l.lblEncodeTime2Width = l.pbEncode.width;
    l.lblEncodeTime1Left = l.pbEncode.width - lblEncodeTime1Width;
    return l;
}

}  // namespace kw
