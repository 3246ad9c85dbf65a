#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "Picture.h"

namespace kw {

void paintPicture(QPainter& painter, const QRectF& rect, const QString& resource) {
    QSvgRenderer(resource).render(&painter, rect);
}

namespace {
// The drawing itself: its ink is replaced by the colour asked for, in the text.
class SvgPicture : public InkablePicture {
public:
    SvgPicture(QByteArray svg, QByteArray storedInk)
        : svg_(std::move(svg)), storedInk_(std::move(storedInk)) {}

    void paint(QPainter& painter, const QRectF& rect, const QColor& ink) override {
        QByteArray svg = svg_;
        svg.replace(storedInk_, ink.name().toLatin1());
        QSvgRenderer(svg).render(&painter, rect);
    }

private:
    QByteArray svg_;
    QByteArray storedInk_;
};
}  // namespace

std::shared_ptr<InkablePicture> loadInkablePicture(const QString& resource,
                                                   const QByteArray& storedInk) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray svg = file.readAll();
    if (svg.isEmpty()) return nullptr;
    return std::make_shared<SvgPicture>(std::move(svg), storedInk);
}

}  // namespace kw
