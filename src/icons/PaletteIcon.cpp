/*
 * Builds icons that redraw a stored picture on each request instead of keeping finished pixmaps.
 * PaletteIcon loads the picture and hands it to an icon engine, whose pixmap requests all end in
 * paint(), where the current palette colour is read.
 */
#include "PaletteIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <memory>

#include "Picture.h"

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void InitIconResources() { Q_INIT_RESOURCE(icons); }

namespace kw {

namespace {

// The colour the pictures are drawn with for their outlines; replaced by the palette's.
constexpr char kInk[] = "#101010";

class PaletteIconEngine : public QIconEngine {
public:
    explicit PaletteIconEngine(std::shared_ptr<InkablePicture> picture)
        : picture_(std::move(picture)) {}

    // save() and restore() keep the lowered opacity from reaching whatever the caller draws next.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        if (mode == QIcon::Disabled) painter->setOpacity(0.35);
        picture_->paint(*painter, rect, QGuiApplication::palette().color(QPalette::WindowText));
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // A 16x16 request at scale 2 gets 32x32 pixels.
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            paint(&painter, QRect(QPoint(0, 0), pixmap.size()), mode, state);
        }
        // Set only after painting: the rectangle above is in real pixels, and an earlier ratio
        // would enlarge the drawing twice.
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    // The copy shares the picture through the shared pointer; nothing is loaded again.
    QIconEngine* clone() const override { return new PaletteIconEngine(picture_); }
    QString key() const override { return QStringLiteral("kw-palette-svg"); }
    bool isNull() override { return picture_ == nullptr; }

private:
    std::shared_ptr<InkablePicture> picture_;
};

}  // namespace

QIcon PaletteIcon(const QString& name) {
    // The static makes the registration run once, before the first picture is loaded.
    static const bool registered = (InitIconResources(), true);
    (void)registered;
    std::shared_ptr<InkablePicture> picture =
        loadInkablePicture(QStringLiteral(":/icons/%1.svg").arg(name), kInk);
    if (!picture) return {};
    // QIcon takes ownership of the engine.
    return QIcon(new PaletteIconEngine(std::move(picture)));
}

}  // namespace kw
