/*
 * Sends key presses and mouse clicks to real Qt widgets and checks the link to OptionPanels in
 * both directions: user input has to reach the panel state, and state set in code has to appear in
 * the widgets. ShownFrame supplies started panels with a frame built on them, and the tests look
 * up its widgets by object name. The fixture's statistics counter shows which actions cause a
 * recomputation; it stands at zero when a test body begins, so the expected counts belong to that
 * test's own actions.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QToolTip>

#include "PanelsFixture.h"
#include "codecsettings/widgets/OptionsFrame.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {
namespace {

using enum OptCombo;
using enum OptSlider;
using enum OptLabel;

// The option area on screen after start-up.
struct ShownFrame {
    // Declared before frame, which is built from s.panels. Members are destroyed in reverse order,
    // so the panels also outlive the frame.
    test::StartedPanels s;
    OptionsFrame frame{s.panels};
    ShownFrame() { frame.show(); }
    // isVisibleTo asks whether the widget would appear if the frame did, so a control inside a
    // hidden panel counts as hidden even when it was not hidden itself.
    bool shown(QWidget* widget) const { return widget->isVisibleTo(&frame); }
    // A missing name or a wrong widget type is recorded as a failure, but null is still returned,
    // so a caller that dereferences the result crashes right after the message.
    template <typename W>
    W* find(const char* name) const {
        W* widget = frame.findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
};

TEST(OptionsFrame, ControlsCarryTheirNamesAndSitAtTheirPlaces) {
    ShownFrame f;
    EXPECT_EQ(f.frame.objectName(), "frOptions");
    EXPECT_EQ(f.frame.title(), "Encode Options");
    EXPECT_EQ(f.find<QPushButton>("cmdDefault")->text(), "Default");
    const TwipScale scale = ScaleOf(&f.frame);
    EXPECT_EQ(f.find<QPushButton>("cmdDefault")->geometry(), scale.px(2160, 2010, 975, 255));
    EXPECT_EQ(f.find<QTabBar>("TabOpt")->pos(), scale.px(120, 300, 0, 0).topLeft());
    // These panels share one rectangle, so visibility alone decides which of them the user sees.
    for (const char* panel :
         {"frMp3Opt_0", "frMp3Opt_1", "frMp3Opt_2", "frFlacOpt_0", "frFlacOpt_4"}) {
        EXPECT_EQ(f.find<QWidget>(panel)->geometry(), scale.px(240, 720, 2775, 1095)) << panel;
    }
    // The lookup is itself the check here and in the slider loop below; the returned pointer is
    // not needed.
    for (const char* name :
         {"cmbMode", "cmbPreset", "cmbCbr", "cmbModeOgg", "cmbPresetMpc", "cmbWv", "cmbApe"}) {
        f.find<QComboBox>(name);
    }
    for (const char* name :
         {"sliVbr", "sliAbr", "sliPresetOgg", "sliAbrOgg", "sliMpc", "sliFlacOpt", "sliTak"}) {
        f.find<QSlider>(name);
    }
    EXPECT_EQ(f.find<QLabel>("lblFlac_1")->text(), "- 5");
    EXPECT_EQ(f.find<QLabel>("lblTta")->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_TRUE(f.shown(f.find<QWidget>("frMp3Opt_0")));
    EXPECT_TRUE(f.shown(f.find<QComboBox>("cmbPreset")));
    EXPECT_EQ(f.find<QComboBox>("cmbPreset")->currentText(), "--preset extreme");
}

TEST(OptionsFrame, ChoosingAModeWithTheKeyboardShowsItsControls) {
    ShownFrame f;
    auto* mode = f.find<QComboBox>("cmbMode");
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(f.s.panels.combo(cmbMode).index, 1);
    EXPECT_EQ(f.s.statsCalls, 1);
    EXPECT_TRUE(f.shown(f.find<QSlider>("sliVbr")));
    EXPECT_TRUE(f.shown(f.find<QLabel>("lblVbr_1")));
    EXPECT_EQ(f.find<QLabel>("lblVbr_1")->text(), "Quality");
    // The alignment also carries a vertical flag, so it is masked before the comparison.
    EXPECT_EQ(f.find<QLabel>("lblVbr_2")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(f.shown(f.find<QComboBox>("cmbPreset")));

    auto* vbr = f.find<QSlider>("sliVbr");
    QTest::keyClick(vbr, Qt::Key_Right);
    EXPECT_EQ(f.s.panels.slider(sliVbr).value, 4);
    EXPECT_EQ(f.find<QLabel>("lblVbr_0")->text(), "-V 4");
    EXPECT_EQ(f.s.statsCalls, 2);
}

TEST(OptionsFrame, MovingTheOggSliderRewritesItsLabel) {
    ShownFrame f;
    f.s.chooseCodec(1, "Ogg");
    EXPECT_TRUE(f.shown(f.find<QWidget>("frMp3Opt_1")));
    EXPECT_FALSE(f.shown(f.find<QWidget>("frMp3Opt_0")));
    auto* quality = f.find<QSlider>("sliPresetOgg");
    auto* label = f.find<QLabel>("lblPresetOgg");
    // The slider works in tenths: its lowest value, -10, is written as -1 in the label.
    QTest::keyClick(quality, Qt::Key_Home);
    EXPECT_EQ(label->text(), "--quality -1");
    QTest::keyClick(quality, Qt::Key_End);
    EXPECT_EQ(label->text(), "--quality 10");
    // One recomputation for each of the two key presses; choosing the codec adds none.
    EXPECT_EQ(f.s.statsCalls, 2);
}

TEST(OptionsFrame, ClickingTheSecondTabShowsThePanelOfToolbarButtonTwo) {
    ShownFrame f;
    // Only the caption changes here, no tab is selected. The click below must read the caption
    // through the panels' callback to find the Wavpack panel.
    f.s.toolbar[1] = "Wavpack";
    auto* tabs = f.find<QTabBar>("TabOpt");
    // QTabBar counts tabs from 0 while selectedTab counts from 1, so tab 1 here becomes 2 below.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(f.s.panels.selectedTab(), 2);
    EXPECT_TRUE(f.shown(f.find<QWidget>("frFlacOpt_1")));
    EXPECT_FALSE(f.shown(f.find<QWidget>("frMp3Opt_0")));
    EXPECT_EQ(f.find<QLabel>("lblWv")->text(), "Compress ratio");
    QTest::keyClick(f.find<QComboBox>("cmbWv"), Qt::Key_Down);
    EXPECT_EQ(f.s.panels.combo(cmbWv).index, 2);
    EXPECT_EQ(f.s.statsCalls, 0);
}

TEST(OptionsFrame, TypingGoesToTheStateWithoutRecomputing) {
    ShownFrame f;
    f.s.panels.setComboIndex(cmbMode, 4);
    auto* box = f.find<QLineEdit>("txtCmd");
    EXPECT_TRUE(f.shown(box));
    EXPECT_EQ(box->text(), "--preset extreme -q 0");
    // Switching the mode above may have recomputed the statistics, so the count starts afresh and
    // covers the typing alone.
    f.s.statsCalls = 0;
    // With the old text selected, the first typed character replaces it; otherwise the new text
    // would be added to the old.
    box->selectAll();
    QTest::keyClicks(box, "-b 64");
    EXPECT_EQ(f.s.panels.textBox(OptText::txtCmd).text, "-b 64");
    EXPECT_EQ(f.s.statsCalls, 0);
}

TEST(OptionsFrame, ValuesSetInCodeDoNotComeBackAsUserEvents) {
    ShownFrame f;
    ApplyOptionTexts(f.s.panels, UiLanguage::Russian);
    ApplyCodecDefaults(f.s.panels);
    EXPECT_EQ(f.s.statsCalls, 7);  // the logic's own seven, none echoed by the widgets
    EXPECT_EQ(f.find<QComboBox>("cmbMode")->currentText(), "Предустановки");
    EXPECT_EQ(f.frame.title(), "Параметры сжатия");
    // The spy is attached after the changes made in code, so it counts just the signal of the real
    // click.
    QSignalSpy clicked(&f.frame, &OptionsFrame::cmdDefaultClicked);
    QTest::mouseClick(f.find<QPushButton>("cmdDefault"), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// Each slider has a name a screen reader can say, in the interface language, and a dragged
// slider shows its value over its handle until it is let go.
TEST(OptionsFrame, SlidersHaveNamesAndShowTheirValueWhileDragged) {
    ShownFrame f;
    // A set drops duplicates, so its size equals the slider count only if no two names are the
    // same.
    QSet<QString> names;
    for (int i = 0; i < kOptSliderCount; ++i) {
        const QString name = f.frame.slider(static_cast<OptSlider>(i))->accessibleName();
        EXPECT_FALSE(name.isEmpty()) << i;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), kOptSliderCount) << "every name its own";
    EXPECT_EQ(f.find<QSlider>("sliVbr")->accessibleName(), "MP3 variable bitrate quality");
    ApplyOptionTexts(f.s.panels, UiLanguage::Russian);
    EXPECT_EQ(f.find<QSlider>("sliVbr")->accessibleName(),
              QString::fromUtf8("Качество MP3 с переменным потоком"));

    // Mode 1 brings the VBR slider on screen, which it has to be before its value can be shown
    // over the handle.
    f.s.panels.setComboIndex(cmbMode, 1);
    auto* vbr = f.find<QSlider>("sliVbr");
    vbr->setSliderDown(true);  // as a press on the handle does
    vbr->setSliderPosition(4);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "-V 4");
    vbr->setSliderPosition(7);
    EXPECT_EQ(QToolTip::text(), "-V 7");
    vbr->setSliderDown(false);
    // A tool tip may vanish a moment after it is told to, and needs the event loop for it. The
    // loop polls for up to 200 waits of 10 ms, about two seconds, and stops as soon as the tip is
    // gone.
    for (int i = 0; i < 200 && QToolTip::isVisible(); ++i) QTest::qWait(10);
    EXPECT_FALSE(QToolTip::isVisible()) << "let go, the value stays in its label only";
    EXPECT_EQ(f.find<QLabel>("lblVbr_0")->text(), "-V 7");
}

}  // namespace
}  // namespace kw
