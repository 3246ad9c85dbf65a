#pragma once

#include "OptionPanels.h"
#include "platform/Platform.h"

namespace kw {

// Puts every codec option to its default, in a fixed order: mode lists run their click
// reactions, sliders get their value labels written here. Stops at the first step that
// cannot be applied (a list not filled yet); the steps before it stay applied. The tab,
// the toolbar codecs, the language, the window and the start folder are not touched.
// Returns whether every step was applied.
bool ApplyCodecDefaults(OptionPanels& panels);

// The Default button: asks `question` (TxtRestoreDefaults) with Yes and No; Yes restores
// the defaults and recomputes the selection statistics, No changes nothing.
void cmdDefault_Click(OptionPanels& panels, Platform& platform, const QString& question);

}  // namespace kw
