#pragma once

#include "codecsettings/OptionPanels.h"
#include "codecsettings/ProgramSettings.h"

namespace kw {

// The Opus panel lives in the [Opus] section of kestrelwave.ini: the settings record has no
// field for it. A missing or unusable key leaves that control as it is (the defaults).
void ReadOpusSettings(const ProgramSettings& settings, OptionPanels& panels);
void WriteOpusSettings(ProgramSettings& settings, const OptionPanels& panels);

}  // namespace kw
