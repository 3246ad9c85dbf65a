#pragma once

#include <QString>

#include "OptionPanels.h"
#include "SettingsRecord.h"
#include "platform/Platform.h"

namespace kw {

// The window's outer frame: in 1/96 inch when loaded, in twips when saved.
struct WindowPlacement {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// What loading and saving the settings need from the main window besides the options.
class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    // --- load -------------------------------------------------------------------------
    // Places the (hidden) window. A placement the screen cannot hold (a field of 0, as a
    // maximised exit leaves them) keeps the default placement; the load goes on either way.
    virtual void setWindowPlacement(const WindowPlacement& inPixels96) = 0;
    // Switches the window, which starts in English, to the stored language.
    virtual void applyLanguage(UiLanguage language) = 0;
    // Sets the drive list, running its change handling; false when the drive cannot be
    // selected (the device is unavailable).
    virtual bool selectDrive(const QString& drive) = 0;
    virtual void setStartFolder(const QString& folder) = 0;
    virtual QString programFolder() const = 0;
    virtual PathStyle pathStyle() const = 0;

    // --- save -------------------------------------------------------------------------
    // Neither minimised nor maximised.
    virtual bool windowIsNormal() const = 0;
    virtual WindowPlacement windowTwips() const = 0;
    virtual UiLanguage language() const = 0;
    virtual QString BrowseFolder() const = 0;
};

// "kstrlwav.cfg" in the program folder.
QString SettingsFilePath(const PathStyle& style, const QString& programFolder);
// The start-up test: the file exists with exactly the record's size.
bool IsSettingsFileValid(const Platform& platform, const QString& path);

// Reads the first kSize bytes of the file; nothing when it cannot be read that far.
std::optional<SettingsRecord> ReadSettingsFile(const QString& path);

// Reads the file into `record` and applies it. Returns the step at which the load ended
// early (1 reading, 3 tab, 5..22 the option fields, 23 when the stored drive
// could not be selected and the program drive was taken instead), 0 when every step ran.
int LoadSettings(SettingsRecord& record, const QString& path, OptionPanels& panels,
                 SettingsHost& host);
// Steps 2 to 24 of the load, on a record already read.
int ApplySettingsRecord(const SettingsRecord& record, OptionPanels& panels, SettingsHost& host);

// Collects the record from the window and the options and writes the file. Nothing is
// written when a value does not fit its field (the record keeps its old contents), when
// the file is read-only, or when writing fails; the old file is then left as it was.
// Returns whether the file was written.
bool SaveSettings(SettingsRecord& record, const QString& path, const OptionPanels& panels,
                  const SettingsHost& host);
// The collection alone: false when a value does not fit its field (record unchanged).
bool CollectSettings(SettingsRecord& record, const OptionPanels& panels, const SettingsHost& host);
// A file the user made read-only, which a save leaves as it is.
bool IsReadOnlySettingsFile(const QString& path);
// Writes the record as a complete new file renamed over the old one; refuses a read-only file.
bool WriteSettingsFile(const QString& path, const SettingsRecord& record);

}  // namespace kw
