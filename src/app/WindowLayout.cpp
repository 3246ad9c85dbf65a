#include "WindowLayout.h"

#include <algorithm>
#include <numeric>

namespace kw {

namespace {
int sum(const std::array<int, 5>& widths) {
    return std::accumulate(widths.begin(), widths.end(), 0);
}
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
    // A row of frInfo is 240 twips; the frame grows upwards, its bottom level with frOptions.
    const int infoHeight = 990 + 240 * std::max(0, in.infoRows - 3);
    l.frInfo = QRect(3405, l.frOptions.top() + 2400 - infoHeight, rightWidth, infoHeight);
    const int treeTop = l.drvMain.top() + dh + 60;
    l.tvMain = QRect(60, treeTop, 3285, l.frOptions.top() - treeTop - 120);
    l.lstMain = QRect(3405, treeTop, rightWidth, l.frInfo.top() - treeTop - 60);
    l.lstMainColumn1 = l.lstMain.width() - sum(in.lstMainColumns2to6) - 360;

    l.frEncode0 = QRect(0, -30, in.outerWidth, l.frOptions.top() + 2400 + 60);
    l.pbMain = QRect(120, 210, l.frInfo.width() - 240, l.frInfo.height() - 330);
    return l;
}

QRect FitFrameIntoRoom(const QRect& frame, const QRect& room, const QSize& minimum) {
    const QSize size = frame.size().boundedTo(room.size()).expandedTo(minimum);
    // A frame larger than the room starts at its top left, so the title bar stays reachable.
    const auto place = [](int at, int extent, int roomStart, int roomExtent) {
        return std::max(roomStart, std::min(at, roomStart + roomExtent - extent));
    };
    return {place(frame.left(), size.width(), room.left(), room.width()),
            place(frame.top(), size.height(), room.top(), room.height()), size.width(),
            size.height()};
}

QRect HelpWindowPlace(const QRect& room) {
    const QSize size(std::min(900, room.width() * 3 / 4), std::min(760, room.height() * 3 / 4));
    QRect place(QPoint(), size);
    place.moveCenter(room.center());
    return place;
}

}  // namespace kw
