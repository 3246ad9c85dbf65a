#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "texts/UiTexts.h"

namespace kw {

// The option controls, by their names. Arrays of labels use an underscore and the index
// (`lblVbr_0` is lblVbr(0)); the views use the same strings as object names.
enum class OptCombo {
    cmbMode,
    cmbModeOgg,
    cmbModeMpc,
    cmbPreset,
    cmbPresetMpc,
    cmbCbr,
    cmbWv,
    cmbApe
};
enum class OptSlider { sliVbr, sliAbr, sliPresetOgg, sliAbrOgg, sliMpc, sliFlacOpt, sliTak };
enum class OptText { txtCmd, txtCmdOgg, txtCmdMpc };
enum class OptLabel {
    lblVbr_0,
    lblVbr_1,
    lblVbr_2,
    lblAbr,
    lblPresetOgg,
    lblAbrOgg,
    lblMpc,
    lblFlac_0,
    lblFlac_1,
    lblFlac_2,
    lblTak_0,
    lblTak_1,
    lblTak_2,
    lblWv,
    lblApe,
    lblTta,
};
// Each count follows from the last id of its enum.
constexpr int kOptComboCount = static_cast<int>(OptCombo::cmbApe) + 1;
constexpr int kOptSliderCount = static_cast<int>(OptSlider::sliTak) + 1;
constexpr int kOptTextCount = static_cast<int>(OptText::txtCmdMpc) + 1;
constexpr int kOptLabelCount = static_cast<int>(OptLabel::lblTta) + 1;

QString ObjectName(OptCombo combo);
QString ObjectName(OptSlider slider);
QString ObjectName(OptText text);
QString ObjectName(OptLabel label);
// The codec names the tabs and toolbar buttons carry, in panel order: the targets of toolbar
// button 1 for tab 1 (frMp3Opt: "Mp3", "Ogg", "Mpc") and of button 2 for tab 2 (frFlacOpt:
// "Flac", "Wavpack", "Ape", "Tak", "Tta"), as the format table orders them.
QStringList PanelCodecNames(int tab);
// The number of panels of tab 1 or 2.
int PanelCount(int tab);

// A drop-down list without free text. `index` is the selected entry, -1 for none.
struct ComboState {
    QStringList entries;
    int index = -1;
    bool visible = true;

    int count() const { return static_cast<int>(entries.size()); }
    // The selected entry's text; empty without a selection.
    QString text() const { return index >= 0 && index < count() ? entries.at(index) : QString(); }
    // Appends when `at` equals the entry count, else replaces the entry's text; the
    // selection stays as it is. False (nothing changed) for an index beyond the end.
    bool writeEntry(int at, const QString& entryText);
};

struct SliderState {
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    bool visible = true;
    QString name{};  // its accessible name, in the interface language
};

struct LabelState {
    QString text;
    bool visible = true;
};

struct TextBoxState {
    QString text;
    bool visible = true;
};

// Value-label formats: "-V 3", "192 kbps", "--quality 6.5", "- 5".
QString FormatVbrLabel(int value);
QString FormatKbpsLabel(int value);
// Tenths in their shortest decimal form with the system's decimal separator (65 -> "6.5").
QString FormatTenths(int tenths);
QString FormatQualityLabel(int tenths);
QString FormatLevelLabel(int value);

// The state of the codec option area: the eight panels, their controls, the tab strip and
// the captions. The controls are the only store of the codec choices; the command-line
// builder and the forecast read them here, the defaults and the settings file write them.
//
// Setting a combo box index in code runs its click reaction exactly as a user choice does;
// setting a slider value in code runs nothing (the caller writes the value label). User
// events come in through the handlers named after the controls.
class OptionPanels : public QObject {
    Q_OBJECT
public:
    // The caption of toolbar button 1 or 2, which decides the panel a tab shows.
    using ToolbarCaption = std::function<QString(int button)>;
    explicit OptionPanels(ToolbarCaption toolbarCaption = {},
                          std::function<void()> updateSelectionStats = {},
                          QObject* parent = nullptr);

    void setToolbarCaption(ToolbarCaption toolbarCaption) {
        toolbarCaption_ = std::move(toolbarCaption);
    }
    void setUpdateSelectionStats(std::function<void()> update) {
        updateSelectionStats_ = std::move(update);
    }

    // --- window creation ------------------------------------------------------------
    // Appends the entries of cmbPreset, cmbPresetMpc and cmbCbr (the lists start empty).
    void fillFixedLists();
    // Hides every panel, then shows frMp3Opt(0) and frFlacOpt(0).
    void showStartPanels();

