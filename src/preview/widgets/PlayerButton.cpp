#include "PlayerButton.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#ifdef KW_SVG_PICTURES
#include <QSvgRenderer>
#endif

namespace kw {

PlayerButton::PlayerButton(const QString& normalPicture, const QString& highlightedPicture,
                           QWidget* parent)
    : QAbstractButton(parent), normal_(normalPicture), highlightedPicture_(highlightedPicture) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
}

void PlayerButton::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    update();
}

void PlayerButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF square = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QString& picture = highlighted_ ? highlightedPicture_ : normal_;
#ifdef KW_SVG_PICTURES
    QSvgRenderer(picture).render(&painter, square);
#else
    // Without Qt Svg the build stored each picture rendered large; it is scaled down here.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, QImageReader(picture, "png").read());
#endif
    if (hasFocus()) {
        // A keyboard user sees where the focus is; the pictures alone do not show it.
        QPen pen(palette().color(QPalette::Highlight), 1.5);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75));
    }
}

void PlayerButton::mouseMoveEvent(QMouseEvent* event) {
    Q_EMIT pointerMoved();
    QAbstractButton::mouseMoveEvent(event);
}

void PlayerButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace kw
