/*
 * Holds the state of the codec option area as plain data, without widgets: lists, sliders, labels,
 * texts, tab captions and the panels shown. Setters check or store their input and emit changed();
 * choosing in a list or scrolling a slider can also run a reaction, which updates visibility or
 * the value label and has the selection statistics recomputed. Constant tables indexed by the
 * option enums tie controls to names, ranges and interface-text rows. Lists start empty, so
 * fillFixedLists() and ApplyOptionTexts() must run before an entry can be selected.
 */
#include "OptionPanels.h"

#include <QLocale>
#include <cstdlib>
#include <vector>

#include "audioinfo/NumberText.h"
#include "formats/CodecKind.h"

namespace kw {

namespace {

// These name tables are indexed by the enum value, so their order must follow the enumerators.
const char* const kComboNames[kOptComboCount] = {"cmbMode",   "cmbModeOgg",   "cmbModeMpc",
                                                 "cmbPreset", "cmbPresetMpc", "cmbCbr",
                                                 "cmbWv",     "cmbApe"};
const char* const kSliderNames[kOptSliderCount] = {
    "sliVbr", "sliAbr", "sliPresetOgg", "sliAbrOgg", "sliMpc", "sliFlacOpt", "sliTak"};
const char* const kTextNames[kOptTextCount] = {"txtCmd", "txtCmdOgg", "txtCmdMpc"};
const char* const kLabelNames[kOptLabelCount] = {
    "lblVbr_0", "lblVbr_1",  "lblVbr_2",  "lblAbr",    "lblPresetOgg", "lblAbrOgg",
    "lblMpc",   "lblFlac_0", "lblFlac_1", "lblFlac_2", "lblTak_0",     "lblTak_1",
    "lblTak_2", "lblWv",     "lblApe",    "lblTta"};

// Range, value label and label format of one slider; the constructor, writeValueLabel() and
// valueLabel() look it up by OptSlider value.
struct SliderRule {
    int minimum;
    int maximum;
    OptLabel valueLabel;
    QString (*format)(int);
    TextId name;
};
// The quality sliders count in tenths: -10 to 100 stands for -1.0 to 10.0.
const SliderRule kSliderRules[kOptSliderCount] = {
    {0, 9, OptLabel::lblVbr_0, FormatVbrLabel, TextId::SliderVbr},
    {8, 320, OptLabel::lblAbr, FormatKbpsLabel, TextId::SliderAbr},
    {-10, 100, OptLabel::lblPresetOgg, FormatQualityLabel, TextId::SliderPresetOgg},
    {128, 300, OptLabel::lblAbrOgg, FormatKbpsLabel, TextId::SliderAbrOgg},
    {0, 100, OptLabel::lblMpc, FormatQualityLabel, TextId::SliderMpc},
    {0, 8, OptLabel::lblFlac_1, FormatLevelLabel, TextId::SliderFlac},
    {0, 5, OptLabel::lblTak_1, FormatLevelLabel, TextId::SliderTak},
};

// A control whose visibility a mode list decides.
struct ControlRef {
    // Selects the state array that id indexes, since the same number means a different control in
    // each.
    enum Kind { Combo, Slider, Label, Text } kind;
    int id;
};
constexpr ControlRef C(OptCombo id) { return {ControlRef::Combo, static_cast<int>(id)}; }
constexpr ControlRef S(OptSlider id) { return {ControlRef::Slider, static_cast<int>(id)}; }
constexpr ControlRef L(OptLabel id) { return {ControlRef::Label, static_cast<int>(id)}; }
constexpr ControlRef T(OptText id) { return {ControlRef::Text, static_cast<int>(id)}; }

// The value controls each mode index shows; every control listed for a list is hidden first.
using ModeControls = std::vector<std::vector<ControlRef>>;
// The outer index is the mode list's index and the inner list holds what that mode shows. A
// control may stand under one mode only, because applyVisibilityRule() assigns visibility mode by
// mode and a later mode would overwrite an earlier one. A list other than the Ogg and Musepack
// ones gets the MP3 table, so pass mode lists only.
const ModeControls& ModeControlsOf(OptCombo modeList) {
    using enum OptLabel;
    static const ModeControls mp3 = {
        {C(OptCombo::cmbPreset)},
        {S(OptSlider::sliVbr), L(lblVbr_0), L(lblVbr_1), L(lblVbr_2)},
        {S(OptSlider::sliAbr), L(lblAbr)},
        {C(OptCombo::cmbCbr)},
        {T(OptText::txtCmd)},
    };
    static const ModeControls ogg = {
        {S(OptSlider::sliPresetOgg), L(lblPresetOgg)},
        {S(OptSlider::sliAbrOgg), L(lblAbrOgg)},
        {T(OptText::txtCmdOgg)},
    };
    static const ModeControls mpc = {
        {C(OptCombo::cmbPresetMpc)},
        {S(OptSlider::sliMpc), L(lblMpc)},
        {T(OptText::txtCmdMpc)},
    };
    if (modeList == OptCombo::cmbModeOgg) return ogg;
    if (modeList == OptCombo::cmbModeMpc) return mpc;
    return mp3;
}

// Where each interface-text row of the option area goes.
struct RowTarget {
    UiRow row;
    enum Kind { Entry, Label, FrameCaption, DefaultCaption } kind;
    int id;
    // Read for Entry rows only; the other kinds leave it 0.
    int entry;
};
constexpr RowTarget E(UiRow row, OptCombo combo, int entry) {
    return {row, RowTarget::Entry, static_cast<int>(combo), entry};
}
constexpr RowTarget Lb(UiRow row, OptLabel label) {
    return {row, RowTarget::Label, static_cast<int>(label), 0};
}

// Labels that show a slider's value, such as lblVbr_0 or lblFlac_1, have no row here, so a
// language change does not overwrite the value.
const RowTarget kRowTargets[] = {
    E(UiRow::cmbMode0, OptCombo::cmbMode, 0),
    E(UiRow::cmbMode1, OptCombo::cmbMode, 1),
    E(UiRow::cmbMode2, OptCombo::cmbMode, 2),
    E(UiRow::cmbMode3, OptCombo::cmbMode, 3),
    E(UiRow::cmbMode4, OptCombo::cmbMode, 4),
    E(UiRow::cmbModeOgg0, OptCombo::cmbModeOgg, 0),
    E(UiRow::cmbModeOgg1, OptCombo::cmbModeOgg, 1),
    E(UiRow::cmbModeOgg2, OptCombo::cmbModeOgg, 2),
    E(UiRow::cmbModeMpc0, OptCombo::cmbModeMpc, 0),
    E(UiRow::cmbModeMpc1, OptCombo::cmbModeMpc, 1),
    E(UiRow::cmbModeMpc2, OptCombo::cmbModeMpc, 2),
    {UiRow::cmdDefault, RowTarget::DefaultCaption, 0, 0},
    {UiRow::frOptions, RowTarget::FrameCaption, 0, 0},
    Lb(UiRow::lblApe, OptLabel::lblApe),
    Lb(UiRow::lblWv, OptLabel::lblWv),
    E(UiRow::cmbApe0, OptCombo::cmbApe, 0),
    E(UiRow::cmbApe1, OptCombo::cmbApe, 1),
    E(UiRow::cmbApe2, OptCombo::cmbApe, 2),
    E(UiRow::cmbApe3, OptCombo::cmbApe, 3),
    E(UiRow::cmbApe4, OptCombo::cmbApe, 4),
    E(UiRow::cmbWv0, OptCombo::cmbWv, 0),
    E(UiRow::cmbWv1, OptCombo::cmbWv, 1),
    E(UiRow::cmbWv2, OptCombo::cmbWv, 2),
    Lb(UiRow::lblVbr1, OptLabel::lblVbr_1),
    Lb(UiRow::lblVbr2, OptLabel::lblVbr_2),
    Lb(UiRow::lblFlac0, OptLabel::lblFlac_0),
    Lb(UiRow::lblFlac2, OptLabel::lblFlac_2),
    Lb(UiRow::lblTak0, OptLabel::lblTak_0),
    Lb(UiRow::lblTak2, OptLabel::lblTak_2),
    Lb(UiRow::lblTta, OptLabel::lblTta),
};

// Gives nullptr for a row that has no place in the option area; ownsUiRow() and writeUiText() rest
// on this.
const RowTarget* TargetOf(UiRow row) {
    for (const RowTarget& target : kRowTargets) {
        if (target.row == row) return &target;
    }
    return nullptr;
}

// The forecast reads the two preset lists by position, so reordering or inserting entries means
// changing its figures too.
const QStringList kMp3Presets = {
    "--preset insane",        "--preset extreme", "--preset fast extreme", "--preset standard",
    "--preset fast standard", "--preset medium",  "--preset fast medium"};
const QStringList kMpcPresets = {"--braindead", "--insane", "--extreme",  "--standard",
                                 "--radio",     "--thumb",  "--telephone"};
// " 8 kbps" keeps its leading blank: readers take the first three characters.
const QStringList kCbrRates = {"320 kbps", "256 kbps", "224 kbps", "192 kbps", "160 kbps",
                               "128 kbps", "112 kbps", "96 kbps",  "80 kbps",  "64 kbps",
                               "56 kbps",  "48 kbps",  "40 kbps",  "32 kbps",  "24 kbps",
                               "16 kbps",  " 8 kbps"};

}  // namespace

QString ObjectName(OptCombo combo) {
    return QString::fromLatin1(kComboNames[static_cast<int>(combo)]);
}
QString ObjectName(OptSlider slider) {
    return QString::fromLatin1(kSliderNames[static_cast<int>(slider)]);
}
QString ObjectName(OptText text) { return QString::fromLatin1(kTextNames[static_cast<int>(text)]); }
QString ObjectName(OptLabel label) {
    return QString::fromLatin1(kLabelNames[static_cast<int>(label)]);
}

// The tab number is also the EncoderButton value. A name's position here is the index of its panel
// in mp3Panels_ or flacPanels_.
QStringList PanelCodecNames(int tab) {
    if (tab != 1 && tab != 2) return {};
    return TargetNamesOf(static_cast<EncoderButton>(tab));
}

int PanelCount(int tab) { return static_cast<int>(PanelCodecNames(tab).size()); }

// Replaces an entry, or appends when at equals the count. With three entries, 3 appends and 4 is
// refused, so no gaps arise.
bool ComboState::writeEntry(int at, const QString& entryText) {
    if (at < 0 || at > count()) return false;
    if (at == count()) {
        entries.append(entryText);
    } else {
        entries[at] = entryText;
    }
    return true;
}

QString FormatVbrLabel(int value) { return QStringLiteral("-V ") + QString::number(value); }
QString FormatKbpsLabel(int value) { return QString::number(value) + QStringLiteral(" kbps"); }
QString FormatLevelLabel(int value) { return QStringLiteral("- ") + QString::number(value); }
QString FormatQualityLabel(int tenths) {
    return QStringLiteral("--quality ") + FormatTenths(tenths);
}

// The decimal point is taken from the default locale at each call; a label already written keeps
// its old one until it is formatted again.
QString FormatTenths(int tenths) { return TenthsText(tenths, QLocale().decimalPoint()); }

// Brings the sliders to their minimum with matching value labels, so sliPresetOgg starts at -10.
// The statistics callback is stored but not run here.
OptionPanels::OptionPanels(ToolbarCaption toolbarCaption,
                           std::function<void()> updateSelectionStats, QObject* parent)
    : QObject(parent),
      toolbarCaption_(std::move(toolbarCaption)),
      updateSelectionStats_(std::move(updateSelectionStats)),
      mp3Panels_(PanelCount(1), false),
      flacPanels_(PanelCount(2), false) {
    for (int i = 0; i < kOptSliderCount; ++i) {
        const SliderRule& rule = kSliderRules[i];
        sliders_[i] = SliderState{rule.minimum, rule.maximum, rule.minimum, true};
        labels_[at(rule.valueLabel)].text = rule.format(rule.minimum);
    }
    // No mode is selected yet, so every mode-dependent control starts hidden.
    for (OptCombo modeList : {OptCombo::cmbMode, OptCombo::cmbModeOgg, OptCombo::cmbModeMpc}) {
        applyVisibilityRule(modeList);
    }
}

// Appends without clearing, so a second call would double the entries. The index is left alone;
// selecting is up to setComboIndex().
void OptionPanels::fillFixedLists() {
    for (const QString& entry : kMp3Presets) combos_[at(OptCombo::cmbPreset)].entries.append(entry);
    for (const QString& entry : kMpcPresets)
        combos_[at(OptCombo::cmbPresetMpc)].entries.append(entry);
    for (const QString& entry : kCbrRates) combos_[at(OptCombo::cmbCbr)].entries.append(entry);
    emit changed();
}

// Shows the first panel of both tabs without asking for the toolbar caption; the next
// TabOpt_Click() replaces this choice.
void OptionPanels::showStartPanels() {
    mp3Panels_.fill(false, PanelCount(1));
    flacPanels_.fill(false, PanelCount(2));
    mp3Panels_[0] = true;
    flacPanels_[0] = true;
    emit changed();
}

// -1 clears the selection and anything past the last entry is refused, so an unfilled list accepts
// -1 alone. The index is stored before the reaction because applyVisibilityRule() reads it from
// the state. Choosing the current index again still runs the reaction.
bool OptionPanels::setComboIndex(OptCombo id, int index) {
    ComboState& state = combos_[at(id)];
    if (index < -1 || index >= state.count()) return false;
    state.index = index;
    emit changed();
    clickReaction(id);
    return true;
}

// Out-of-range values are refused, not clamped: sliAbr takes 8 to 320, so 7 changes nothing. The
// value label and statistics are left to the caller, see scrollReaction().
bool OptionPanels::setSliderValue(OptSlider id, int value) {
    SliderState& state = sliders_[at(id)];
    if (value < state.minimum || value > state.maximum) return false;
    state.value = value;
    emit changed();
    return true;
}

void OptionPanels::writeValueLabel(OptSlider id) {
    const SliderRule& rule = kSliderRules[at(id)];
    labels_[at(rule.valueLabel)].text = rule.format(sliders_[at(id)].value);
    emit changed();
}

// No statistics update is needed, as the forecast for a command line does not depend on its text.
void OptionPanels::setText(OptText id, const QString& text) {
    texts_[at(id)].text = text;
    emit changed();
}

bool OptionPanels::writeComboEntry(OptCombo id, int entry, const QString& text) {
    if (!combos_[at(id)].writeEntry(entry, text)) return false;
    emit changed();
    return true;
}

bool OptionPanels::ownsUiRow(UiRow row) { return TargetOf(row) != nullptr; }

bool OptionPanels::writeUiText(UiRow row, const QString& text) {
    const RowTarget* target = TargetOf(row);
    if (!target) return false;
    switch (target->kind) {
        case RowTarget::Entry:
            // Returns directly because writeComboEntry() emits changed() itself and can refuse the
            // entry.
            return writeComboEntry(static_cast<OptCombo>(target->id), target->entry, text);
        case RowTarget::Label:
            labels_[target->id].text = text;
            break;
        case RowTarget::FrameCaption:
            frOptionsCaption_ = text;
            break;
        case RowTarget::DefaultCaption:
            cmdDefaultCaption_ = text;
            break;
    }
    emit changed();
    return true;
}

void OptionPanels::writeSliderNames(UiLanguage language) {
    for (int i = 0; i < kOptSliderCount; ++i)
        sliders_[i].name = UiText(language, kSliderRules[i].name);
    emit changed();
}

const LabelState& OptionPanels::valueLabel(OptSlider id) const {
    return labels_[at(kSliderRules[at(id)].valueLabel)];
}

// The caption goes first; an invalid tab fails there and nothing is selected.
bool OptionPanels::captionAndSelectTab(int tab, const QString& codecName) {
    return setTabCaption(tab, codecName) && selectTab(tab);
}

bool OptionPanels::setTabCaption(int tab, const QString& codecName) {
    if (tab != 1 && tab != 2) return false;
    tabCaptions_[tab - 1] = codecName;
    emit changed();
    return true;
}

bool OptionPanels::selectTab(int tab) {
    if (tab != 1 && tab != 2) return false;
    selectedTab_ = tab;
    // Cleared before TabOpt_Click(), whose changed() then announces tab, panels and this flag
    // together.
    outputTabShown_ = false;
    TabOpt_Click();
    return true;
}

// selectedTab_ keeps its value, so the codec tab chosen before is still known.
void OptionPanels::showOutputTab() {
    if (outputTabShown_) return;
    outputTabShown_ = true;
    emit changed();
}

// A refused value leaves label and statistics as they were.
void OptionPanels::sliderScrolled(OptSlider id, int value) {
    if (!setSliderValue(id, value)) return;
    scrollReaction(id);
}

void OptionPanels::cmbMode_Click() {
    applyVisibilityRule(OptCombo::cmbMode);
    UpdateSelectionStats();
}

void OptionPanels::cmbModeOgg_Click() {
    applyVisibilityRule(OptCombo::cmbModeOgg);
    UpdateSelectionStats();
}

void OptionPanels::cmbModeMpc_Click() {
    applyVisibilityRule(OptCombo::cmbModeMpc);
    UpdateSelectionStats();
}

// Hides the panels of both tabs, then shows the one whose codec name equals the toolbar caption;
// without a match none is shown. fill() with a size also sets the list's length, so the index
// found below fits.
void OptionPanels::TabOpt_Click() {
    mp3Panels_.fill(false, PanelCount(1));
    flacPanels_.fill(false, PanelCount(2));
    // The toolbar button's caption decides, not the tab's; the codec menus set both alike.
    const QString caption = toolbarCaption_ ? toolbarCaption_(selectedTab_) : QString();
    const qsizetype panel = PanelCodecNames(selectedTab_).indexOf(caption);
    if (panel >= 0) {
        if (selectedTab_ == 1) mp3Panels_[panel] = true;
        if (selectedTab_ == 2) flacPanels_[panel] = true;
    }
    emit changed();
}

void OptionPanels::clickReaction(OptCombo id) {
    switch (id) {
        case OptCombo::cmbMode:
            return cmbMode_Click();
        case OptCombo::cmbModeOgg:
            return cmbModeOgg_Click();
        case OptCombo::cmbModeMpc:
            return cmbModeMpc_Click();
        case OptCombo::cmbPreset:
            return cmbPreset_Click();
        case OptCombo::cmbCbr:
            return cmbCbr_Click();
        case OptCombo::cmbPresetMpc:
            return cmbPresetMpc_Click();
        case OptCombo::cmbWv:
        case OptCombo::cmbApe:
            return;  // read when needed, no reaction
    }
}

void OptionPanels::scrollReaction(OptSlider id) {
    writeValueLabel(id);
    UpdateSelectionStats();
}

// Assigns visibility to each control listed for the mode list in one pass. An index of -1 matches
// no mode and hides them all. With cmbModeOgg at 1, sliAbrOgg and lblAbrOgg are shown, while the
// quality slider, its label and txtCmdOgg are hidden.
void OptionPanels::applyVisibilityRule(OptCombo modeList) {
    const ModeControls& modes = ModeControlsOf(modeList);
    const int selected = combos_[at(modeList)].index;
    for (int mode = 0; mode < static_cast<int>(modes.size()); ++mode) {
        for (const ControlRef& ref : modes[mode]) {
            const bool shown = mode == selected;
            switch (ref.kind) {
                case ControlRef::Combo:
                    combos_[ref.id].visible = shown;
                    break;
                case ControlRef::Slider:
                    sliders_[ref.id].visible = shown;
                    break;
                case ControlRef::Label:
                    labels_[ref.id].visible = shown;
                    break;
                case ControlRef::Text:
                    texts_[ref.id].visible = shown;
                    break;
            }
        }
    }
    emit changed();
}

// Goes through the rows in ascending order; a list that is still empty takes entry 1 only after
// entry 0. On a later language change the entries are replaced in place and the selected index
// stays. A refused row ends the run before the slider names are written.
bool ApplyOptionTexts(OptionPanels& panels, UiLanguage language) {
    for (int row = 1; row <= kUiRowCount; ++row) {
        const auto uiRow = static_cast<UiRow>(row);
        if (!OptionPanels::ownsUiRow(uiRow)) continue;
        if (!panels.writeUiText(uiRow, UiText(language, uiRow))) return false;
    }
    panels.writeSliderNames(language);
    return true;
}

}  // namespace kw
