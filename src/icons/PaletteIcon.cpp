#include "PaletteIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <memory>
#ifdef KW_SVG_PICTURES
#include <QSvgRenderer>
#else
#include <QImage>
#endif

static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace kw {

namespace {

// The colour the pictures are drawn with for their outlines; replaced by the palette's.
constexpr char kInk[] = "#101010";

#ifndef KW_SVG_PICTURES
// A picture rendered at build time with its ink black and with it white. Compositing is
// linear in the ink colour (premultiplied), so the white rendering less the black one is
// each pixel's ink coverage, and black plus coverage times a colour is the picture drawn
// in that colour, antialiased edges included.
class InkPair {
public:
    InkPair(const QByteArray& black, const QByteArray& white)
        : black_(
              QImage::fromData(black, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied)),
          white_(
              QImage::fromData(white, "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied)) {
    }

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

private:
    QImage black_;
    QImage white_;
    QColor lastInk_;
    QImage last_;
};
#endif

class PaletteIconEngine : public QIconEngine {
public:
#ifdef KW_SVG_PICTURES
    explicit PaletteIconEngine(QByteArray svg) : svg_(std::move(svg)) {}
#else
    PaletteIconEngine(QByteArray svg, std::shared_ptr<InkPair> pair)
        : svg_(std::move(svg)), pair_(std::move(pair)) {}
#endif

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(0.35);
#ifdef KW_SVG_PICTURES
        QByteArray svg = svg_;
        const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
        svg.replace(kInk, ink.name().toLatin1());
        QSvgRenderer(svg).render(painter, rect);
#else
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(
            rect, pair_->inkedWith(QGuiApplication::palette().color(QPalette::WindowText)));
#endif
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
#ifdef KW_SVG_PICTURES
    QIconEngine* clone() const override { return new PaletteIconEngine(svg_); }
#else
    QIconEngine* clone() const override { return new PaletteIconEngine(svg_, pair_); }
#endif
    QString key() const override { return QStringLiteral("kw-palette-svg"); }
    bool isNull() override { return svg_.isEmpty(); }

private:
    QByteArray svg_;
#ifndef KW_SVG_PICTURES
    std::shared_ptr<InkPair> pair_;
#endif
};

}  // namespace

QIcon PaletteIcon(const QString& name) {
    static const bool registered = (InitIconResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
#ifdef KW_SVG_PICTURES
    return QIcon(new PaletteIconEngine(file.readAll()));
#else
    // The build rendered each picture twice: its ink black here, white beside it.
    QFile white(file.fileName() + QStringLiteral(".white"));
    if (!white.open(QIODevice::ReadOnly)) return {};
    QByteArray black = file.readAll();
    auto pair = std::make_shared<InkPair>(black, white.readAll());
    return QIcon(new PaletteIconEngine(std::move(black), std::move(pair)));
#endif
}

}  // namespace kw
