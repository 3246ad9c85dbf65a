#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <span>

#include "FileListModel.h"
#include "OrderedWork.h"
#include "SheetTracks.h"
#include "audioinfo/TypeFilter.h"
#include "formats/CodecKind.h"
#include "platform/PathStyle.h"
#include "texts/UiTexts.h"

namespace kw {

class Platform;

// What a fill of a folder with its subfolders left out, for the note line; paths relative to
// the listed folder, in path order.
struct TreeLeftOut {
    QStringList unreadable;   // subfolders it could not open
    QStringList otherDrives;  // subfolders on other file systems than the listed folder's
    int fileBound = 0;        // the walk stopped at this many files; 0 when it listed all
    bool stopped = false;     // something else (a batch, the window's close) ended it early
};

// What the file list needs from the window around it.
class FileListHost {
public:
    virtual ~FileListHost() = default;
    virtual void StopPreview() = 0;
    virtual void UpdateSelectionStats() = 0;
    virtual void UpdateFreeSpacePanel(const QString& folder) = 0;
    virtual void setPlayIndex(int index) = 0;
    // Status panels 3 to 6.
    virtual void writeTotalPanels(const QString& panel3, const QString& panel4,
                                  const QString& panel5, const QString& panel6) = 0;
    // The text entries of the current language.
    virtual const TextEntries& texts() const = 0;
    // A fill of a folder with its subfolders ended.
    virtual void subfoldersSkipped(const TreeLeftOut& leftOut) { (void)leftOut; }
};

// The state of the list-fill progress bar pbMain.
struct FillProgress {
    bool visible = false;
    int maximum = 0;  // the minimum is always 0
    int value = 0;
};

// The audio file list: FillFileList, the totals, the column and check clicks, and the
// audio-mask count of a folder for the tree.
//
// A fill of one folder runs to its end inside the event that asked for it and never returns
// to the event loop. progressChanged is the bar's only way to be seen moving: the view
// repaints the bar directly on it. It is emitted on every change of visibility or range and,
// while the value advances one step per file, only when the bar moves by at least 1/500 of
// its range, so a fill of 100 000 files repaints a few hundred times.
//
// A fill with the subfolders may walk "/" or a whole home folder: it lets the event loop run
// between chunks of some 20 ms, its rows appear at the list's end as they are probed and the
// bar counts the folders read against those found. Another fill asked for meanwhile (a folder,
// filter or Ctrl+I click) ends the walk first; stopFill() ends it for a batch or the close.
// At its end the rows are sorted with one reset, as a one-folder fill's are.
class FileList : public QObject {
    Q_OBJECT

public:
    // The masks of a filter with their probes; tests substitute their own.
    using MaskTable = std::function<QList<MaskProbe>(TypeFilter)>;
    static constexpr int kProgressSteps = 500;

    FileList(Platform& platform, FileListHost& host, QObject* parent = nullptr);

    FileListModel& model() { return model_; }
    const FileListModel& model() const { return model_; }

    // The folder the next fill lists; set by the folder tree.
    void setBrowseFolder(const QString& folder) { browseFolder_ = folder; }
    const QString& BrowseFolder() const { return browseFolder_; }
    // The folder of the list now shown, ending with the path style's separator.
    const QString& ListedFolder() const { return listedFolder_; }
    void setTypeFilter(TypeFilter filter) { typeFilter_ = filter; }
    // Whether the next fill lists the files of every subfolder too, each named by its path
    // relative to the listed folder ("Artist/Album/01 Song.flac"). Links to folders are not
    // followed, hidden folders are left out, and a subfolder that cannot be opened is
    // skipped and named in unreadableFolders().
    void setIncludeSubfolders(bool on) { includeSubfolders_ = on; }
    bool includeSubfolders() const { return includeSubfolders_; }
    // The subfolders the last fill could not open, relative to the listed folder.
    const QStringList& unreadableFolders() const { return unreadableFolders_; }
    // The subfolders the last fill left out for lying on another file system (/proc, a
    // network or removable drive mounted below the folder).
    const QStringList& otherDriveFolders() const { return otherDriveFolders_; }
    // How many files a fill with the subfolders lists at most; the walk stops there.
    static constexpr int kTreeFileBound = 200000;
    void setTreeFileBound(int files) { treeFileBound_ = std::max(1, files); }
    // Whether a walk of the subfolders is under way (the event loop runs inside it).
    bool walking() const { return walk_ != nullptr; }
    // Ends a walk under way now: the rows found so far are sorted and totalled, and the note
    // says the list is incomplete. Nothing happens without a walk.
    void stopFill();
    TypeFilter typeFilter() const { return typeFilter_; }
    void setMaskTable(MaskTable table) { maskTable_ = std::move(table); }
    // How many threads probe the files of a fill (1: the calling thread alone). The probes
    // must then be safe to run at the same time; the real ones are pure.
    void setProbeThreads(int threads) {
        probeThreads_ = std::clamp(threads, 1, kMaxProbeThreads);
        probePool_.setMaxThreadCount(probeThreads_);
    }
    int probeThreads() const { return probeThreads_; }
    // How long the list's own thread probes alone before helpers join (tests set 0).
    void setAloneTime(std::chrono::microseconds time) { aloneTime_ = time; }
    static constexpr int kMaxProbeThreads = 32;

