#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>

#include "Picture.h"

namespace kw {

void paintPicture(QPainter& painter, const QRectF& rect, const QString& resource) {
    // The build stored each picture rendered large; it is scaled down here.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect, QImageReader(resource, "png").read());
}

namespace {
// A picture rendered at build time with its ink black and with it white. Compositing is
// linear in the ink colour (premultiplied), so the white rendering less the black one is
// each pixel's ink coverage, and black plus coverage times a colour is the picture drawn
// in that colour, antialiased edges included.
class InkPair : public InkablePicture {
public:
    InkPair(const QByteArray& black, const QByteArray& white)
        : black_(
              QImage::fromData(black, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied)),
          white_(
              QImage::fromData(white, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied)) {
    }

    void paint(QPainter& painter, const QRectF& rect, const QColor& ink) override {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect, inkedWith(ink));
    }

private:
    // Pictures are painted on the GUI thread only, so the last colouring is kept unguarded.
    QImage inkedWith(const QColor& ink) {
        if (ink == lastInk_ && !last_.isNull()) return last_;
        QImage out = black_;
        if (white_.size() == black_.size()) {
            const int r = ink.red(), g = ink.green(), b = ink.blue();
            for (int y = 0; y < out.height(); ++y) {
                auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
                const auto* w = reinterpret_cast<const QRgb*>(white_.constScanLine(y));
                for (int x = 0; x < out.width(); ++x) {
                    const auto blend = [](int base, int whiteBase, int colour) {
                        return std::clamp(base + (whiteBase - base) * colour / 255, 0, 255);
                    };
                    o[x] = qRgba(blend(qRed(o[x]), qRed(w[x]), r),
                                 blend(qGreen(o[x]), qGreen(w[x]), g),
                                 blend(qBlue(o[x]), qBlue(w[x]), b), qAlpha(o[x]));
                }
            }
        }
        lastInk_ = ink;
        last_ = out;
        return out;
    }

    QImage black_;
    QImage white_;
    QColor lastInk_;
    QImage last_;
};
}  // namespace

// The ink was made black and white by the build: NAME.svg holds the black rendering,
// NAME.svg.white the white one.
std::shared_ptr<InkablePicture> loadInkablePicture(const QString& resource, const QByteArray&) {
    QFile black(resource);
    QFile white(resource + QStringLiteral(".white"));
    if (!black.open(QIODevice::ReadOnly) || !white.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray blackBytes = black.readAll();
    if (blackBytes.isEmpty()) return nullptr;
    return std::make_shared<InkPair>(blackBytes, white.readAll());
}

}  // namespace kw
