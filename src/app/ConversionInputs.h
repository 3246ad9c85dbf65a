#pragma once

#include "browser/FileList.h"
#include "codecsettings/OptionPanels.h"
#include "conversion/BatchSource.h"
#include "conversion/EncoderOptions.h"

namespace kw {

// The conversion module reads plain values; these gather them from the option panels and
// the file list, which it does not know.
EncoderOptions EncoderOptionsOf(const OptionPanels& panels);
BatchSource BatchSourceOf(const FileList& list, bool allFiles, const OptionPanels& panels,
                          int processorCount, const QString& toolFolder, bool windowsToolNames);

}  // namespace kw
