/*
 * These tests drive the option panels the way the window does, through list clicks, slider
 * scrolls, text edits, tab clicks and language changes, and read the resulting state back. A mode
 * list decides which value controls are visible, the caption of a toolbar button decides which
 * codec panel is shown, and some of the events ask for new statistics, counted in statsCalls. A
 * second theme is refusal: an index, slider value or tab outside its range must return false and
 * leave the state as it was. Most cases start from a fresh StartedPanels, so they do not depend on
 * each other.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <functional>

#include "PanelsFixture.h"

namespace kw {
namespace {

using test::StartedPanels;
using enum OptCombo;
using enum OptSlider;
using enum OptLabel;

// Which panels are shown, as a string of 0/1: frMp3Opt 0..3, a bar, frFlacOpt 0..4.
std::string ShownPanels(const OptionPanels& p) {
    std::string shown;
    for (int i = 0; i < PanelCount(1); ++i) shown += p.frMp3OptVisible(i) ? '1' : '0';
    shown += '|';
    for (int i = 0; i < PanelCount(2); ++i) shown += p.frFlacOptVisible(i) ? '1' : '0';
    return shown;
}

// A new object shows no panel at all; the first panel of each group appears only after
// showStartPanels. The bitrate entries are padded to three characters before " kbps" where needed,
// as in " 8 kbps", because the forecast reads the number from the front of the text.
TEST(OptionPanels, CreationFillsFixedListsAndShowsTheFirstPanelOfEachGroup) {
    OptionPanels panels;
    EXPECT_EQ(ShownPanels(panels), "0000|00000");
    panels.fillFixedLists();
    panels.showStartPanels();
    EXPECT_EQ(ShownPanels(panels), "1000|10000");
    EXPECT_EQ(panels.combo(cmbPreset).count(), 7);
    EXPECT_EQ(panels.combo(cmbPreset).entries.at(2), "--preset fast extreme");
    EXPECT_EQ(panels.combo(cmbPresetMpc).entries.last(), "--telephone");
    EXPECT_EQ(panels.combo(cmbCbr).count(), 17);
    EXPECT_EQ(panels.combo(cmbCbr).entries.last(), " 8 kbps");
    EXPECT_EQ(panels.combo(cmbCbr).entries.at(7), "96 kbps");
    EXPECT_EQ(panels.tabCaption(1), "Mp3");
    EXPECT_EQ(panels.tabCaption(2), "Flac");
    EXPECT_EQ(panels.selectedTab(), 1);
}

TEST(OptionPanels, ComboEntriesAreAppendedAtTheEndAndReplacedWithoutTouchingTheSelection) {
    ComboState list;
    // Index 1 in an empty list would leave a gap, so it is refused. An index equal to the count
    // appends, and a smaller one replaces the entry in place.
    EXPECT_FALSE(list.writeEntry(1, "b"));
    EXPECT_TRUE(list.writeEntry(0, "a"));
    EXPECT_TRUE(list.writeEntry(1, "b"));
    list.index = 1;
    EXPECT_TRUE(list.writeEntry(1, "B"));
    EXPECT_EQ(list.entries, QStringList({"a", "B"}));
    EXPECT_EQ(list.index, 1);
    EXPECT_EQ(list.text(), "B");
}

// The value controls a mode shows; every other one of that panel is hidden.
struct VisibilityCase {
    OptCombo modeList;
    int index;
    std::vector<std::string> shown;
};

// Names come out in a fixed order: lists, sliders, labels, then text boxes. The expected vectors
// must follow it, because vectors compare element by element. The Opus controls are left out here
// and have their own test.
std::vector<std::string> VisibleValueControls(const OptionPanels& p) {
    std::vector<std::string> shown;
    for (OptCombo c : {cmbPreset, cmbCbr, cmbPresetMpc}) {
        if (p.combo(c).visible) shown.push_back(ObjectName(c).toStdString());
    }
    for (OptSlider s : {sliVbr, sliAbr, sliPresetOgg, sliAbrOgg, sliMpc}) {
        if (p.slider(s).visible) shown.push_back(ObjectName(s).toStdString());
    }
    for (OptLabel l : {lblVbr_0, lblVbr_1, lblVbr_2, lblAbr, lblPresetOgg, lblAbrOgg, lblMpc}) {
        if (p.label(l).visible) shown.push_back(ObjectName(l).toStdString());
    }
    for (OptText t : {OptText::txtCmd, OptText::txtCmdOgg, OptText::txtCmdMpc}) {
        if (p.textBox(t).visible) shown.push_back(ObjectName(t).toStdString());
    }
    return shown;
}

// Index -1 means no mode, and then the panel shows none of its value controls.
TEST(OptionPanels, EachModeShowsOnlyItsValueControls) {
    // The other two panels stay in their default modes: Mp3 preset, Ogg quality, Mpc preset.
    const std::vector<VisibilityCase> cases = {
        {cmbMode, 0, {"cmbPreset", "cmbPresetMpc", "sliPresetOgg", "lblPresetOgg"}},
        {cmbMode,
         1,
         {"cmbPresetMpc", "sliVbr", "sliPresetOgg", "lblVbr_0", "lblVbr_1", "lblVbr_2",
          "lblPresetOgg"}},
        {cmbMode, 2, {"cmbPresetMpc", "sliAbr", "sliPresetOgg", "lblAbr", "lblPresetOgg"}},
        {cmbMode, 3, {"cmbCbr", "cmbPresetMpc", "sliPresetOgg", "lblPresetOgg"}},
        {cmbMode, 4, {"cmbPresetMpc", "sliPresetOgg", "lblPresetOgg", "txtCmd"}},
        {cmbMode, -1, {"cmbPresetMpc", "sliPresetOgg", "lblPresetOgg"}},
        {cmbModeOgg, 1, {"cmbPreset", "cmbPresetMpc", "sliAbrOgg", "lblAbrOgg"}},
        {cmbModeOgg, 2, {"cmbPreset", "cmbPresetMpc", "txtCmdOgg"}},
        {cmbModeMpc, 1, {"cmbPreset", "sliPresetOgg", "sliMpc", "lblPresetOgg", "lblMpc"}},
        {cmbModeMpc, 2, {"cmbPreset", "sliPresetOgg", "lblPresetOgg", "txtCmdMpc"}},
        {cmbModeMpc, -1, {"cmbPreset", "sliPresetOgg", "lblPresetOgg"}},
    };
    for (const VisibilityCase& c : cases) {
        StartedPanels s;
        ASSERT_TRUE(s.panels.setComboIndex(c.modeList, c.index));
        EXPECT_EQ(VisibleValueControls(s.panels), c.shown)
            << ObjectName(c.modeList).toStdString() << " " << c.index;
        // One recomputation is expected even for index 0, which is already selected, and for -1.
        // Setting the index reacts without comparing it with the old one.
        EXPECT_EQ(s.statsCalls, 1);
    }
}

// One bitrate slider serves the three bitrate modes; only the command line hides it.
TEST(OptionPanels, TheOpusBitrateSliderShowsInEveryModeButTheCommandLine) {
    const struct {
        int mode;
        bool slider;
        bool text;
    } cases[] = {
        {0, true, false}, {1, true, false}, {2, true, false}, {3, false, true}, {-1, false, false}};
    for (const auto& c : cases) {
        StartedPanels s;
        // Starting from the command line hides the slider first, so mode 0 has to bring it back.
        // Without this step the case would pass on the start state alone.
        ASSERT_TRUE(s.panels.setComboIndex(cmbModeOpus, 3));
        ASSERT_TRUE(s.panels.setComboIndex(cmbModeOpus, c.mode));
        EXPECT_EQ(s.panels.slider(sliOpus).visible, c.slider) << c.mode;
        EXPECT_EQ(s.panels.label(lblOpus).visible, c.slider) << c.mode;
        EXPECT_EQ(s.panels.textBox(OptText::txtCmdOpus).visible, c.text) << c.mode;
    }
    // Fresh panels again, now for the texts and the slider range, which do not depend on the mode.
    StartedPanels s;
    ApplyOptionTexts(s.panels, UiLanguage::English);
    EXPECT_EQ(s.panels.combo(cmbModeOpus).entries,
              (QStringList{"Variable bitrate", "Constrained VBR", "Hard CBR", "Command line"}));
    EXPECT_EQ(s.panels.slider(sliOpus).minimum, 6);
    EXPECT_EQ(s.panels.slider(sliOpus).maximum, 256);
    EXPECT_EQ(s.panels.slider(sliOpus).name, "Opus bitrate");
}

TEST(OptionPanels, AnIndexOutsideTheListChangesNothing) {
    StartedPanels s;
    // Mode 3 makes cmbCbr visible, so the check below would notice a refused index that still
    // switched the controls.
    s.panels.setComboIndex(cmbMode, 3);
    s.statsCalls = 0;
    // The refused values sit right at the limits: 5 and 17 equal the entry counts of their lists,
    // and -2 is one below -1, the permitted "nothing selected".
    EXPECT_FALSE(s.panels.setComboIndex(cmbMode, 5));
    EXPECT_FALSE(s.panels.setComboIndex(cmbCbr, 17));
    EXPECT_FALSE(s.panels.setComboIndex(cmbWv, -2));
    EXPECT_EQ(s.panels.combo(cmbMode).index, 3);
    EXPECT_TRUE(s.panels.combo(cmbCbr).visible);
    EXPECT_EQ(s.statsCalls, 0);
}

// One action on fresh panels and the number of recomputations it must cause.
struct TriggerCase {
    const char* what;
    std::function<void(OptionPanels&)> act;
    int statsCalls;
};

// What counts is the kind of event. A scroll recomputes, while the same slider set in code does
// not, and lists split into those that feed the forecast and cmbWv and cmbApe, which stay silent.
// A click on cmbCbr counts even though its mode is not selected here.
TEST(OptionPanels, OnlyModeListsForecastListsAndSliderScrollsRecomputeTheStatistics) {
    const std::vector<TriggerCase> cases = {
        {"cmbMode", [](OptionPanels& p) { p.comboClicked(cmbMode, 2); }, 1},
        {"cmbModeOgg", [](OptionPanels& p) { p.comboClicked(cmbModeOgg, 1); }, 1},
        {"cmbModeMpc", [](OptionPanels& p) { p.comboClicked(cmbModeMpc, 2); }, 1},
        {"cmbPreset", [](OptionPanels& p) { p.comboClicked(cmbPreset, 4); }, 1},
        {"cmbCbr", [](OptionPanels& p) { p.comboClicked(cmbCbr, 0); }, 1},
        {"cmbPresetMpc", [](OptionPanels& p) { p.comboClicked(cmbPresetMpc, 6); }, 1},
        {"cmbWv", [](OptionPanels& p) { p.comboClicked(cmbWv, 2); }, 0},
        {"cmbApe", [](OptionPanels& p) { p.comboClicked(cmbApe, 0); }, 0},
        {"sliVbr", [](OptionPanels& p) { p.sliderScrolled(sliVbr, 7); }, 1},
        {"sliAbr", [](OptionPanels& p) { p.sliderScrolled(sliAbr, 64); }, 1},
        {"sliPresetOgg", [](OptionPanels& p) { p.sliderScrolled(sliPresetOgg, 65); }, 1},
        {"sliAbrOgg", [](OptionPanels& p) { p.sliderScrolled(sliAbrOgg, 300); }, 1},
        {"sliMpc", [](OptionPanels& p) { p.sliderScrolled(sliMpc, 5); }, 1},
        {"sliFlacOpt", [](OptionPanels& p) { p.sliderScrolled(sliFlacOpt, 8); }, 1},
        {"sliTak", [](OptionPanels& p) { p.sliderScrolled(sliTak, 0); }, 1},
        {"slider set in code", [](OptionPanels& p) { p.setSliderValue(sliAbr, 100); }, 0},
        {"txtCmd", [](OptionPanels& p) { p.textEdited(OptText::txtCmd, "-b 64"); }, 0},
        {"txtCmdOgg", [](OptionPanels& p) { p.textEdited(OptText::txtCmdOgg, "-q 2"); }, 0},
        {"txtCmdMpc", [](OptionPanels& p) { p.textEdited(OptText::txtCmdMpc, "--xlevel"); }, 0},
        {"tab", [](OptionPanels& p) { p.tabClicked(2); }, 0},
        {"language", [](OptionPanels& p) { ApplyOptionTexts(p, UiLanguage::Russian); }, 0},
    };
    for (const TriggerCase& c : cases) {
        StartedPanels s;
        c.act(s.panels);
        EXPECT_EQ(s.statsCalls, c.statsCalls) << c.what;
    }
}

// A slider position and the exact text its label must show after a scroll. For the quality sliders
// the position is in tenths, so -5 reads -0.5 and 60 reads 6 without a decimal part.
struct LabelCase {
    OptSlider slider;
    int value;
    OptLabel label;
    const char* text;
};

TEST(OptionPanels, ScrollingRewritesTheValueLabelButSettingInCodeDoesNot) {
    const std::vector<LabelCase> cases = {
        {sliVbr, 0, lblVbr_0, "-V 0"},
        {sliAbr, 8, lblAbr, "8 kbps"},
        {sliAbr, 320, lblAbr, "320 kbps"},
        {sliPresetOgg, -10, lblPresetOgg, "--quality -1"},
        {sliPresetOgg, -5, lblPresetOgg, "--quality -0.5"},
        {sliPresetOgg, 60, lblPresetOgg, "--quality 6"},
        {sliPresetOgg, 65, lblPresetOgg, "--quality 6.5"},
        {sliPresetOgg, 100, lblPresetOgg, "--quality 10"},
        {sliAbrOgg, 128, lblAbrOgg, "128 kbps"},
        {sliMpc, 5, lblMpc, "--quality 0.5"},
        {sliFlacOpt, 8, lblFlac_1, "- 8"},
        {sliTak, 5, lblTak_1, "- 5"},
    };
    for (const LabelCase& c : cases) {
        StartedPanels s;
        // The label is remembered first, since setting the value in code must leave this text
        // standing.
        const QString before = s.panels.label(c.label).text;
        ASSERT_TRUE(s.panels.setSliderValue(c.slider, c.value));
        EXPECT_EQ(s.panels.label(c.label).text, before);
        // The slider already holds this value, so the label must be rewritten on every scroll
        // event and not only when the value changes.
        s.panels.sliderScrolled(c.slider, c.value);
        EXPECT_EQ(s.panels.label(c.label).text, c.text);
    }
}

// Both ends belong to the range: sliAbr takes 8 but not 7. For sliAbrOgg, 127 and 301 lie one step
// outside 128 to 300, and the last check shows that the refused calls left 192 in place.
TEST(OptionPanels, SlidersRefuseValuesOutsideTheirRange) {
    StartedPanels s;
    EXPECT_TRUE(s.panels.setSliderValue(sliAbr, 8));
    EXPECT_FALSE(s.panels.setSliderValue(sliAbr, 7));
    EXPECT_FALSE(s.panels.setSliderValue(sliAbrOgg, 127));
    EXPECT_FALSE(s.panels.setSliderValue(sliAbrOgg, 301));
    EXPECT_FALSE(s.panels.setSliderValue(sliPresetOgg, -11));
    EXPECT_FALSE(s.panels.setSliderValue(sliTak, 6));
    EXPECT_EQ(s.panels.slider(sliAbrOgg).value, 192);
}

TEST(OptionPanels, QualityLabelsUseTheSystemDecimalSeparator) {
    // A default-constructed QLocale copies the current default, so this keeps the locale to return
    // to.
    const QLocale saved;
    // The default locale is shared by the whole process, and other tests expect a dot as in "6.5".
    // It has to be restored at the end, which is why the checks between are EXPECT: a failing
    // ASSERT would leave the function before that.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatQualityLabel(65), "--quality 6,5");
    EXPECT_EQ(FormatQualityLabel(60), "--quality 6");
    EXPECT_EQ(FormatTenths(-10), "-1");
    EXPECT_EQ(FormatTenths(5), "0,5");
    QLocale::setDefault(saved);
}

TEST(OptionPanels, TheToolbarButtonCaptionChoosesThePanel) {
    StartedPanels s;
    // Tak is the fourth panel of the second tab, hence the 1 in the fourth place after the bar.
    // Selecting a tab also hides the whole group of the other one.
    s.chooseCodec(2, "Tak");
    EXPECT_EQ(s.panels.selectedTab(), 2);
    EXPECT_EQ(s.panels.tabCaption(2), "Tak");
    EXPECT_EQ(ShownPanels(s.panels), "0000|00010");

    s.chooseCodec(1, "Ogg");
    EXPECT_EQ(s.panels.selectedTab(), 1);
    EXPECT_EQ(s.panels.tabCaption(1), "Ogg");
    EXPECT_EQ(ShownPanels(s.panels), "0100|00000");

    s.chooseCodec(2, "Tta");
    EXPECT_EQ(ShownPanels(s.panels), "0000|00001");
    EXPECT_EQ(s.panels.label(lblTta).text, "Nothing to config");

    // A tab click reads the button, not the tab; the comparison is exact.
    s.panels.tabClicked(1);
    EXPECT_EQ(ShownPanels(s.panels), "0100|00000");
    // Element 0 holds the caption of the first tab's button. In lower case it matches no codec, so
    // the next click hides all panels instead of keeping the last one.
    s.toolbar[0] = "ogg";
    s.panels.tabClicked(1);
    EXPECT_EQ(ShownPanels(s.panels), "0000|00000");

    s.chooseCodec(1, "Opus");
    EXPECT_EQ(ShownPanels(s.panels), "0001|00000");
    // Choosing codecs and switching tabs changes only what is shown and must not recompute the
    // statistics.
    EXPECT_EQ(s.statsCalls, 0);
}

TEST(OptionPanels, OnlyTabsOneAndTwoExist) {
    StartedPanels s;
    // Tabs are numbered from 1, so 0 is as invalid as 3. The checks after the loop show that a
    // refused tab keeps the selection and the visible panels.
    for (int tab : {0, 3, 5}) EXPECT_FALSE(s.panels.selectTab(tab)) << tab;
    EXPECT_FALSE(s.panels.captionAndSelectTab(3, "Mp3"));
    EXPECT_EQ(s.panels.selectedTab(), 1);
    EXPECT_EQ(ShownPanels(s.panels), "1000|10000");
}

TEST(OptionPanels, SwitchingLanguageKeepsEverySelectionAndValue) {
    StartedPanels s;
    // The selections differ from the start values, so a language switch that reset a list would
    // show up in the comparison.
    s.panels.setComboIndex(cmbMode, 3);
    s.panels.setComboIndex(cmbModeOgg, 1);
    s.panels.setComboIndex(cmbModeMpc, 2);
    s.panels.setComboIndex(cmbApe, 4);
    s.panels.setComboIndex(cmbWv, 2);
    s.panels.sliderScrolled(sliTak, 4);
    const OptionPanels& p = s.panels;
    std::vector<int> before;
    // Casting the loop counter works only while the enumerators run from 0 without gaps up to the
    // count constant. A new control is then covered without changing this test.
    for (int i = 0; i < kOptComboCount; ++i)
        before.push_back(p.combo(static_cast<OptCombo>(i)).index);
    for (int i = 0; i < kOptSliderCount; ++i)
        before.push_back(p.slider(static_cast<OptSlider>(i)).value);

    ASSERT_TRUE(ApplyOptionTexts(s.panels, UiLanguage::Russian));
    std::vector<int> after;
    for (int i = 0; i < kOptComboCount; ++i)
        after.push_back(p.combo(static_cast<OptCombo>(i)).index);
    for (int i = 0; i < kOptSliderCount; ++i)
        after.push_back(p.slider(static_cast<OptSlider>(i)).value);
    // Both vectors hold the list indexes first and the slider values after them, so one comparison
    // covers everything.
    EXPECT_EQ(after, before);
    EXPECT_EQ(p.combo(cmbMode).text(), "Постоянный поток");
    // The list already had its English entries. A count of five shows that the Russian texts
    // replaced them and were not appended, which would have made ten.
    EXPECT_EQ(p.combo(cmbMode).count(), 5);
    EXPECT_EQ(p.combo(cmbApe).text(), "Быстрое");
    EXPECT_EQ(p.label(lblTak_2).text, "Сжатие");
    EXPECT_EQ(p.frOptionsCaption(), "Параметры сжатия");
    EXPECT_EQ(p.cmdDefaultCaption(), "Исходные");
    // Mode 3 is still in force, so the constant bitrate list must stay visible as well.
    EXPECT_TRUE(p.combo(cmbCbr).visible);

    // Switching back checks that the texts can be replaced repeatedly, with index 1 of the Ogg
    // modes still selected.
    ASSERT_TRUE(ApplyOptionTexts(s.panels, UiLanguage::English));
    EXPECT_EQ(p.combo(cmbModeOgg).text(), "Average bitrate");
    EXPECT_EQ(p.label(lblWv).text, "Compress ratio");
}

TEST(OptionPanels, OwnsExactlyItsTextRows) {
    int owned = 0;
    // Rows are numbered from 1 up to and including kUiRowCount. Each true result adds 1 to the
    // sum, giving 34 owned rows in total.
    for (int row = 1; row <= kUiRowCount; ++row)
        owned += OptionPanels::ownsUiRow(static_cast<UiRow>(row));
    EXPECT_EQ(owned, 13 + 17 + 4);  // rows 3..15, 28..44 and the four Opus modes
    // The total alone would not notice one row swapped for another, so a few rows that belong to
    // other parts of the window are checked by name.
    EXPECT_FALSE(OptionPanels::ownsUiRow(UiRow::cmbEncode0));
    EXPECT_FALSE(OptionPanels::ownsUiRow(UiRow::lstMainColumn6));
    EXPECT_FALSE(OptionPanels::ownsUiRow(UiRow::tbMainButton5));
}

}  // namespace
}  // namespace kw
