#pragma once

// What a redraw painted, for tests of the views on the offscreen platform: the paint events
// of chosen widgets, and whether the window on the screen shows what a full paint of it would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace kw::test {

// The window's pending layouts and redraws, done.
inline void FinishRedraws() {
    for (int i = 0; i < 3; ++i) {
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// Counts the paint events of the widgets it watches, and the region they covered.
class PaintProbe : public QObject {
public:
    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        counts_.insert(widget, {});
    }
    void clear() {
        for (Count& count : counts_) count = {};
    }
    int paints(QWidget* widget) const { return counts_.value(widget).paints; }
    QRegion painted(QWidget* widget) const { return counts_.value(widget).region; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto found = counts_.find(static_cast<QWidget*>(watched));
            if (found != counts_.end()) {
                ++found->paints;
                found->region += static_cast<QPaintEvent*>(event)->region();
            }
        }
        return false;
    }

private:
    struct Count {
        int paints = 0;
        QRegion region;
    };
    QHash<QWidget*, Count> counts_;
};

// Painting only what changed must leave the window as a full paint draws it: the offscreen
// platform's picture of the window is what its redraws left, the widget's grab a fresh paint.
inline ::testing::AssertionResult ShowsWhatAFullPaintDraws(QWidget& window) {
    FinishRedraws();
    const QImage shown =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage full = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != full.size())
        return ::testing::AssertionFailure()
               << "shown " << shown.width() << "x" << shown.height() << ", full paint "
               << full.width() << "x" << full.height();
    int differing = 0;
    QRect where;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(full.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (a[x] == b[x]) continue;
            ++differing;
            where |= QRect(x, y, 1, 1);
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ from a full paint, within " << where.x() << ","
           << where.y() << " " << where.width() << "x" << where.height();
}

}  // namespace kw::test
