#pragma once

#include <QString>

#include "texts/UiTexts.h"

namespace kw {

// What the folder tree needs from the rest of the window: the file list, the shared folder
// values and the interface texts. The main window implements it.
class FolderTreeHost {
public:
    virtual ~FolderTreeHost() = default;

    // Lists BrowseFolder; sets ListedFolder.
    virtual void FillFileList() = 0;
    virtual QString ListedFolder() const = 0;
    virtual QString BrowseFolder() const = 0;
    virtual void setBrowseFolder(const QString& folder) = 0;
    // Whether the folder holds a file of a type some filter lists, which gives it the audio
    // picture. The tree passes a node's full path, without a final separator ("C:\Music",
    // "/Music").
    virtual bool holdsAudio(const QString& folder) = 0;
    virtual const TextEntries& texts() const = 0;
    // Shows the failure message (error icon) and ends the program without saving.
    virtual void fatal(const QString& message) = 0;
};

}  // namespace kw
