#include "FileList.h"

#include <algorithm>

#include "FileListTotals.h"
#include "platform/Platform.h"

namespace kw {

FileList::FileList(Platform& platform, FileListHost& host, QObject* parent)
    : QObject(parent),
      platform_(platform),
      host_(host),
      pathStyle_(platform.pathStyle().flavour()),
      maskTable_([](TypeFilter f) { return MasksOf(f); }) {
    connect(&model_, &FileListModel::itemChecked, this, &FileList::lstMain_ItemCheck);
}

void FileList::FillFileList() {
    host_.StopPreview();
    model_.setSortedMode(true);
    setProgressVisible(true);
    listedFolder_ = pathStyle_.withTrailingSeparator(browseFolder_);

    const QList<MaskFiles> files = enumerate(listedFolder_);
    model_.clear();
    int fileCount = 0;
    for (const MaskFiles& mask : files) fileCount += static_cast<int>(mask.names.size());
    setProgressRange(fileCount);

    // All rows go in with one reset and one sort: inserting row by row into a sorted list
    // of 100 000 would cost minutes.
    model_.replaceRows(probeAll(listedFolder_, files));

    const auto totals = ComputeTotals(model_);
    if (!totals) {
        setProgressVisible(false);
        return;
    }
    const TotalPanelTexts panels = MakeTotalPanels(*totals, host_.texts());
    host_.WriteTotalPanels(panels.panel3, panels.panel4, panels.panel5, panels.panel6);
    host_.UpdateSelectionStats();
    setProgressVisible(false);
    host_.UpdateFreeSpacePanel(listedFolder_);
    host_.SetPlayIndex(1);
}

// Every mask of the filter is listed before the first file is probed, so the bar's range is
// known; a mask without a probe lists nothing. Several masks share one folder scan: the
// listing of every file ("" matches all names) comes sorted, and each mask takes its names
// out of it in that order, as five listings would give them.
QList<FileList::MaskFiles> FileList::enumerate(const QString& folder) const {
    QList<MaskProbe> masks = maskTable_(typeFilter_);
    masks.removeIf([](const MaskProbe& mask) { return mask.probe == nullptr; });
    QList<MaskFiles> files;
    if (masks.size() == 1) {
        files.append({masks.first(), platform_.listFiles(folder, masks.first().extension)});
        return files;
    }
    const QStringList all =
        masks.isEmpty() ? QStringList() : platform_.listFiles(folder, QString());
    for (const MaskProbe& mask : masks) {
        MaskFiles entry{mask, {}};
        for (const QString& name : all) {
            if (name.size() > mask.extension.size() &&
                name.endsWith(mask.extension, Qt::CaseInsensitive)) {
                entry.names.append(name);
            }
        }
        files.append(entry);
    }
    return files;
}

QList<FileListRow> FileList::probeAll(const QString& folder, const QList<MaskFiles>& files) {
    QList<FileListRow> rows;
    rows.reserve(progress_.maximum);
    for (const MaskFiles& mask : files) {
        for (const QString& name : mask.names) {
            if (const auto info = mask.mask.probe(folder, name))
                rows.append(FileListRow{info->cells()});
            stepProgress();
        }
    }
    return rows;
}

void FileList::setProgressVisible(bool visible) {
    progress_.visible = visible;
    emit progressChanged();
}

void FileList::setProgressRange(int maximum) {
    progress_.maximum = maximum;
    progress_.value = 0;
    lastShownValue_ = 0;
    emit progressChanged();
}

void FileList::stepProgress() {
    ++progress_.value;
    const int step = std::max(1, progress_.maximum / kProgressSteps);
    if (progress_.value - lastShownValue_ >= step || progress_.value == progress_.maximum) {
        lastShownValue_ = progress_.value;
        emit progressChanged();
    }
}

void FileList::lstMain_ItemCheck(int /*row*/) { host_.UpdateSelectionStats(); }

int FileList::FolderHasAudio(const QString& folder) const {
    return kw::FolderHasAudio(platform_, folder);
}

// One listing of the folder serves all four masks: the tree asks this for every child of
// every folder it opens.
int FolderHasAudio(const Platform& platform, const QString& folder) {
    static const QLatin1String masks[] = {QLatin1String(".mpc"), QLatin1String(".mp3"),
                                          QLatin1String(".ogg"), QLatin1String(".wav")};
    const QStringList names = platform.listFiles(folder, QString());
    int count = 0;
    for (const QLatin1String& extension : masks) {
        const bool matched = std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return name.endsWith(extension, Qt::CaseInsensitive);
        });
        if (matched) ++count;
    }
    return count;
}

}  // namespace kw
