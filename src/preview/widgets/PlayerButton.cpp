/*
 * Paints one of two pictures depending on the highlight flag and turns pointer movement and the
 * Enter keys into signals. It doesn't change its own highlight: it emits pointerMoved, and whoever
 * owns the button answers through setHighlighted, which repaints only on a real change.
 */
#include "PlayerButton.h"

#include <QKeyEvent>
#include <QPainter>

#include "icons/Picture.h"

namespace kw {

PlayerButton::PlayerButton(const QString& normalPicture, const QString& highlightedPicture,
                           QWidget* parent)
    : QAbstractButton(parent), normal_(normalPicture), highlightedPicture_(highlightedPicture) {
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports movement only while a mouse button is held down, and hovering
    // would go unnoticed.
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
    paintPicture(painter, square, picture);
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
    // Auto-repeated presses are left to the base class, so holding Enter down does not click again
    // and again.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

}  // namespace kw