    // --- reading ----------------------------------------------------------------------
    const ComboState& combo(OptCombo id) const { return combos_[at(id)]; }
    const SliderState& slider(OptSlider id) const { return sliders_[at(id)]; }
    const LabelState& label(OptLabel id) const { return labels_[at(id)]; }
    // The label that shows a slider's value ("-V 4").
    const LabelState& valueLabel(OptSlider id) const;
    const TextBoxState& textBox(OptText id) const { return texts_[at(id)]; }
    bool frMp3OptVisible(int index) const { return mp3Panels_.at(index); }
    bool frFlacOptVisible(int index) const { return flacPanels_.at(index); }
    int selectedTab() const { return selectedTab_; }  // 1 or 2
    // The Output tab, after the two codec tabs, shows the output options in the panels'
    // place; the codec tab selected before it stays selectedTab(), which the record keeps.
    static constexpr int kOutputTab = 3;
    bool outputTabShown() const { return outputTabShown_; }
    // The tab the strip shows as current: 1, 2 or kOutputTab.
    int shownTab() const { return outputTabShown_ ? kOutputTab : selectedTab_; }
    // Default restores the codec settings: it belongs to the codec tabs.
    bool cmdDefaultVisible() const { return !outputTabShown_; }
    QString tabCaption(int tab) const { return tabCaptions_.at(tab - 1); }
    QString frOptionsCaption() const { return frOptionsCaption_; }
    QString cmdDefaultCaption() const { return cmdDefaultCaption_; }

    // --- setting in code ----------------------------------------------------------------
    // Selects an entry (-1 for none) and runs the list's click reaction. False, with
    // nothing changed and no reaction, for an index outside the list.
    bool setComboIndex(OptCombo id, int index);
    // False, with nothing changed, for a value outside the slider's range. No event runs.
    bool setSliderValue(OptSlider id, int value);
    // Writes the slider's value label from its value.
    void writeValueLabel(OptSlider id);
    // A value chosen in code as a stored or default setting: the value and its label.
    bool setSliderAndLabel(OptSlider id, int value) {
        if (!setSliderValue(id, value)) return false;
        writeValueLabel(id);
        return true;
    }
    void setText(OptText id, const QString& text);
    bool writeComboEntry(OptCombo id, int entry, const QString& text);

    // Interface texts: the mode and level list entries, the end captions, lblWv, lblApe,
    // lblTta and the captions of frOptions and cmdDefault. False for a row this area does
    // not own or an entry that cannot be written.
    static bool ownsUiRow(UiRow row);
    bool writeUiText(UiRow row, const QString& text);
    // The sliders' accessible names ("MP3 variable bitrate quality").
    void writeSliderNames(UiLanguage language);

    // --- tab strip ------------------------------------------------------------------------
    // Captions tab 1 or 2 with a codec name and selects it (the toolbar's codec menus).
    bool captionAndSelectTab(int tab, const QString& codecName);
    // Captions tab 1 or 2 and leaves the selection as it is (a target kept from the last run).
    bool setTabCaption(int tab, const QString& codecName);
    // Selects tab 1 or 2 and runs the panel selection; false for any other index.
    bool selectTab(int tab);

    // --- user events ------------------------------------------------------------------------
    void comboClicked(OptCombo id, int index) { setComboIndex(id, index); }
    void sliderScrolled(OptSlider id, int value);
    void textEdited(OptText id, const QString& text) { setText(id, text); }
    void tabClicked(int tab) { tab == kOutputTab ? showOutputTab() : (void)selectTab(tab); }
    void showOutputTab();

    // The reactions, named after the events they handle.
    void cmbMode_Click();
    void cmbModeOgg_Click();
    void cmbModeMpc_Click();
    void cmbPreset_Click() { UpdateSelectionStats(); }
    void cmbCbr_Click() { UpdateSelectionStats(); }
    void cmbPresetMpc_Click() { UpdateSelectionStats(); }
    void TabOpt_Click();

    // Runs the window's recomputation of the selection statistics.
    void UpdateSelectionStats() const {
        if (updateSelectionStats_) updateSelectionStats_();
    }

signals:
    // Any part of the state changed; views mirror the whole state.
    void changed();

private:
    template <typename E>
    static constexpr int at(E id) {
        return static_cast<int>(id);
    }
    void clickReaction(OptCombo id);
    void scrollReaction(OptSlider id);
    void applyVisibilityRule(OptCombo modeList);

    ToolbarCaption toolbarCaption_;
    std::function<void()> updateSelectionStats_;
    std::array<ComboState, kOptComboCount> combos_;
    std::array<SliderState, kOptSliderCount> sliders_;
    std::array<LabelState, kOptLabelCount> labels_;
    std::array<TextBoxState, kOptTextCount> texts_;
    QList<bool> mp3Panels_;
    QList<bool> flacPanels_;
    int selectedTab_ = 1;
    bool outputTabShown_ = false;
    std::array<QString, 2> tabCaptions_{QStringLiteral("Mp3"), QStringLiteral("Flac")};
    QString frOptionsCaption_;
    QString cmdDefaultCaption_;
};

// Writes every row OptionPanels owns in one language, in row order, and the slider names
// (tests and tools; the window's ApplyUiTexts writes them among its other rows).
bool ApplyOptionTexts(OptionPanels& panels, UiLanguage language);

}  // namespace kw
