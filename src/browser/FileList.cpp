#include "FileList.h"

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
    host_.StopPreview();
    model_.setSortedMode(true);
    setProgressVisible(true);
    const QString folder = pathStyle_.withTrailingSeparator(browseFolder_);

    // A folder that cannot be opened ends the fill before anything changed: the rows, the
    // panels and ListedFolder, which names the folder of those rows, stay.
    const bool tree = includeSubfolders_;
    const std::optional<Listing> files = tree ? walk(folder) : enumerate(folder);
    if (!files) {
        setProgressVisible(false);
        return;
    }
    if (!tree) unreadableFolders_.clear();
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
        sheets_ = tree ? listTreeSheets(folder, files->sheetNames, rows, facts)
                       : ListSheetTracks(folder, files->sheetNames, rows, facts, sheetCodings_,
                                         hiddenPart_);
    }
    model_.replaceRows(std::move(rows));
    if (!probed) {
        setProgressVisible(false);
        return;
    }

    const auto totals = ComputeTotals(model_);
    if (!totals) {
        setProgressVisible(false);
        return;
    }
    const TotalPanelTexts panels = MakeTotalPanels(*totals, host_.texts());
    host_.writeTotalPanels(panels.panel3, panels.panel4, panels.panel5, panels.panel6);
    host_.UpdateSelectionStats();
    setProgressVisible(false);
    host_.UpdateFreeSpacePanel(listedFolder_);
    host_.setPlayIndex(1);
    if (tree) host_.subfoldersSkipped(unreadableFolders_);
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

// The folders are read level by level, each level's folders at the same time on the probe
// threads, every listing streamed as the one-folder fill streams its folder; the results come
// back in folder order, so the listing is the same however many threads read it.
std::optional<FileList::Listing> FileList::walk(const QString& folder) {
    bool images = false;
    const QList<MaskProbe> masks = listedMasks(images);
    const QLatin1String sheetExtension(".cue");
    const QChar separator = pathStyle_.separator();
    struct FolderRead {
        bool opened = false;
        QStringList files;
        QStringList sheets;
        QStringList folders;
    };
    const auto matches = [&masks](const QString& name) {
        return std::any_of(masks.begin(), masks.end(), [&name](const MaskProbe& mask) {
            return name.size() > mask.extension.size() &&
                   name.endsWith(mask.extension, Qt::CaseInsensitive);
        });
    };
    QStringList level{QString()};  // the folders of a level, relative, ending with a separator
    QStringList all;
    Listing listing;
    QStringList unreadable;
    bool rootOpened = true;
    while (!level.isEmpty()) {
        QStringList next;
        const std::function<FolderRead(std::size_t)> read = [&](std::size_t i) {
            FolderRead result;
            result.opened = platform_.visitEntries(
                folder + level[static_cast<qsizetype>(i)], [&](const QString& name, bool isFolder) {
                    if (isFolder) {
                        result.folders.append(name);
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
        std::size_t index = 0;
        const std::function<bool(FolderRead&)> take = [&](FolderRead& result) {
            const QString& prefix = level[static_cast<qsizetype>(index++)];
            if (!result.opened) {
                if (prefix.isEmpty())
                    rootOpened = false;
                else
                    unreadable.append(prefix.chopped(1));
                return true;
            }
            for (const QString& name : result.files) all.append(prefix + name);
            for (const QString& name : result.sheets) listing.sheetNames.append(prefix + name);
            for (const QString& name : result.folders) next.append(prefix + name + separator);
            return true;
        };
        RunInOrder(static_cast<std::size_t>(level.size()), &probePool_, probeThreads_ - 1, read,
                   take, aloneTime_);
        if (!rootOpened) return std::nullopt;
        level = std::move(next);
    }
    unreadableFolders_ = unreadable;
    std::sort(unreadableFolders_.begin(), unreadableFolders_.end(),
              [separator](const QString& a, const QString& b) {
                  QString x = a, y = b;
                  return TextOrderLess(x.replace(separator, QChar(2)),
                                       y.replace(separator, QChar(2)));
              });
    for (const MaskProbe& mask : masks) {
        MaskFiles entry{mask, {}};
        for (const QString& name : all) {
            if (name.size() > mask.extension.size() &&
                name.endsWith(mask.extension, Qt::CaseInsensitive)) {
                entry.names.append(name);
            }
        }
        listing.masks.append(entry);
    }
    return listing;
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
    struct Job {
        ProbeFunction probe;
        const QString* name;
        bool cueImage;
        bool flac;  // it may carry a CUE sheet of its own
    };
    std::vector<Job> jobs;
    jobs.reserve(static_cast<std::size_t>(progress_.maximum));
    for (const MaskFiles& mask : files) {
        const CodecKindInfo* kind = CodecKindOfExtension(mask.mask.extension);
        const bool cueImage = kind && kind->cueImage;
        const bool flac = kind && kind->kind == CodecKind::Flac;
        for (const QString& name : mask.names)
            jobs.push_back({mask.mask.probe, &name, cueImage, flac});
    }
    rows.reserve(static_cast<qsizetype>(jobs.size()));
    facts.reserve(static_cast<qsizetype>(jobs.size()));
    struct Probed {
        QStringList cells;
        RowFacts facts;
        std::optional<qint32> inputRateHz;
    };
    using Result = std::optional<Probed>;
    const std::function<Result(std::size_t)> probe = [&jobs, &folder](std::size_t i) -> Result {
        const Job& job = jobs[i];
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
        stepProgress();
        return true;
    };
    try {
        RunInOrder(jobs.size(), &probePool_, probeThreads_ - 1, probe, take, aloneTime_);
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
