#pragma once

#include <QMap>

#include "Toolbar.h"
#include "browser/FileList.h"
#include "codecsettings/OptionPanels.h"
#include "codecsettings/ProgramSettings.h"
#include "conversion/BatchSource.h"
#include "cuesheet/TrackSpans.h"
#include "formats/EncoderOptions.h"

namespace kw {

// The conversion module reads plain values; these gather them from the option panels and
// the file list, which it does not know.
EncoderOptions EncoderOptionsOf(const OptionPanels& panels);
// A track's row carries its place in its image and its sheet's tags.
BatchSource BatchSourceOf(const FileList& list, bool allFiles, const OptionPanels& panels,
                          int processorCount, const QString& toolFolder, bool windowsToolNames);
// What becomes of the part before track 1, kept in the [CueSheets] section of the second
// settings file (HiddenTrack=LeaveOut or AddToFirstTrack); LeaveOut when missing or unknown.
HiddenPart ReadHiddenPart(const ProgramSettings& settings);
void WriteHiddenPart(ProgramSettings& settings, HiddenPart hidden);

// The cut of one track's row; nothing for any other row.
std::optional<BatchTrack> TrackCutOf(const FileListModel& model, int row);

// The targets among `targets` whose encoder cannot run here: its tool is missing from the
// tool folder, or a "<tool>.decode-only" note beside it says the tool only decodes (as the
// Linux codec folder's APE and TAK wrappers do).
QMap<QString, EncoderGap> EncoderGaps(const Platform& platform, const QString& toolFolder,
                                      const QStringList& targets, bool windowsToolNames);

}  // namespace kw
