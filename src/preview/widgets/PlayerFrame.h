#pragma once

#include <QGroupBox>
#include <array>

class QLabel;
class QProgressBar;

namespace kw {

class PlayerButton;
class PreviewPlayer;

// frPlayer: the four picture buttons, the elapsed time lblPlayTime, the caption lblPlay and
// the bar pbPlay, placed in twips inside the panel and mirroring the player's state.
class PlayerFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit PlayerFrame(PreviewPlayer& player, QWidget* parent = nullptr);

    // Accessible names and tooltips of play, stop, previous and next.
    void setButtonTexts(const std::array<QString, 4>& texts);
    // The bar reaches the panel's right edge; the window layout gives its width.
    void setProgressWidthTwips(int twips);
    PlayerButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeControls();
    void mirrorDisplay();
    void mirrorPictures();

    PreviewPlayer& player_;
    std::array<PlayerButton*, 4> buttons_{};
    QLabel* lblPlayTime_ = nullptr;
    QLabel* lblPlay_ = nullptr;
    QProgressBar* pbPlay_ = nullptr;
    int progressWidthTwips_ = 0;
};

}  // namespace kw
