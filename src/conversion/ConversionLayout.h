#pragma once

#include <array>

namespace kw {

// A rectangle in twips, relative to its container.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipsRect&) const = default;
};

// Initial widths of lstCode's columns 2 to 7, in twips.
constexpr std::array<int, 6> kLstCodeColumnWidths{1400, 1200, 1200, 600, 1400, 1000};

// The places inside the conversion area `frEncode`(0) for an area of the given size, so
// that its boxes line up with the columns and the information panel of the window below.
struct ConversionAreaLayout {
    TwipsRect frEncode1;  // list box
    TwipsRect frEncode2;  // summary box: Stop, Close, slot indicators
    TwipsRect frEncode3;  // progress box
    TwipsRect lstCode;    // inside frEncode1
    int lstCodeColumn1 = 0;
    TwipsRect pbEncode;  // inside frEncode3
    int lblEncodeTime2Left = 0;
    int lblEncodeTime2Width = 0;
    int lblEncodeTime1Left = 0;
};

// `columns2to6` is the sum of the widths of lstCode's columns after the first;
// `lblEncodeTime1Width` the width of the right time label's text.
ConversionAreaLayout LayoutConversionArea(int areaWidth, int areaHeight, int columns2to6,
                                          int lblEncodeTime1Width);

// Fixed places inside the boxes, in twips.
constexpr TwipsRect kCmbEncodeRect[2] = {{1410, 210, 1620, 300}, {1410, 570, 1620, 300}};
constexpr int kImProcSize = 135;
constexpr TwipsRect ImProcRect(int index) {
    return {120 + (index % 4) * 240, index < 4 ? 180 : 420, kImProcSize, kImProcSize};
}
constexpr int kLblEncodeTimeTop = 180;
constexpr int kLblEncodeTime0Left = 120;
constexpr int kLabelHeight = 195;
// The Log button, below the slot indicators and level with Close.
constexpr TwipsRect kCmdLogRect = {120, 570, 1170, 300};

}  // namespace kw
