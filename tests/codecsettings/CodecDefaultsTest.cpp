/*
 * These tests check what the codec defaults leave in the option panels, both when applied directly
 * and through the restore button's question. Each one first moves the controls away from their
 * defaults, or starts with half-filled lists, then applies the defaults and reads back indexes,
 * slider values, labels, command texts and visibility. StartedPanels counts the statistics
 * recomputations in statsCalls, so the tests reset that counter after their own preparation.
 * ExpectDefaults holds the one full list of expected values that the tests share.
 */
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "PanelsFixture.h"

namespace kw {
namespace {

using test::StartedPanels;
using enum OptCombo;
using enum OptSlider;
using enum OptLabel;
using enum OptText;

// Labels and command texts are checked apart from their sliders because setting a slider in code
// does not rewrite its label. Quality sliders count in tenths, so value 60 goes with "--quality
// 6".
void ExpectDefaults(const OptionPanels& p) {
    EXPECT_EQ(p.combo(cmbMode).index, 0);
    EXPECT_EQ(p.combo(cmbPreset).text(), "--preset extreme");
    EXPECT_EQ(p.slider(sliVbr).value, 3);
    EXPECT_EQ(p.label(lblVbr_0).text, "-V 3");
    EXPECT_EQ(p.slider(sliAbr).value, 192);
    EXPECT_EQ(p.label(lblAbr).text, "192 kbps");
    EXPECT_EQ(p.combo(cmbCbr).text(), "192 kbps");
    EXPECT_EQ(p.textBox(txtCmd).text, "--preset extreme -q 0");
    EXPECT_EQ(p.combo(cmbModeOgg).index, 0);
    EXPECT_EQ(p.slider(sliPresetOgg).value, 60);
    EXPECT_EQ(p.label(lblPresetOgg).text, "--quality 6");
    EXPECT_EQ(p.slider(sliAbrOgg).value, 192);
    EXPECT_EQ(p.label(lblAbrOgg).text, "192 kbps");
    EXPECT_EQ(p.textBox(txtCmdOgg).text, "--quality 6");
    EXPECT_EQ(p.combo(cmbModeMpc).index, 0);
    EXPECT_EQ(p.combo(cmbPresetMpc).text(), "--insane");
    EXPECT_EQ(p.slider(sliMpc).value, 60);
    EXPECT_EQ(p.label(lblMpc).text, "--quality 6");
    EXPECT_EQ(p.textBox(txtCmdMpc).text, "--quality 6");
    EXPECT_EQ(p.slider(sliFlacOpt).value, 5);
    EXPECT_EQ(p.label(lblFlac_1).text, "- 5");
    EXPECT_EQ(p.combo(cmbApe).index, 3);
    EXPECT_EQ(p.combo(cmbWv).index, 1);
    EXPECT_EQ(p.slider(sliTak).value, 2);
    EXPECT_EQ(p.label(lblTak_1).text, "- 2");
    EXPECT_EQ(p.combo(cmbModeOpus).index, 0);
    EXPECT_EQ(p.slider(sliOpus).value, 128);
    EXPECT_EQ(p.label(lblOpus).text, "128 kbps");
    EXPECT_EQ(p.textBox(txtCmdOpus).text, "--vbr --bitrate 128 --comp 10");
    EXPECT_TRUE(p.slider(sliOpus).visible);
    EXPECT_FALSE(p.textBox(txtCmdOpus).visible);
    // Mode 0 everywhere: the Mp3 preset list, the Ogg quality slider, the Mpc preset list.
    EXPECT_TRUE(p.combo(cmbPreset).visible);
    EXPECT_FALSE(p.textBox(txtCmd).visible);
    EXPECT_TRUE(p.slider(sliPresetOgg).visible);
    EXPECT_TRUE(p.label(lblPresetOgg).visible);
    EXPECT_FALSE(p.textBox(txtCmdOgg).visible);
    EXPECT_TRUE(p.combo(cmbPresetMpc).visible);
    EXPECT_FALSE(p.textBox(txtCmdMpc).visible);
}

TEST(CodecDefaults, EveryControlGetsItsDefaultAndItsLabel) {
    StartedPanels s;
    test::ChangeEveryOption(s.panels);
    // Changing the options moves the counter too, so it is cleared here to leave only the calls
    // made by the defaults.
    s.statsCalls = 0;
    EXPECT_TRUE(ApplyCodecDefaults(s.panels));
    ExpectDefaults(s.panels);
    // The four mode lists and the three forecast lists react; cmbWv and cmbApe do not.
    EXPECT_EQ(s.statsCalls, 7);
}

TEST(CodecDefaults, YesRestoresAndRecomputesNoChangesNothing) {
    test::FakePlatform platform;
    StartedPanels s;
    test::ChangeEveryOption(s.panels);
    s.statsCalls = 0;

    // The answer has to be queued before the click, because the handler asks its question and acts
    // on the reply within the same call.
    platform.scriptedAnswers.push_back(MessageAnswer::No);
    cmdDefault_Click(s.panels, platform, "Restore default codec settings?");
    ASSERT_EQ(platform.messages.size(), 1);
    const test::FakePlatform::Message& asked = platform.messages.first();
    EXPECT_EQ(asked.text, "Restore default codec settings?");
    EXPECT_EQ(asked.caption, "Kestrelwave");
    EXPECT_EQ(asked.icon, MessageIcon::None);
    EXPECT_EQ(asked.buttons, MessageButtons::YesNo);
    EXPECT_EQ(s.statsCalls, 0);
    // These are the changed values, not the defaults: mode 4 instead of 0, and 64 on the slider
    // instead of 192.
    EXPECT_EQ(s.panels.combo(cmbMode).index, 4);
    EXPECT_EQ(s.panels.textBox(txtCmd).text, "-b 32");
    EXPECT_EQ(s.panels.textBox(txtCmdMpc).text, "--xlevel");
    EXPECT_EQ(s.panels.slider(sliAbr).value, 64);

    platform.scriptedAnswers.push_back(MessageAnswer::Yes);
    cmdDefault_Click(s.panels, platform, "Restore default codec settings?");
    ExpectDefaults(s.panels);
    // The counter still stood at 0 after No. Seven calls come from the lists reacting and one more
    // from the Yes path itself.
    EXPECT_EQ(s.statsCalls, 7 + 1);
}

TEST(CodecDefaults, KeepTheLanguageTheTabAndTheToolbarCodecs) {
    StartedPanels s;
    ApplyOptionTexts(s.panels, UiLanguage::Russian);
    s.chooseCodec(2, "Tak");
    test::ChangeEveryOption(s.panels);
    ApplyCodecDefaults(s.panels);
    EXPECT_EQ(s.panels.selectedTab(), 2);
    EXPECT_EQ(s.panels.tabCaption(2), "Tak");
    EXPECT_TRUE(s.panels.frFlacOptVisible(3));
    EXPECT_EQ(s.panels.label(lblTak_1).text, "- 2");
    // Defaults select by index, so the text follows the current language: index 0 and index 3 show
    // their Russian entries.
    EXPECT_EQ(s.panels.combo(cmbMode).text(), "Предустановки");
    EXPECT_EQ(s.panels.combo(cmbApe).text(), "Нормальное");
}

TEST(CodecDefaults, StopAtTheFirstControlThatCannotTakeItsValue) {
    // Only the mode lists have their entries: the level lists are still empty, so step 16
    // (cmbApe index 3) fails and cmbWv and sliTak keep what they had.
    OptionPanels panels;
    panels.fillFixedLists();
    // Walking the rows by number relies on the UiRow values in this range being consecutive.
    // Ascending order matters too, since a list accepts a new entry only directly after its last
    // one.
    for (int row = static_cast<int>(UiRow::cmbMode0); row <= static_cast<int>(UiRow::cmbModeMpc2);
         ++row) {
        panels.writeUiText(static_cast<UiRow>(row),
                           UiText(UiLanguage::English, static_cast<UiRow>(row)));
    }
    EXPECT_FALSE(ApplyCodecDefaults(panels));
    // Nothing is rolled back on failure. Steps before the failing one keep their new values, while
    // cmbApe stays at -1 because index 3 does not exist in an empty list.
    EXPECT_EQ(panels.slider(sliFlacOpt).value, 5);
    EXPECT_EQ(panels.textBox(txtCmdMpc).text, "--quality 6");
    EXPECT_EQ(panels.combo(cmbApe).index, -1);
    EXPECT_EQ(panels.slider(sliTak).value, 0);
    EXPECT_EQ(panels.label(lblTak_1).text, "- 0");
}

}  // namespace
}  // namespace kw
