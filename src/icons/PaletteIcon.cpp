#include "PaletteIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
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

class PaletteIconEngine : public QIconEngine {
public:
    explicit PaletteIconEngine(QByteArray svg) : svg_(std::move(svg)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(0.35);
#ifdef KW_SVG_PICTURES
        QByteArray svg = svg_;
        const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
        svg.replace(kInk, ink.name().toLatin1());
        QSvgRenderer(svg).render(painter, rect);
#else
        // Without Qt Svg the picture was rendered at build time, in its own ink.
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawImage(rect, QImage::fromData(svg_, "PNG"));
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
    QIconEngine* clone() const override { return new PaletteIconEngine(svg_); }
    QString key() const override { return QStringLiteral("kw-palette-svg"); }
    bool isNull() override { return svg_.isEmpty(); }

private:
    QByteArray svg_;
};

}  // namespace

QIcon PaletteIcon(const QString& name) {
    static const bool registered = (InitIconResources(), true);
    (void)registered;
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QIcon(new PaletteIconEngine(file.readAll()));
}

}  // namespace kw
