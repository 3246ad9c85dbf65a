/*
 * Carries the Opus mode, bitrate and command line between the option panel and the ini settings.
 * Reading passes each control's current state as the fallback, so the panel must hold its defaults
 * beforehand.
 */
#include "OpusSettings.h"

namespace kw {

namespace {
const QString kSection = QStringLiteral("Opus");
const QString kMode = QStringLiteral("Mode");
const QString kBitrate = QStringLiteral("Bitrate");
const QString kCommandLine = QStringLiteral("CommandLine");

// The entries of cmbModeOpus, by a name that does not change with the interface language.
const QStringList& ModeNames() {
    // A name's position is the combo index, so "HardCbr" selects entry 2. Changing the order here
    // would give stored names another meaning.
    static const QStringList names = {QStringLiteral("Vbr"), QStringLiteral("Cvbr"),
                                      QStringLiteral("HardCbr"), QStringLiteral("CommandLine")};
    return names;
}
}  // namespace

void ReadOpusSettings(const ProgramSettings& settings, OptionPanels& panels) {
    const int mode = panels.combo(OptCombo::cmbModeOpus).index;
    panels.setComboIndex(OptCombo::cmbModeOpus,
                         settings.choice(kSection, kMode, ModeNames(), mode));
    const SliderState& slider = panels.slider(OptSlider::sliOpus);
    // The slider's own limits go to number(), so a stored bitrate outside them yields the present
    // value.
    panels.setSliderAndLabel(OptSlider::sliOpus, settings.number(kSection, kBitrate, slider.value,
                                                                 slider.minimum, slider.maximum));
    panels.setText(OptText::txtCmdOpus,
                   settings.text(kSection, kCommandLine, panels.textBox(OptText::txtCmdOpus).text));
}

void WriteOpusSettings(ProgramSettings& settings, const OptionPanels& panels) {
    const int mode = panels.combo(OptCombo::cmbModeOpus).index;
    // Without a selection the index is -1, and the Mode key keeps whatever it held.
    if (mode >= 0 && mode < ModeNames().size())
        settings.setText(kSection, kMode, ModeNames().at(mode));
    settings.setNumber(kSection, kBitrate, panels.slider(OptSlider::sliOpus).value);
    settings.setText(kSection, kCommandLine, panels.textBox(OptText::txtCmdOpus).text);
}

}  // namespace kw
