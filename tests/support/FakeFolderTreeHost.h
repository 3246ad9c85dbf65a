#pragma once

#include <QStringList>
#include <functional>
#include <stdexcept>

#include "browser/FileList.h"
#include "browser/FolderTreeHost.h"
#include "platform/Platform.h"

namespace kw::test {

// The window's side of the folder tree: records every fill and fatal message, counts the
// audio masks with the platform like the file list does.
class FakeFolderTreeHost : public FolderTreeHost {
public:
    explicit FakeFolderTreeHost(Platform& platform) : platform_(platform) {}

    void FillFileList() override {
        if (failFill) failFill();
        listed = platform_.pathStyle().withTrailingSeparator(browse);
        fills.append(listed);
    }
    QString ListedFolder() const override { return listed; }
    QString BrowseFolder() const override { return browse; }
    void setBrowseFolder(const QString& folder) override { browse = folder; }
    bool holdsAudio(const QString& folder) override {
        audioChecks.append(folder);
        return kw::FolderHoldsAudio(platform_, folder);
    }
    const TextEntries& texts() const override { return texts_; }
    void fatal(const QString& message) override { fatalMessages.append(message); }

    QString browse;
    QString listed;
    QStringList fills;
    QStringList audioChecks;
    QStringList fatalMessages;
    std::function<void()> failFill;  // throws from FillFileList when set

private:
    Platform& platform_;
    TextEntries texts_ = TextEntries::of(UiLanguage::English);
};

}  // namespace kw::test
