#pragma once

#include <array>

#include "codecsettings/CodecDefaults.h"
#include "codecsettings/OptionPanels.h"

namespace kw::test {

// Option panels as the program has them after start-up: fixed lists, English texts, the
// start panels and the defaults. The toolbar captions are the test's to change; every
// recomputation of the selection statistics is counted.
struct StartedPanels {
    std::array<QString, 2> toolbar{QStringLiteral("Mp3"), QStringLiteral("Flac")};
    int statsCalls = 0;
    OptionPanels panels{[this](int button) { return toolbar.at(button - 1); },
                        [this] { ++statsCalls; }};

    explicit StartedPanels(bool withDefaults = true) {
        panels.fillFixedLists();
        ApplyOptionTexts(panels, UiLanguage::English);
        panels.showStartPanels();
        if (withDefaults) ApplyCodecDefaults(panels);
        statsCalls = 0;
    }
    // The toolbar's codec menu: the button's caption, then the tab of the same index.
    void chooseCodec(int button, const QString& codec) {
        toolbar[button - 1] = codec;
        panels.captionAndSelectTab(button, codec);
    }
};

// Moves every control away from its default (within its range).
inline void ChangeEveryOption(OptionPanels& p) {
    p.setComboIndex(OptCombo::cmbMode, 4);
    p.setComboIndex(OptCombo::cmbPreset, 6);
    p.sliderScrolled(OptSlider::sliVbr, 9);
    p.sliderScrolled(OptSlider::sliAbr, 64);
    p.setComboIndex(OptCombo::cmbCbr, 16);
    p.setText(OptText::txtCmd, "-b 32");
    p.setComboIndex(OptCombo::cmbModeOgg, 2);
    p.sliderScrolled(OptSlider::sliPresetOgg, -10);
    p.sliderScrolled(OptSlider::sliAbrOgg, 300);
    p.setText(OptText::txtCmdOgg, "-q 1");
    p.setComboIndex(OptCombo::cmbModeMpc, 2);
    p.setComboIndex(OptCombo::cmbPresetMpc, 5);
    p.sliderScrolled(OptSlider::sliMpc, 15);
    p.setText(OptText::txtCmdMpc, "--xlevel");
    p.sliderScrolled(OptSlider::sliFlacOpt, 0);
    p.setComboIndex(OptCombo::cmbApe, 0);
    p.setComboIndex(OptCombo::cmbWv, 2);
    p.sliderScrolled(OptSlider::sliTak, 5);
}

}  // namespace kw::test
