#pragma once

#include <QString>
#include <optional>

#include "texts/UiTexts.h"

namespace kw {

class FileListModel;

// The totals of every row of the list, read back from the cell texts in row order. An image
// whose CUE sheet's tracks have rows is left out: its tracks count instead.
struct FileListTotals {
    int rowCount = 0;
    qint32 totalSeconds = 0;  // sum of the duration cells, 32-bit as the panels keep it
    float totalMib = 0.0f;    // sum of size cell / 1024, accumulated in single precision
    qint32 bitrateSum = 0;    // sum of the bitrate cells (one leading "~" dropped)
};

// Nothing when a row is incomplete (a duration with fewer than two colons, a size or bitrate
// cell empty or not a number) or a 32-bit sum overflows: the fill ends there.
std::optional<FileListTotals> ComputeTotals(const FileListModel& model);

// Status panels 3 to 6 as the fill writes them ("Files: 3  ", "Size: 1.5 MB  ",
// "Duration: 1:03:05  ", "Average bitrate: 160 kbps  ").
struct TotalPanelTexts {
    QString panel3;
    QString panel4;
    QString panel5;
    QString panel6;
};
TotalPanelTexts MakeTotalPanels(const FileListTotals& totals, const TextEntries& texts);

}  // namespace kw
