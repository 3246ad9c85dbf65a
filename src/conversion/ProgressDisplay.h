#pragma once

#include <QString>
#include <array>

namespace kw {

// The pictures of the slot indicators `imProc`, numbered as in the window's picture list.
enum class SlotPicture { Red = 1, Green = 2, Grey = 3 };

// What the conversion area shows besides the list, as the view mirrors it into the
// controls of the same names. Times are seconds; the bar's range is in seconds too.
struct ProgressDisplayState {
    // (0) elapsed time, (1) remaining time, (2) progress caption "Finished 3 of 10".
    std::array<QString, 3> lblEncodeTime;
    double pbMinimum = 0;
    double pbMaximum = 1;
    double pbValue = 0;
    bool pbVisible = false;
    bool lblEncodeTime1Visible = false;
    std::array<SlotPicture, 8> imProc{SlotPicture::Grey, SlotPicture::Grey, SlotPicture::Grey,
                                      SlotPicture::Grey, SlotPicture::Grey, SlotPicture::Grey,
                                      SlotPicture::Grey, SlotPicture::Grey};
    std::array<bool, 2> cmbEncodeEnabled{true, false};  // (0) Stop, (1) Close
    bool frEncode0Visible = false;
    // One line above the conversion list: files left out, files going to the trash.
    QString lblNote;

    bool operator==(const ProgressDisplayState&) const = default;
};

// Whole seconds from `start` to `now` (times of day); a day is added when now is not
// greater than start, so a span across midnight stays positive. Halves round to even.
qint64 ElapsedSeconds(double now, double start);

// The window title while a batch runs: the caption from the blank that ends `txtFinished`
// on, " (", the remaining time, ") - " and the plain title.
QString ProgressTitle(const QString& caption, const QString& remaining, const QString& txtFinished,
                      const QString& plainTitle);

}  // namespace kw
