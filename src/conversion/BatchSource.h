#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "conversion/LoudnessSteps.h"
#include "conversion/OutputNaming.h"
#include "platform/Platform.h"

namespace kw {

// The part of an image one track of a CUE sheet takes, and what its output is named and
// tagged with.
struct BatchTrack {
    QString imageName;          // the image's file name in the listed folder
    qint64 start = 0;           // in samples
    std::optional<qint64> end;  // none: the end of the image
    quint32 sampleRate = 0;
    qint64 imageSamples = 0;  // the image's length as the list found it
    int sampleBits = 0;       // of the image's samples; 0 when not known
    int number = 0;           // the sheet's TRACK number
    QString title;            // the sheet's TITLE of the track
    // The tags the sheet gives (TagSet field names); the image's own fill what it lacks.
    QMap<QString, QStringList> tags;

    double seconds() const {
        return sampleRate > 0 ? static_cast<double>(end.value_or(imageSamples) - start) / sampleRate
                              : 0;
    }
};

// One row of the file list as the batch preparation reads it.
struct BatchFileRow {
    QString fileName;        // the row text
    QString sampleRateText;  // the "Sampling, Hz" cell
    bool checked = false;
    // A track of a CUE sheet ("01 Title"), no file of its own: `cut` says where it lies.
    bool track = false;
    std::optional<BatchTrack> cut{};
    // An image whose tracks have rows: "All files" takes its tracks, not the image.
    bool coveredImage = false;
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
    // "Skip existing outputs": a file whose output exists and was written after it is left
    // out, so a stopped batch started again goes on where it stopped.
    bool skipExisting = false;
    LoudnessChoice loudness;
};

// Tool names carry ".exe" exactly on Windows.
inline bool ToolNamesCarryExe(const Platform& platform) {
    return platform.pathStyle().flavour() == PathFlavour::Windows;
}

}  // namespace kw
