/*
 * Stands in for the window around a file list so that a test can check which calls the list made
 * and in what order. Calls of different kinds share one log, which lets their order be compared;
 * reading the texts leaves no entry.
 */
#pragma once

#include <QStringList>

#include "browser/FileList.h"
#include "texts/UiTexts.h"

namespace kw::test {

// The window around a file list, as tests see it: every call is recorded in order, and the
// total panels keep their last texts.
class FakeFileListHost : public FileListHost {
public:
    void StopPreview() override { log << QStringLiteral("StopPreview"); }
    void UpdateSelectionStats() override { log << QStringLiteral("UpdateSelectionStats"); }
    void UpdateFreeSpacePanel(const QString& folder) override {
        log << QStringLiteral("FreeSpace ") + folder;
    }
    void setPlayIndex(int index) override { log << QStringLiteral("PlayIndex %1").arg(index); }
    void writeTotalPanels(const QString& p3, const QString& p4, const QString& p5,
                          const QString& p6) override {
        log << QStringLiteral("Panels");
        panels = {p3, p4, p5, p6};
    }
    const TextEntries& texts() const override { return entries; }
    void subfoldersSkipped(const TreeLeftOut& leftOut) override {
        // Logged even when no folder was unreadable, with nothing after the space; the entries
        // below appear only when their own cause applies.
        log << QStringLiteral("Skipped ") + leftOut.unreadable.join(QStringLiteral(", "));
        if (!leftOut.otherDrives.isEmpty())
            log << QStringLiteral("Other drives ") + leftOut.otherDrives.join(QStringLiteral(", "));
        if (leftOut.fileBound > 0) log << QStringLiteral("Bound %1").arg(leftOut.fileBound);
        if (leftOut.stopped) log << QStringLiteral("Stopped");
    }

    // Counts whole entries equal to the name, not entries that merely contain it.
    qsizetype statsUpdates() const { return log.count(QStringLiteral("UpdateSelectionStats")); }

    TextEntries entries = TextEntries::of(UiLanguage::English);
    QStringList log;
    QStringList panels;  // panels 3 to 6
};

}  // namespace kw::test
