#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <optional>

#include "codecsettings/SettingsFile.h"

namespace kw::test {

// The main window as the settings see it: what a load applied, and what a save reads.
struct FakeSettingsHost : SettingsHost {
    PathStyle style{PathFlavour::Windows};
    QString program = QStringLiteral("C:\\Audio\\");
    QStringList unavailableDrives;

    std::optional<WindowPlacement> placed;
    int russianCalls = 0;
    QStringList selectedDrives;
    std::optional<QString> startFolder;

    bool normal = true;
    WindowPlacement twips{1500, 3000, 13485, 10485};
    UiLanguage shownLanguage = UiLanguage::English;
    QString browse = QStringLiteral("C:\\Music\\");

    void setWindowPlacement(const WindowPlacement& inPixels96) override { placed = inPixels96; }
    void applyLanguage(UiLanguage language) override {
        // The records here store English, which the window starts in, or Russian.
        EXPECT_EQ(language, UiLanguage::Russian);
        ++russianCalls;
    }
    bool selectDrive(const QString& drive) override {
        selectedDrives.append(drive);
        return !drive.isEmpty() && !unavailableDrives.contains(drive);
    }
    void setStartFolder(const QString& folder) override { startFolder = folder; }
    QString programFolder() const override { return program; }
    PathStyle pathStyle() const override { return style; }
    bool windowIsNormal() const override { return normal; }
    WindowPlacement windowTwips() const override { return twips; }
    UiLanguage language() const override { return shownLanguage; }
    QString BrowseFolder() const override { return browse; }
};

}  // namespace kw::test
