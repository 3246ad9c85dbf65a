#pragma once

#include <QMap>

#include "Toolbar.h"
#include "browser/FileList.h"
#include "codecsettings/OptionPanels.h"
#include "conversion/BatchSource.h"
#include "formats/EncoderOptions.h"

namespace kw {

// The conversion module reads plain values; these gather them from the option panels and
// the file list, which it does not know.
EncoderOptions EncoderOptionsOf(const OptionPanels& panels);
BatchSource BatchSourceOf(const FileList& list, bool allFiles, const OptionPanels& panels,
                          int processorCount, const QString& toolFolder, bool windowsToolNames);

// The targets among `targets` whose encoder cannot run here: its tool is missing from the
// tool folder, or a "<tool>.decode-only" note beside it says the tool only decodes (as the
// Linux codec folder's APE and TAK wrappers do).
QMap<QString, EncoderGap> EncoderGaps(const Platform& platform, const QString& toolFolder,
                                      const QStringList& targets, bool windowsToolNames);

}  // namespace kw
