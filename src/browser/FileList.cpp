#include "FileList.h"

#include <QCoreApplication>
#include <algorithm>

#include "FileListTotals.h"
#include "OrderedWork.h"
#include "cuesheet/FlacSheet.h"
#include "formats/CommandLine.h"
#include "platform/Platform.h"
#include "platform/TextOrder.h"

namespace kw {

FileList::FileList(Platform& platform, FileListHost& host, QObject* parent)
    : QObject(parent),
      platform_(platform),
      host_(host),
      pathStyle_(platform.pathStyle().flavour()),
      maskTable_([](TypeFilter f) { return MasksOf(f); }),
      probeThreads_(std::clamp(platform.processorCount(), 1, kMaxProbeThreads)) {
    model_.setNameSeparator(pathStyle_.separator());
    probePool_.setMaxThreadCount(probeThreads_);
    connect(&model_, &FileListModel::itemChecked, this, &FileList::lstMain_ItemCheck);
}

void FileList::FillFileList() {
    // The old walk's rows go with it: none of them may land in the new list.
    if (walk_) finishWalk(*walk_, false, true);
    host_.StopPreview();
    model_.setSortedMode(true);
    setProgressVisible(true);
    const QString folder = pathStyle_.withTrailingSeparator(browseFolder_);
    if (includeSubfolders_) {
        fillTree(folder);
        return;
    }

    // A folder that cannot be opened ends the fill before anything changed: the rows, the
    // panels and ListedFolder, which names the folder of those rows, stay.
    const std::optional<Listing> files = enumerate(folder);
    if (!files) {
        setProgressVisible(false);
        return;
    }
    unreadableFolders_.clear();
    otherDriveFolders_.clear();
    listedFolder_ = folder;
    sheets_.clear();
    int fileCount = 0;
    for (const MaskFiles& mask : files->masks) fileCount += static_cast<int>(mask.names.size());
    setProgressRange(fileCount);

    // All rows go in with one reset and one sort: inserting row by row into a sorted list
    // of 100 000 would cost minutes, and each reset or insertion is an event a screen reader
    // hears. The old rows stay until then; nothing draws the list meanwhile.
    QList<FileListRow> rows;
    QList<RowFacts> facts;
    const bool probed = probeAll(folder, files->masks, rows, facts);
    // The tracks of the sheets come after the files: a fill that failed lists none.
    if (probed) {
        sheets_ =
            ListSheetTracks(folder, files->sheetNames, rows, facts, sheetCodings_, hiddenPart_);
    }
    model_.replaceRows(std::move(rows));
    if (!probed) {
        setProgressVisible(false);
        return;
    }
    showTotals();
}

bool FileList::showTotals() {
    const auto totals = ComputeTotals(model_);
    if (!totals) {
        setProgressVisible(false);
        return false;
    }
    const TotalPanelTexts panels = MakeTotalPanels(*totals, host_.texts());
    host_.writeTotalPanels(panels.panel3, panels.panel4, panels.panel5, panels.panel6);
    host_.UpdateSelectionStats();
    setProgressVisible(false);
    host_.UpdateFreeSpacePanel(listedFolder_);
    host_.setPlayIndex(1);
    return true;
}

QList<MaskProbe> FileList::listedMasks(bool& images) const {
    QList<MaskProbe> masks = maskTable_(typeFilter_);
    masks.removeIf([](const MaskProbe& mask) { return mask.probe == nullptr; });
    images = std::any_of(masks.begin(), masks.end(), [](const MaskProbe& mask) {
        const CodecKindInfo* kind = CodecKindOfExtension(mask.extension);
        return kind && kind->cueImage;
    });
    return masks;
}

struct FileList::TreeWalk {
    QString folder;
    QList<FileListRow> rows;  // as probed, in the order of `facts`
    QList<RowFacts> facts;
    QStringList sheetNames;
    QStringList unreadable;
    QStringList otherDrives;
    int fileBound = 0;
    bool probed = true;  // false once a probe failed: the walk ends with the rows before it
    bool done = false;   // finished from inside the event loop: the fill only returns
};

namespace {
using Clock = std::chrono::steady_clock;
// How long one piece of a walk runs before the event loop gets its turn.
constexpr auto kWalkSliceLow = std::chrono::milliseconds(8);
constexpr auto kWalkSliceHigh = std::chrono::milliseconds(40);

// Doubles a piece's size while its pieces end quickly, halves it when one took long.
void AdaptPiece(int& size, Clock::duration took, int largest) {
    if (took < kWalkSliceLow)
        size = std::min(size * 2, largest);
    else if (took > kWalkSliceHigh)
        size = std::max(1, size / 2);
}
}  // namespace

// The folders are read level by level, each level in pieces whose folders are read at the
// same time on the probe threads, and the files of a piece are probed in pieces too; the
// event loop runs between pieces, when no helper is at work. The results come back in folder
// order, so the rows are the same however many threads read them. A subfolder on another file
// system is not entered: below "/" that is /proc and /sys, below a home folder a mounted
// network or removable drive.
void FileList::fillTree(const QString& folder) {
    bool images = false;
    const QList<MaskProbe> masks = listedMasks(images);
    const QLatin1String sheetExtension(".cue");
    const QChar separator = pathStyle_.separator();
    struct FolderRead {
        bool opened = false;
        QStringList files;
        QStringList sheets;
        QStringList folders;
        QStringList otherDrives;
    };
    const auto matches = [&masks](const QString& name) {
        return std::any_of(masks.begin(), masks.end(), [&name](const MaskProbe& mask) {
            return name.size() > mask.extension.size() &&
                   name.endsWith(mask.extension, Qt::CaseInsensitive);
        });
    };

    TreeWalk walk;
    walk.folder = folder;
    walk_ = &walk;
    // A fill started from the event loop inside this one has finished this walk already.
    struct Release {
        FileList& list;
        TreeWalk& walk;
        ~Release() {
            if (list.walk_ == &walk) list.walk_ = nullptr;
        }
    } release{*this, walk};

    QStringList level{QString()};  // the folders of a level, relative, ending with a separator
    QStringList next;
    qsizetype position = 0;
    int folderPiece = 8;
    int probePiece = 256;
    // The list's own thread works alone for the walk's first aloneTime, not each piece's.
    const Clock::time_point walkBegun = Clock::now();
    const auto alone = [&] {
        const auto left = aloneTime_ - std::chrono::duration_cast<std::chrono::microseconds>(
                                           Clock::now() - walkBegun);
        return std::max(left, std::chrono::microseconds(0));
    };
    int foldersFound = 1;
    int foldersRead = 0;
    bool started = false;
    while (!walk.done) {
        if (position == level.size()) {
            if (next.isEmpty()) break;
            level = std::move(next);
            next.clear();
            position = 0;
        }
        const Clock::time_point begun = Clock::now();
        const std::size_t count =
            static_cast<std::size_t>(std::min<qsizetype>(folderPiece, level.size() - position));
        const std::function<FolderRead(std::size_t)> read = [&](std::size_t i) {
            FolderRead result;
            result.opened = platform_.visitEntries(
                folder + level[position + static_cast<qsizetype>(i)],
                [&](const QString& name, FolderEntry entry) {
                    if (entry == FolderEntry::Subfolder) {
                        result.folders.append(name);
                    } else if (entry == FolderEntry::OtherDrive) {
                        result.otherDrives.append(name);
                    } else if (IsWorkFileName(name)) {
                        // A running batch's unfinished output.
                    } else if (images && name.size() > sheetExtension.size() &&
                               name.endsWith(sheetExtension, Qt::CaseInsensitive)) {
                        result.sheets.append(name);
                    } else if (matches(name)) {
                        result.files.append(name);
                    }
                    return true;
                });
            SortInTextOrder(result.files);
            SortInTextOrder(result.sheets);
            SortInTextOrder(result.folders);
            return result;
        };
        QStringList pieceFiles;
        bool rootOpened = true;
        std::size_t index = 0;
        const std::function<bool(FolderRead&)> take = [&](FolderRead& result) {
            const QString& prefix = level[position + static_cast<qsizetype>(index++)];
            if (!result.opened) {
                if (prefix.isEmpty())
                    rootOpened = false;
                else
                    walk.unreadable.append(prefix.chopped(1));
                return true;
            }
            for (const QString& name : result.files) pieceFiles.append(prefix + name);
            for (const QString& name : result.sheets) walk.sheetNames.append(prefix + name);
            for (const QString& name : result.folders) next.append(prefix + name + separator);
            for (const QString& name : result.otherDrives) walk.otherDrives.append(prefix + name);
            foldersFound += static_cast<int>(result.folders.size());
            return true;
        };
        RunInOrder(count, &probePool_, probeThreads_ - 1, read, take, alone());
        if (!started) {
            // A folder that cannot be opened ends the fill before anything changed.
            if (!rootOpened) {
                setProgressVisible(false);
                return;
            }
            started = true;
            listedFolder_ = folder;
            sheets_.clear();
            model_.clear();
        }
        position += static_cast<qsizetype>(count);
        foldersRead += static_cast<int>(count);

        const qsizetype room = treeFileBound_ - walk.rows.size();
        if (pieceFiles.size() > room) {
            pieceFiles.resize(std::max<qsizetype>(room, 0));
            walk.fileBound = treeFileBound_;
        }
        // Each folder's files by mask, then by name, as a fill of that folder has them.
        std::vector<ProbeJob> jobs;
        jobs.reserve(static_cast<std::size_t>(pieceFiles.size()));
        for (const MaskProbe& mask : masks) {
            const CodecKindInfo* kind = CodecKindOfExtension(mask.extension);
            const bool cueImage = kind && kind->cueImage;
            const bool flac = kind && kind->kind == CodecKind::Flac;
            for (const QString& name : pieceFiles) {
                if (name.size() > mask.extension.size() &&
                    name.endsWith(mask.extension, Qt::CaseInsensitive))
                    jobs.push_back({mask.probe, &name, cueImage, flac});
            }
        }
        for (std::size_t first = 0; first < jobs.size() && !walk.done;) {
            const Clock::time_point probing = Clock::now();
            const std::size_t size =
                std::min(static_cast<std::size_t>(probePiece), jobs.size() - first);
            QList<FileListRow> rows;
            QList<RowFacts> facts;
            walk.probed = probeJobs(
                folder, std::span(jobs).subspan(first, size), rows, facts, [] {}, alone());
            walk.rows += rows;
            walk.facts += facts;
            model_.appendRows(std::move(rows));
            if (!walk.probed) break;
            first += size;
            AdaptPiece(probePiece, Clock::now() - probing, 1 << 14);
            if (first < jobs.size()) QCoreApplication::processEvents();
        }
        if (walk.done) return;
        if (!walk.probed || walk.fileBound) break;
        progress_.maximum = foldersFound;
        progress_.value = foldersRead;
        emit progressChanged();
        AdaptPiece(folderPiece, Clock::now() - begun, 1 << 12);
        QCoreApplication::processEvents();
    }
    if (!walk.done) finishWalk(walk, true, false);
}

void FileList::stopFill() {
    if (walk_) finishWalk(*walk_, true, true);
}

void FileList::finishWalk(TreeWalk& walk, bool announce, bool stopped) {
    walk.done = true;
    if (walk_ == &walk) walk_ = nullptr;
    // The rows are numbered anew: a preview started meanwhile would play the wrong ones.
    host_.StopPreview();
    // The check marks set while the rows streamed in; the names of a walk are unique.
    QHash<QString, Qt::CheckState> checks;
    for (int row = 0; row < model_.count(); ++row) {
        if (model_.checkState(row) != Qt::Unchecked)
            checks.insert(model_.fileName(row), model_.checkState(row));
    }
    QList<FileListRow> rows = std::move(walk.rows);
    if (!checks.isEmpty()) {
        for (FileListRow& row : rows) row.check = checks.value(row.cells.value(0), row.check);
    }
    // The tracks of the sheets come after the files: a fill that failed lists none.
    if (walk.probed) sheets_ = listTreeSheets(walk.folder, walk.sheetNames, rows, walk.facts);
    model_.setSortedMode(true);
    model_.replaceRows(std::move(rows));
    const QChar separator = pathStyle_.separator();
    const auto inPathOrder = [separator](QStringList paths) {
        std::sort(paths.begin(), paths.end(), [separator](const QString& a, const QString& b) {
            QString x = a, y = b;
            return TextOrderLess(x.replace(separator, QChar(2)), y.replace(separator, QChar(2)));
        });
        return paths;
    };
    unreadableFolders_ = inPathOrder(walk.unreadable);
    otherDriveFolders_ = inPathOrder(walk.otherDrives);
    if (!walk.probed) {
        setProgressVisible(false);
        return;
    }
    if (!showTotals() || !announce) return;
    host_.subfoldersSkipped(
        TreeLeftOut{unreadableFolders_, otherDriveFolders_, walk.fileBound, stopped});
}

// Each folder's sheets find their images among the rows of that folder alone, as in a fill of
// that folder; the tracks come after all the files.
QList<std::shared_ptr<const ListedSheet>> FileList::listTreeSheets(
    const QString& folder, const QStringList& sheetNames, QList<FileListRow>& rows,
    const QList<RowFacts>& facts) const {
    const QChar separator = pathStyle_.separator();
    const auto prefixOf = [separator](const QString& name) {
        return name.left(name.lastIndexOf(separator) + 1);
    };
    QHash<QString, QStringList> sheetsOf;  // by folder prefix, bare names
    QStringList prefixes;
    for (const QString& name : sheetNames) {
        const QString prefix = prefixOf(name);
        if (!sheetsOf.contains(prefix)) prefixes.append(prefix);
        sheetsOf[prefix].append(name.mid(prefix.size()));
    }
    QHash<QString, QList<int>> imagesOf;  // the image rows of each such folder
    for (int i = 0; i < rows.size() && i < facts.size(); ++i) {
        if (!facts[i].cueImage) continue;
        const QString prefix = prefixOf(rows[i].cells.value(0));
        if (!sheetsOf.contains(prefix) && !facts[i].embeddedSheet) continue;
        if (!sheetsOf.contains(prefix) && !imagesOf.contains(prefix)) prefixes.append(prefix);
        imagesOf[prefix].append(i);
    }
    SortInTextOrder(prefixes);
    QList<std::shared_ptr<const ListedSheet>> sheets;
    QList<FileListRow> tracks;
    for (const QString& prefix : prefixes) {
        const QList<int>& indexes = imagesOf.value(prefix);
        QList<FileListRow> part;
        QList<RowFacts> partFacts;
        for (int i : indexes) {
            part.append(std::move(rows[i]));
            partFacts.append(facts[i]);
        }
        sheets += ListSheetTracks(folder + prefix, sheetsOf.value(prefix), part, partFacts,
                                  sheetCodings_, hiddenPart_);
        for (qsizetype k = 0; k < part.size(); ++k) {
            if (k < indexes.size())
                rows[indexes[k]] = std::move(part[k]);
            else
                tracks.append(std::move(part[k]));
        }
    }
    rows.append(std::move(tracks));
    return sheets;
}

// Every mask of the filter is listed before the first file is probed, so the bar's range is
// known; a mask without a probe lists nothing. All masks share one folder scan whose names
// are sorted once; each mask takes its names out of it in that order, as one listing per
// mask would give them.
std::optional<FileList::Listing> FileList::enumerate(const QString& folder) const {
    bool images = false;
    const QList<MaskProbe> masks = listedMasks(images);
    const QLatin1String sheetExtension(".cue");
    Listing listing;
    QStringList all;
    const bool opened = platform_.visitFiles(folder, [&](const QString& name) {
        // A running batch's unfinished outputs (hidden on POSIX by their dot already).
        if (IsWorkFileName(name)) return true;
        if (images && name.size() > sheetExtension.size() &&
            name.endsWith(sheetExtension, Qt::CaseInsensitive)) {
            listing.sheetNames.append(name);
            return true;
        }
        for (const MaskProbe& mask : masks) {
            if (name.size() > mask.extension.size() &&
                name.endsWith(mask.extension, Qt::CaseInsensitive)) {
                all.append(name);
                break;
            }
        }
        return true;
    });
    if (!opened) return std::nullopt;
    SortInTextOrder(all);
    SortInTextOrder(listing.sheetNames);
    QList<MaskFiles>& files = listing.masks;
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
    return listing;
}

// The probes are pure functions of a file's bytes, so they run on worker threads; their rows
// come back here in enumeration order, and the bar and the rows advance exactly as a loop
// over the files would advance them. A failure keeps the rows probed before it.
bool FileList::probeAll(const QString& folder, const QList<MaskFiles>& files,
                        QList<FileListRow>& rows, QList<RowFacts>& facts) {
    std::vector<ProbeJob> jobs;
    jobs.reserve(static_cast<std::size_t>(progress_.maximum));
    for (const MaskFiles& mask : files) {
        const CodecKindInfo* kind = CodecKindOfExtension(mask.mask.extension);
        const bool cueImage = kind && kind->cueImage;
        const bool flac = kind && kind->kind == CodecKind::Flac;
        for (const QString& name : mask.names)
            jobs.push_back({mask.mask.probe, &name, cueImage, flac});
    }
    return probeJobs(
        folder, jobs, rows, facts, [this] { stepProgress(); }, aloneTime_);
}

bool FileList::probeJobs(const QString& folder, std::span<const ProbeJob> jobs,
                         QList<FileListRow>& rows, QList<RowFacts>& facts,
                         const std::function<void()>& stepped,
                         std::chrono::microseconds aloneTime) {
    rows.reserve(rows.size() + static_cast<qsizetype>(jobs.size()));
    facts.reserve(facts.size() + static_cast<qsizetype>(jobs.size()));
    struct Probed {
        QStringList cells;
        RowFacts facts;
        std::optional<qint32> inputRateHz;
    };
    using Result = std::optional<Probed>;
    const std::function<Result(std::size_t)> probe = [&jobs, &folder](std::size_t i) -> Result {
        const ProbeJob& job = jobs[i];
        const auto info = job.probe(folder, *job.name);
        if (!info) return std::nullopt;
        Probed probed{info->cells(),
                      {job.cueImage, info->sampleCount, std::nullopt},
                      info->inputSampleRateHz};
        if (job.flac) probed.facts.embeddedSheet = ReadFlacSheet(folder + *job.name, *job.name);
        return probed;
    };
    const std::function<bool(Result&)> take = [&](Result& result) {
        if (result) {
            FileListRow row{std::move(result->cells)};
            row.inputRateHz = result->inputRateHz;
            rows.append(std::move(row));
            facts.append(std::move(result->facts));
        }
        stepped();
        return true;
    };
    try {
        RunInOrder(jobs.size(), &probePool_, probeThreads_ - 1, probe, take, aloneTime);
    } catch (const std::exception&) {
        return false;
    }
    return true;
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

void FileList::setSheetCoding(const QString& sheetPath, const QByteArray& coding) {
    sheetCodings_.insert(sheetPath, coding);
    FillFileList();
}

void FileList::setHiddenPart(HiddenPart hidden) {
    if (hiddenPart_ == hidden) return;
    hiddenPart_ = hidden;
    if (!sheets_.isEmpty()) FillFileList();
}

int FileList::FolderHasAudio(const QString& folder) const {
    return kw::FolderHasAudio(platform_, folder);
}

bool FileList::holdsAudio(const QString& folder) const {
    return kw::FolderHoldsAudio(platform_, folder);
}

namespace {
constexpr QLatin1String kAudioMasks[] = {QLatin1String(".mpc"), QLatin1String(".mp3"),
                                         QLatin1String(".ogg"), QLatin1String(".wav")};
constexpr int kAudioMaskCount = 4;

int audioMaskOf(const QString& name) {
    for (int mask = 0; mask < kAudioMaskCount; ++mask) {
        if (name.endsWith(kAudioMasks[mask], Qt::CaseInsensitive)) return mask;
    }
    return -1;
}
}  // namespace

// One streamed listing serves all four masks, and ends once all four have matched.
int FolderHasAudio(const Platform& platform, const QString& folder) {
    bool matched[kAudioMaskCount] = {};
    int count = 0;
    platform.visitFiles(folder, [&](const QString& name) {
        const int mask = audioMaskOf(name);
        if (mask >= 0 && !matched[mask]) {
            matched[mask] = true;
            ++count;
        }
        return count < kAudioMaskCount;
    });
    return count;
}

// The tree asks this for every child of every folder it opens: the listing ends at the first
// audio file, so a folder of 100 000 files costs no more than a small one. Every type a filter
// lists counts, so a FLAC library's folders get the audio picture too.
bool FolderHoldsAudio(const Platform& platform, const QString& folder) {
    bool found = false;
    platform.visitFiles(folder, [&](const QString& name) {
        const CodecKindInfo* kind = CodecKindOfFile(name);
        found = kind && kind->probe && name.size() > kind->extension.size();
        return !found;
    });
    return found;
}

}  // namespace kw
