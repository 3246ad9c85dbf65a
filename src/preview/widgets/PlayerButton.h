#pragma once

#include <QAbstractButton>
#include <QString>

namespace kw {

// One of the four picture buttons imPlay(0..3): draws its picture of the normal or the
// highlighted set as vector art at the widget's size, takes keyboard focus, and is pressed
// with the mouse, Space or Enter. Pointer movement over it is reported, so the player can
// switch its picture set.
class PlayerButton : public QAbstractButton {
    Q_OBJECT
public:
    PlayerButton(const QString& normalPicture, const QString& highlightedPicture,
                 QWidget* parent = nullptr);

    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }
    QSize sizeHint() const override { return {20, 20}; }

Q_SIGNALS:
    void pointerMoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Resource names of the two pictures.
    QString normal_;
    QString highlightedPicture_;
    bool highlighted_ = false;
};

}  // namespace kw
