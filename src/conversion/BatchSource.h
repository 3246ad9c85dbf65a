#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "conversion/OutputNaming.h"
#include "platform/Platform.h"

namespace kw {

// One row of the file list as the batch preparation reads it.
struct BatchFileRow {
    QString fileName;        // the row text
    QString sampleRateText;  // the "Sampling, Hz" cell
    bool checked = false;
    // A track of a CUE sheet ("01 Title"), no file of its own.
    bool track = false;
};

// Everything PrepareBatch reads besides the CoderSetup; the window fills it from the file
// list, the toolbar and the option panels.
struct BatchSource {
    QList<BatchFileRow> rows;
    bool allFiles = false;              // toolbar button 5 pressed
    std::optional<QString> cmbCbrText;  // the selected text of cmbCbr
    QString listedFolder;               // ends with the separator
    int processorCount = 1;
    QString toolFolder;             // ends with the separator
    bool windowsToolNames = false;  // tool names carry ".exe"
    // What the outputs carry over from their sources.
    bool copyTags = true;
    int id3v2Version = 3;  // of MP3 outputs: 3 or 4
    // Where the outputs go and their names.
    OutputNaming naming;
};

// Tool names carry ".exe" exactly on Windows.
inline bool ToolNamesCarryExe(const Platform& platform) {
    return platform.pathStyle().flavour() == PathFlavour::Windows;
}

}  // namespace kw
