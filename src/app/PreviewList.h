#pragma once

#include <functional>

#include "browser/FileList.h"
#include "browser/SheetTracks.h"
#include "preview/PreviewPlayer.h"

namespace kw {

// The player's view of the file list and the window: list rows 1..n are the model's rows
// 0..n-1; the title and the failure exit go back to the window's logic.
class PreviewList : public PreviewHost {
public:
    PreviewList(FileList& list, std::function<void(TitleMode)> title,
                std::function<void(const QString&)> fatal)
        : list_(list), title_(std::move(title)), fatal_(std::move(fatal)) {}

    int rowCount() const override { return list_.model().count(); }
    QString rowFileName(int row) const override { return list_.model().fileName(row - 1); }
    // A track plays from its start to its end in its image.
    std::optional<PreviewSpan> rowSpan(int row) const override {
        const ListedTrack* track = list_.model().trackOf(row - 1);
        if (!track || track->image.sampleRate == 0) return std::nullopt;
        const double rate = track->image.sampleRate;
        PreviewSpan span{track->imageName, static_cast<double>(track->span.start) / rate, {}};
        if (track->span.end)
            span.length = static_cast<double>(*track->span.end - track->span.start) / rate;
        return span;
    }
    QString rowDuration(int row) const override { return list_.model().cellText(row - 1, 2); }
    int firstSelectedRow() const override { return list_.model().selectedRow() + 1; }
    void selectRow(int row) override { list_.model().setSelectedRow(row - 1); }
    void setRowBold(int row, bool bold) override { list_.model().setBold(row - 1, bold); }
    void scrollToRow(int row) override { list_.model().scrollToRow(row - 1); }
    void setSortedMode(bool on) override { list_.model().setSortedMode(on); }
    TypeFilter currentTypeFilter() const override { return list_.typeFilter(); }
    QString ListedFolder() const override { return list_.ListedFolder(); }
    void UpdateWindowTitle(TitleMode mode) override { title_(mode); }
    void fatal(const QString& message) override { fatal_(message); }

private:
    FileList& list_;
    std::function<void(TitleMode)> title_;
    std::function<void(const QString&)> fatal_;
};

}  // namespace kw
