/*
 * Restores default codec options through the OptionPanels setters, so their range checks and click
 * reactions run here too. The lists must be filled first: cmbPreset takes index 1 only once it
 * holds two entries. The button handler asks, applies and then recomputes the statistics.
 */
#include "CodecDefaults.h"

namespace kw {

bool ApplyCodecDefaults(OptionPanels& panels) {
    using enum OptCombo;
    using enum OptSlider;
    using enum OptText;
    // setText() reports nothing, so the lambda returns true to fit into the && chain.
    auto text = [&](OptText box, const char* value) {
        panels.setText(box, QString::fromLatin1(value));
        return true;
    };
    // Each step runs only when the ones before it were applied.
    return panels.setComboIndex(cmbMode, 0) && panels.setComboIndex(cmbPreset, 1) &&
           panels.setSliderAndLabel(sliVbr, 3) && panels.setSliderAndLabel(sliAbr, 192) &&
           panels.setComboIndex(cmbCbr, 3) && text(txtCmd, "--preset extreme -q 0") &&
           panels.setComboIndex(cmbModeOgg, 0) && panels.setSliderAndLabel(sliPresetOgg, 60) &&
           panels.setSliderAndLabel(sliAbrOgg, 192) && text(txtCmdOgg, "--quality 6") &&
           panels.setComboIndex(cmbModeMpc, 0) && panels.setComboIndex(cmbPresetMpc, 1) &&
           panels.setSliderAndLabel(sliMpc, 60) && text(txtCmdMpc, "--quality 6") &&
           panels.setSliderAndLabel(sliFlacOpt, 5) && panels.setComboIndex(cmbApe, 3) &&
           panels.setComboIndex(cmbWv, 1) && panels.setSliderAndLabel(sliTak, 2) &&
           panels.setComboIndex(cmbModeOpus, 0) && panels.setSliderAndLabel(sliOpus, 128) &&
           text(txtCmdOpus, "--vbr --bitrate 128 --comp 10");
}

void cmdDefault_Click(OptionPanels& panels, Platform& platform, const QString& question) {
    const MessageAnswer answer = platform.showMessage(question, QStringLiteral("Kestrelwave"),
                                                      MessageIcon::None, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) return;
    // The result is not needed here: steps applied before a stop remain, so the statistics are
    // recomputed either way.
    ApplyCodecDefaults(panels);
    panels.UpdateSelectionStats();
}

}  // namespace kw
