#pragma once

#include <QString>

#include "texts/TitleMode.h"
#include "texts/UiTexts.h"

namespace kw {

// What the batch runner asks of the main window.
class ConversionHost {
public:
    virtual ~ConversionHost() = default;
    // Writes the free-disk-space status panel for the drive of `folder`.
    virtual void UpdateFreeSpacePanel(const QString& folder) = 0;
    // For TitleMode::Progress the window builds the title from the runner's display state
    // (BatchRunner::progressTitleText).
    virtual void UpdateWindowTitle(TitleMode mode) = 0;
    virtual void StopPreview() = 0;
    // The named texts of the current interface language (the same signature as the other
    // hosts', so the main window's one function serves them all).
    virtual const TextEntries& texts() const = 0;
};

}  // namespace kw