    const FillProgress& progress() const { return progress_; }

    // Lists BrowseFolder under TypeFilter and writes the totals. A row left incomplete by
    // its probe ends the fill after the rows are listed: the bar is hidden and the totals,
    // panels, statistics, free-space panel and PlayIndex are left as they were.
    void FillFileList();

    // lstMain header click (0-based column).
    void lstMain_ColumnClick(int column) { model_.ColumnClick(column); }

    // The CUE sheets of the last fill that found an image among its rows, in name order
    // (sheets carried by FLAC images after them).
    const QList<std::shared_ptr<const ListedSheet>>& sheets() const { return sheets_; }
    // Reads the sheet file at `sheetPath` in `coding` from now on (a name of SheetCodings())
    // instead of the coding its bytes suggest, and fills the list again.
    void setSheetCoding(const QString& sheetPath, const QByteArray& coding);
    QByteArray sheetCoding(const QString& sheetPath) const {
        return sheetCodings_.value(sheetPath);
    }
    // What the tracks make of the part before a sheet's track 1; a change fills the list
    // again when it shows sheets.
    void setHiddenPart(HiddenPart hidden);
    HiddenPart hiddenPart() const { return hiddenPart_; }

    // 0 to 4: one for each of "*.mpc", "*.mp3", "*.ogg", "*.wav" that matches a file of the
    // folder. No file is opened; a folder that cannot be listed adds nothing.
    int FolderHasAudio(const QString& folder) const;
    // Whether the folder holds a file of any type a filter lists (lossless ones included),
    // found by reading the folder only up to its first match.
    bool holdsAudio(const QString& folder) const;

signals:
    void progressChanged();

private:
    struct MaskFiles {
        MaskProbe mask;
        QStringList names;
    };
    struct Listing {
        QList<MaskFiles> masks;
        QStringList sheetNames;  // "*.cue", when the filter lists kinds that can be images
    };
    struct ProbeJob {
        ProbeFunction probe;
        const QString* name;
        bool cueImage;
        bool flac;  // it may carry a CUE sheet of its own
    };
    struct TreeWalk;
    // Nothing when the folder cannot be opened.
    std::optional<Listing> enumerate(const QString& folder) const;
    // The fill with the subfolders; names and sheet names relative to the folder.
    void fillTree(const QString& folder);
    // Sorts, totals and shows what the walk found; `announce` names what it left out.
    void finishWalk(TreeWalk& walk, bool announce, bool stopped);
    // ListSheetTracks folder by folder, for the rows of a walk.
    QList<std::shared_ptr<const ListedSheet>> listTreeSheets(const QString& folder,
                                                             const QStringList& sheetNames,
                                                             QList<FileListRow>& rows,
                                                             const QList<RowFacts>& facts) const;
    QList<MaskProbe> listedMasks(bool& images) const;
    // False when a failure ended the probing; `rows` then holds the rows before it, and
    // `facts` what the fill knows of each row besides its cells.
    bool probeAll(const QString& folder, const QList<MaskFiles>& files, QList<FileListRow>& rows,
                  QList<RowFacts>& facts);
    // The same for some files; `stepped` is called after each.
    bool probeJobs(const QString& folder, std::span<const ProbeJob> jobs, QList<FileListRow>& rows,
                   QList<RowFacts>& facts, const std::function<void()>& stepped,
                   std::chrono::microseconds aloneTime);
    // Writes the totals and the panels of the rows now listed; false when they cannot be had.
    bool showTotals();
    void setProgressVisible(bool visible);
    void setProgressRange(int maximum);
    void stepProgress();
    void lstMain_ItemCheck(int row);

    Platform& platform_;
    FileListHost& host_;
    // The separator never changes; asking the platform for the path style lists the mounts.
    PathStyle pathStyle_;
    FileListModel model_;
    MaskTable maskTable_;
    int probeThreads_ = 1;
    // The helpers of a fill's probing; their threads stay a while between fills.
    QThreadPool probePool_;
    std::chrono::microseconds aloneTime_ = kAloneTime;
    QString browseFolder_;
    QString listedFolder_;
    TypeFilter typeFilter_ = TypeFilter::Wav;
    bool includeSubfolders_ = false;
    QStringList unreadableFolders_;
    QStringList otherDriveFolders_;
    int treeFileBound_ = kTreeFileBound;
    TreeWalk* walk_ = nullptr;  // the walk under way, on the stack of the fill running it
    QList<std::shared_ptr<const ListedSheet>> sheets_;
    QHash<QString, QByteArray> sheetCodings_;  // by the sheet file's path
    HiddenPart hiddenPart_ = HiddenPart::LeaveOut;
    FillProgress progress_;
    int lastShownValue_ = 0;
};

// The same for callers that have no list at hand.
int FolderHasAudio(const Platform& platform, const QString& folder);
bool FolderHoldsAudio(const Platform& platform, const QString& folder);

}  // namespace kw
