/*
 * Builds the player panel and keeps it in step with a PreviewPlayer. Clicks and pointer movement
 * go to the player by button index; its displayChanged and picturesChanged signals come back to
 * the two mirror methods, which copy its state into the widgets. Positions are kept in twips and
 * turned into pixels by a scale taken from this widget, so placeControls runs again when the font
 * changes.
 */
#include "PlayerFrame.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <algorithm>

#include "PlayerButton.h"
#include "platform/Twips.h"
#include "platform/widgets/FontTwipScale.h"
#include "preview/PreviewPlayer.h"

// The pictures live in this static library; the linker keeps them only when asked for.
static void initPlayerPictures() { Q_INIT_RESOURCE(PlayerPictures); }

namespace kw {

namespace {
// The buttons stand in two pairs: stop ends at 420 + 300 = 720 and previous begins at 840, a gap
// of 120 against 60 within a pair.
constexpr std::array<int, 4> kButtonLeftTwips{60, 420, 840, 1200};
constexpr int kButtonTopTwips = 120;
constexpr int kButtonSizeTwips = 300;
constexpr int kTimeLeftTwips = 1620;
constexpr int kCaptionLeftTwips = 2280;
constexpr int kBarTopTwips = 300;
constexpr int kBarHeightTwips = 135;
// The order must match PreviewPlayer::Button, whose values index this array.
constexpr std::array<const char*, 4> kPictureNames{"play", "stop", "previous", "next"};

// Button 2 with "normal" gives ":/player/pictures/previous-normal.svg".
QString picturePath(int button, const char* set) {
    return QStringLiteral(":/player/pictures/%1-%2.svg")
        .arg(QLatin1String(kPictureNames.at(static_cast<size_t>(button))), QLatin1String(set));
}
}  // namespace

PlayerFrame::PlayerFrame(PreviewPlayer& player, QWidget* parent)
    : QGroupBox(parent), player_(player) {
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence the wrapper function outside it.
    initPlayerPictures();
    setMouseTracking(true);
    for (int index = 0; index < PreviewPlayer::kButtonCount; ++index) {
        auto* button =
            new PlayerButton(picturePath(index, "normal"), picturePath(index, "highlighted"), this);
        button->setObjectName(QStringLiteral("imPlay_%1").arg(index));
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(button, &PlayerButton::clicked, this,
                [this, index] { player_.imPlay_Click(index); });
        connect(button, &PlayerButton::pointerMoved, this,
                [this, index] { player_.imPlay_MouseMove(index); });
        buttons_.at(static_cast<size_t>(index)) = button;
    }
    for (size_t index = 0; index + 1 < buttons_.size(); ++index)
        setTabOrder(buttons_.at(index), buttons_.at(index + 1));
    lblPlayTime_ = new QLabel(this);
    lblPlayTime_->setObjectName(QStringLiteral("lblPlayTime"));
    lblPlay_ = new QLabel(this);
    lblPlay_->setObjectName(QStringLiteral("lblPlay"));
    // The caption holds a file name, and characters that look like markup must show as they are.
    lblPlay_->setTextFormat(Qt::PlainText);
    lblPlayTime_->setTextFormat(Qt::PlainText);
    pbPlay_ = new QProgressBar(this);
    pbPlay_->setObjectName(QStringLiteral("pbPlay"));
    pbPlay_->setTextVisible(false);
    placeControls();
    connect(&player_, &PreviewPlayer::displayChanged, this, &PlayerFrame::mirrorDisplay);
    connect(&player_, &PreviewPlayer::picturesChanged, this, &PlayerFrame::mirrorPictures);
    // The signals report only later changes, so the starting state is fetched once here.
    mirrorDisplay();
    mirrorPictures();
}

void PlayerFrame::setButtonTexts(const std::array<QString, 4>& texts) {
    for (size_t index = 0; index < buttons_.size(); ++index) {
        buttons_.at(index)->setAccessibleName(texts.at(index));
        buttons_.at(index)->setToolTip(texts.at(index));
    }
}

// Every position is in twips and follows the window's font, as the rest of the window does.
void PlayerFrame::placeControls() {
    const TwipScale scale = ScaleOf(this);
    for (size_t index = 0; index < buttons_.size(); ++index) {
        buttons_.at(index)->setGeometry(scale.px(kButtonLeftTwips.at(index), kButtonTopTwips,
                                                 kButtonSizeTwips, kButtonSizeTwips));
    }
    lblPlayTime_->move(scale.px(kTimeLeftTwips), scale.px(kButtonTopTwips));
    lblPlay_->move(scale.px(kCaptionLeftTwips), scale.px(kButtonTopTwips));
    pbPlay_->setGeometry(
        scale.px(kTimeLeftTwips, kBarTopTwips, progressWidthTwips_, kBarHeightTwips));
    // The move above put the caption back at its nominal place; this measures the time text again
    // and shifts the caption if needed.
    mirrorDisplay();
}

void PlayerFrame::setProgressWidthTwips(int twips) {
    // Kept because placeControls needs the width again after a font change.
    progressWidthTwips_ = twips;
    const TwipScale scale = ScaleOf(this);
    pbPlay_->setGeometry(scale.px(kTimeLeftTwips, kBarTopTwips, twips, kBarHeightTwips));
}

void PlayerFrame::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    // The bar is the last control the constructor creates, so a non-null pointer means the labels
    // and buttons exist too.
    if (event->type() == QEvent::FontChange && pbPlay_ != nullptr) placeControls();
}

void PlayerFrame::mouseMoveEvent(QMouseEvent* event) {
    player_.frPlayer_MouseMove();
    QGroupBox::mouseMoveEvent(event);
}

void PlayerFrame::mirrorDisplay() {
    const PlayerDisplay& d = player_.display();
    lblPlayTime_->setText(d.lblPlayTime);
    // The label must have its new size before its right edge is used below.
    lblPlayTime_->adjustSize();
    lblPlay_->setText(d.lblPlay);
    lblPlay_->adjustSize();
    // A font wider than the one the positions were made for must not run the two together.
    const int captionLeft =
        std::max(ScaleOf(this).px(kCaptionLeftTwips), lblPlayTime_->geometry().right() + 7);
    // For example, a time label at 108 that is 50 wide has its right edge at 157, so a caption
    // meant for 152 moves to 164.
    lblPlay_->move(captionLeft, lblPlay_->y());
    // The range comes before the value, because QProgressBar ignores a value outside its current
    // range.
    pbPlay_->setRange(0, d.pbPlayMaximum);
    pbPlay_->setValue(d.pbPlayValue);
    // A screen reader hears the caption with the buttons' panel.
    setAccessibleDescription(d.lblPlay);
}

void PlayerFrame::mirrorPictures() {
    for (int index = 0; index < PreviewPlayer::kButtonCount; ++index) {
        buttons_.at(static_cast<size_t>(index))
            ->setHighlighted(player_.pictureSetOf(index) == PreviewPlayer::kHighlightedSet);
    }
}

}  // namespace kw
