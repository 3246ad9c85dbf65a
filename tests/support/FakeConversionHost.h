#pragma once

#include <QList>
#include <QStringList>

#include "conversion/BatchRunner.h"
#include "texts/UiTexts.h"

namespace kw::test {

// The window as a batch runner sees it: records what it was asked to do. With `runner` set,
// a progress title is built as the window would build it.
class FakeConversionHost : public ConversionHost {
public:
    void UpdateFreeSpacePanel(const QString& folder) override { freeSpaceFolders.append(folder); }
    void UpdateWindowTitle(TitleMode mode) override {
        titles.append(mode);
        if (mode == TitleMode::Progress && runner)
            lastProgressTitle = runner->progressTitleText("Kestrelwave v2.6");
    }
    void StopPreview() override { ++stopPreviews; }
    const TextEntries& texts() const override { return entries; }

    TextEntries entries = TextEntries::of(UiLanguage::English);
    const BatchRunner* runner = nullptr;
    QStringList freeSpaceFolders;
    QList<TitleMode> titles;
    QString lastProgressTitle;
    int stopPreviews = 0;
};

}  // namespace kw::test
