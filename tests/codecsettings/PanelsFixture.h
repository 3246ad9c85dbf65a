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
        panels.FillFixedLists();
        ApplyOptionTexts(panels, UiLanguage::English);
        panels.ShowStartPanels();
        if (withDefaults) ApplyCodecDefaults(panels);
        statsCalls = 0;
    }
    // The toolbar's codec menu: the button's caption, then the tab of the same index.
    void chooseCodec(int button, const QString& codec) {
        toolbar[button - 1] = codec;
        panels.CaptionAndSelectTab(button, codec);
    }
};

}  // namespace kw::test
