/*
 * Drives the preview's widgets over a real PreviewPlayer, with fakes for the platform and the
 * list. The Frame tests send key events and hover calls, then look at the player's state, the
 * labels and the drawn pixels. The last test builds the whole main window instead, because the
 * button texts follow the language chosen in its status bar. The widgets need a running
 * QApplication.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QProgressBar>

#include "FakePlatform.h"
#include "FakePreviewHost.h"
#include "app/MainWindowLogic.h"
#include "app/widgets/MainWindow.h"
#include "preview/widgets/PlayerButton.h"
#include "preview/widgets/PlayerFrame.h"

namespace kw {
namespace {

using test::FakePlatform;
using test::FakePreviewHost;

// sendEvent delivers press and release before it returns and does not need the widget to have the
// focus, so the caller can check the result at once.
void pressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

QImage pictureOf(QWidget* widget) { return widget->grab().toImage(); }

class Frame : public ::testing::Test {
protected:
    // The members are built in the order they are declared: the player refers to the platform and
    // the host, and the frame to the player, so that order has to stay.
    Frame() : player(platform, host, QStringLiteral("/p/codec/"), false), frame(player) {
        // Under the WAV filter a row starts on the click itself, so no timer tick is needed.
        host.filter = TypeFilter::Wav;
        host.rows = {{"a.wav", "0:01:05"}, {"b.wav", "0:00:10"}};
        host.selected = 1;
        frame.resize(600, 31);
        // At 15 twips a pixel the frame is 9000 twips wide, which makes this 7380.
        frame.setProgressWidthTwips(600 * 15 - 1620);
    }
    FakePlatform platform{PathFlavour::Posix};
    FakePreviewHost host;
    PreviewPlayer player;
    PlayerFrame frame;
};

TEST_F(Frame, ButtonsAreFocusableAndPressedBySpaceAndEnter) {
    for (int i = 0; i < PreviewPlayer::kButtonCount; ++i) {
        EXPECT_EQ(frame.button(i)->focusPolicy(), Qt::StrongFocus);
    }
    pressKey(frame.button(PreviewPlayer::PlayButton), Qt::Key_Space);
    EXPECT_EQ(player.state(), PlayerState::Playing);
    EXPECT_EQ(frame.findChild<QLabel*>("lblPlay")->text(), "a.wav (0:01:05)");
    // 0:01:05 is 65 seconds, one step of the bar for each.
    EXPECT_EQ(frame.findChild<QProgressBar*>("pbPlay")->maximum(), 65);

    pressKey(frame.button(PreviewPlayer::StopButton), Qt::Key_Return);
    EXPECT_EQ(player.state(), PlayerState::Idle);
    EXPECT_EQ(frame.findChild<QLabel*>("lblPlayTime")->text(), "0:00:00");
}

TEST_F(Frame, PicturesAreDrawnAndTheHighlightedSetDiffers) {
    QWidget* play = frame.button(PreviewPlayer::PlayButton);
    const QImage normal = pictureOf(play);
    ASSERT_FALSE(normal.isNull());
    // Hovering is reported to the player directly; the button must repaint from the player's
    // picture set.
    player.imPlay_MouseMove(PreviewPlayer::PlayButton);
    const QImage highlighted = pictureOf(play);
    EXPECT_NE(normal, highlighted);
    EXPECT_NE(normal, pictureOf(frame.button(PreviewPlayer::StopButton)))
        << "each button has its picture";
    player.frPlayer_MouseMove();
    EXPECT_EQ(pictureOf(play), normal);
}

TEST(PlayerButtonTexts, FollowTheLanguagePanel) {
    FakePlatform platform{PathFlavour::Windows};
    MainWindowLogic logic(platform, ProgramPathsOf(platform));
    MainWindow window(logic);
    // Started after the window exists, so the window is there for whatever the logic announces.
    logic.start();
    const auto names = [&window] {
        QStringList texts;
        for (int i = 0; i < PreviewPlayer::kButtonCount; ++i) {
            auto* button = window.findChild<PlayerButton*>(QStringLiteral("imPlay_%1").arg(i));
            // A question mark stands for a button whose accessible name and tooltip differ, so one
            // list comparison checks both texts.
            texts << (button->accessibleName() == button->toolTip() ? button->accessibleName()
                                                                    : "?");
        }
        return texts;
    };
    EXPECT_EQ(names(), QStringList({"Play", "Stop", "Previous", "Next"}));
    logic.stbMain_PanelClick(StatusBarState::kLanguagePanel);
    EXPECT_EQ(names(),
              QStringList({QString::fromUtf8("Воспроизвести"), QString::fromUtf8("Стоп"),
                           QString::fromUtf8("Предыдущий"), QString::fromUtf8("Следующий")}));
    // A second click on the panel switches back to English.
    logic.stbMain_PanelClick(StatusBarState::kLanguagePanel);
    EXPECT_EQ(names().first(), "Play");
}

}  // namespace
}  // namespace kw
