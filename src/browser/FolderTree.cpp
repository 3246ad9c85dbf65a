#include "FolderTree.h"

#include <QFileInfo>
#include <exception>
#include <utility>

#include "texts/FailureCode.h"

namespace kw {

namespace {
const QString kCaption = QStringLiteral("Kestrelwave");
}  // namespace

FolderTree::FolderTree(Platform& platform, FolderTreeHost& host, QObject* parent)
    : QObject(parent),
      platform_(platform),
      host_(host),
      style_(platform.pathStyle()),
      drvMain_(platform),
      tvMain_() {
    connect(&drvMain_, &DriveList::changed, this, &FolderTree::drvMain_Change);
    connect(&drvMain_, &DriveList::placeChosen, this, &FolderTree::openFolder);
    // Changes come in bursts (an unpacked album); they are taken together a moment later.
    watchDelay_.setSingleShot(true);
    watchDelay_.setInterval(200);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        changed_.insert(path);
        watchDelay_.start();
    });
    connect(&watchDelay_, &QTimer::timeout, this, [this] {
        const QSet<QString> paths = std::exchange(changed_, {});
        for (const QString& path : paths) folderChanged(path);
    });
    watchByListing_ = platform.watchHoldsFolders();
    listingTimer_.setInterval(kWatchListingMs);
    connect(&listingTimer_, &QTimer::timeout, this, &FolderTree::listWatchedAgain);
}

QString FolderTree::programDrive() const { return style_.driveOf(platform_.programFolder()); }
QString FolderTree::programDriveRoot() const { return style_.rootOf(programDrive()); }
QString FolderTree::driveListRoot() const { return style_.rootOf(drvMain_.drive()); }

void FolderTree::openStartFolder(const QString& startFolder) {
    QString root = driveListRoot();
    BuildDriveTree(root);
    GoToFolder(startFolder);
}

void FolderTree::openFolder(const QString& folder) {
    BusyPointer busy(platform_);
    selectDriveOfFolder(folder);
    openStartFolder(folder);
}

bool FolderTree::selectDriveOfFolder(const QString& folder) {
    style_ = platform_.pathStyle();
    const QString stored = folder.trimmed();
    const QString drive =
        style_.flavour() == PathFlavour::Windows ? stored.left(2) : style_.driveOf(stored);
    if (!stored.isEmpty() && drvMain_.setDrive(drive)) return true;
    drvMain_.setDrive(programDrive());
    return false;
}

// --- building ----------------------------------------------------------------------------

void FolderTree::BuildDriveTree(QString& rootPath) {
    try {
        style_ = platform_.pathStyle();
        SubfolderListing listing = platform_.listSubfolders(rootPath);
        // A drive whose root is missing is as unavailable as one that is not ready.
        if (listing.status == FolderListStatus::DriveNotReady ||
            listing.status == FolderListStatus::FolderNotFound) {
            driveNotReady(rootPath);
            return;
        }
        if (listing.status != FolderListStatus::Ok) return;
        tvMain_.resetToRoot(style_, style_.driveOfRoot(rootPath), drivePicture());
        // The root was just listed; its expansion takes that listing instead of a second.
        expandHandled(tvMain_.rootNode(), std::move(listing));
    } catch (const std::exception&) {
        // The nodes added so far stay.
    }
}

void FolderTree::driveNotReady(QString& rootPath) {
    platform_.showMessage(host_.texts().TxtDriveNotReady, kCaption, MessageIcon::Information,
                          MessageButtons::Ok);
    const QString failedRoot = rootPath;
    rootPath = programDriveRoot();
    const QString before = drvMain_.drive();
    if (drvMain_.setDrive(programDrive()) && drvMain_.drive() != before) return;
    // The list already stood on the program's drive, so no change handling rebuilt the
    // tree. When that drive itself failed there is nothing left to fall back to.
    if (failedRoot != rootPath) BuildDriveTree(rootPath);
}

void FolderTree::rebuildForDriveList() {
    const bool wasRebuilding = rebuilding_;
    rebuilding_ = true;
    QString root = driveListRoot();
    try {
        BuildDriveTree(root);
    } catch (...) {
        rebuilding_ = wasRebuilding;
        throw;
    }
    rebuilding_ = wasRebuilding;
}

int FolderTree::drivePicture() const {
    switch (platform_.driveType(drvMain_.drive())) {
        case DriveType::Removable:
            return TreePicture::Removable;
        case DriveType::CdRom:
            return TreePicture::CdRom;
        case DriveType::Fixed:
            break;
    }
    return TreePicture::FixedDisk;
}

// --- expansion ---------------------------------------------------------------------------

FolderTree::Expansion FolderTree::expandHandled(const QPersistentModelIndex& node,
                                                std::optional<SubfolderListing> listed) {
    BusyPointer busy(platform_);
    return expandNode(node, std::move(listed));
}

FolderTree::Expansion FolderTree::expandNode(const QPersistentModelIndex& node,
                                             std::optional<SubfolderListing> listed) {
    if (!node.isValid()) return Expansion::Failed;
    tvMain_.removeChildren(node);
    tvMain_.setNodeExpanded(node, true);
    const QString folder = tvMain_.folderPath(node);
    // A failure other than a vanished folder lists the folder once more, then gives up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            SubfolderListing listing =
                listed ? std::move(*listed) : platform_.listSubfolders(folder);
            listed.reset();
            if (listing.status == FolderListStatus::FolderNotFound) {
                rebuildForDriveList();
                return Expansion::Rebuilt;
            }
            if (listing.status != FolderListStatus::Ok) continue;
            std::optional<std::vector<FolderTreeModel::NewFolder>> children =
                folderNodes(folder, listing);
            if (!children) {
                rebuildForDriveList();
                return Expansion::Rebuilt;
            }
            tvMain_.addFolders(node, std::move(*children));
            if (tvMain_.isRoot(node)) {
                tvMain_.selectNode(node);
                host_.setBrowseFolder(folder);
            }
            watchOpened();
            return Expansion::Done;
        } catch (const std::exception&) {
        }
    }
    return Expansion::Failed;
}

bool FolderTree::leftOut(const SubfolderListing& listing, qsizetype i) const {
    if (showHidden_ || !listing.isHidden(i)) return false;
    const QString& path = listing.fullPaths[i];
    const QString below = style_.withTrailingSeparator(path);
    const QString selected = tvMain_.folderPath(tvMain_.selectedNode());
    for (const QString& kept : {selected, style_.withTrailingSeparator(walkTarget_)}) {
        if (!kept.isEmpty() && kept.startsWith(below)) return false;
    }
    return true;
}

std::optional<std::vector<FolderTreeModel::NewFolder>> FolderTree::folderNodes(
    const QString& folder, const SubfolderListing& listing) {
    std::vector<FolderTreeModel::NewFolder> nodes;
    nodes.reserve(static_cast<size_t>(listing.fullPaths.size()));
    for (qsizetype i = 0; i < listing.fullPaths.size(); ++i) {
        if (leftOut(listing, i)) continue;
        const QString& subfolder = listing.fullPaths[i];
        FolderTreeModel::NewFolder node;
        node.name = style_.lastComponent(subfolder);
        const QString fullPath = folder + node.name;
        const bool audio = host_.holdsAudio(fullPath);
        node.picture = audio ? TreePicture::AudioFolder : TreePicture::Folder;
        node.selectedPicture =
            audio ? TreePicture::AudioFolderSelected : TreePicture::FolderSelected;
        // A child that vanished since its parent was listed rebuilds the tree; within a
        // rebuild it just shows no expander, so a folder that always lists as missing
        // cannot rebuild the tree for ever.
        const SubfolderListing below = platform_.listSubfolders(fullPath);
        if (below.status == FolderListStatus::FolderNotFound && !rebuilding_) return std::nullopt;
        if (below.status == FolderListStatus::Ok) {
            node.subfolderNames.reserve(below.fullPaths.size());
            for (qsizetype j = 0; j < below.fullPaths.size(); ++j) {
                if (!leftOut(below, j))
                    node.subfolderNames.append(style_.lastComponent(below.fullPaths[j]));
            }
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// --- event handlers ----------------------------------------------------------------------

void FolderTree::drvMain_Change() {
    BusyPointer busy(platform_);
    try {
        style_ = platform_.pathStyle();
        QString root = driveListRoot();
        BuildDriveTree(root);
        host_.setBrowseFolder(root);
    } catch (const std::exception&) {
    }
}

void FolderTree::tvMain_Expand(const QModelIndex& node) { expandHandled(node); }

void FolderTree::tvMain_Collapse(const QModelIndex& node) {
    tvMain_.setNodeExpanded(node, false);
    watchOpened();
    if (!node.isValid() || node != tvMain_.selectedNode()) return;
    BusyPointer busy(platform_);
    try {
        const QString folder = tvMain_.folderPath(node);
        if (platform_.listSubfolders(folder).status == FolderListStatus::FolderNotFound) {
            rebuildForDriveList();
            return;
        }
        host_.setBrowseFolder(folder);
        host_.FillFileList();
    } catch (const std::exception&) {
    }
}

void FolderTree::tvMain_NodeClick(const QModelIndex& node) {
    if (!node.isValid()) return;
    BusyPointer busy(platform_);
    try {
        tvMain_.selectNode(node);
        const QString folder = tvMain_.folderPath(node);
        if (folder == host_.ListedFolder()) return;
        host_.setBrowseFolder(folder);
        host_.FillFileList();
    } catch (const std::exception&) {
    }
}

// --- refreshing -------------------------------------------------------------------------

bool FolderTree::refreshNode(const QPersistentModelIndex& node) {
    if (!node.isValid()) return false;
    const QString folder = tvMain_.folderPath(node);
    const SubfolderListing listing = platform_.listSubfolders(folder);
    if (listing.status == FolderListStatus::FolderNotFound) return false;
    if (listing.status != FolderListStatus::Ok) return true;
    // Within a refresh a child that vanished meanwhile just shows no expander.
    const bool wasRebuilding = std::exchange(rebuilding_, true);
    std::optional<std::vector<FolderTreeModel::NewFolder>> children = folderNodes(folder, listing);
    rebuilding_ = wasRebuilding;
    if (children) tvMain_.refreshFolders(node, std::move(*children));
    return true;
}

// Parents before children: a folder that went takes its opened subfolders with it.
void FolderTree::refreshOpened() {
    std::vector<QPersistentModelIndex> pending;
    if (tvMain_.rootNode().isValid()) pending.emplace_back(tvMain_.rootNode());
    while (!pending.empty()) {
        const QPersistentModelIndex node = pending.back();
        pending.pop_back();
        if (!node.isValid() || !tvMain_.isNodeExpanded(node)) continue;
        if (!refreshNode(node)) continue;
        for (int row = tvMain_.rowCount(node) - 1; row >= 0; --row)
            pending.emplace_back(tvMain_.index(row, 0, node));
    }
    watchOpened();
}

void FolderTree::refresh() {
    BusyPointer busy(platform_);
    try {
        // The selected folder, or the nearest folder above it that is still there.
        std::vector<QPersistentModelIndex> chain;
        for (QModelIndex n = tvMain_.selectedNode(); n.isValid(); n = tvMain_.parent(n))
            chain.emplace_back(n);
        refreshOpened();
        if (!tvMain_.rootNode().isValid()) return;
        QPersistentModelIndex keep = tvMain_.rootNode();
        for (const QPersistentModelIndex& n : chain) {
            if (n.isValid()) {
                keep = n;
                break;
            }
        }
        tvMain_.selectNode(keep);
        host_.setBrowseFolder(tvMain_.folderPath(keep));
        host_.FillFileList();
    } catch (const std::exception&) {
    }
}

void FolderTree::setShowHidden(bool show) {
    if (show == showHidden_) return;
    showHidden_ = show;
    BusyPointer busy(platform_);
    try {
        refreshOpened();
    } catch (const std::exception&) {
    }
}

// The opened folders nearest the root first, so a deep walk does not crowd out the top.
void FolderTree::watchOpened() {
    QStringList wanted;
    std::vector<QModelIndex> level;
    if (tvMain_.rootNode().isValid()) level.push_back(tvMain_.rootNode());
    while (!level.empty() && wanted.size() < kMaxWatchedFolders) {
        std::vector<QModelIndex> next;
        for (const QModelIndex& node : level) {
            if (!tvMain_.isNodeExpanded(node) || wanted.size() >= kMaxWatchedFolders) continue;
            const QString folder = tvMain_.folderPath(node);
            // Folders of another system's style (a test's Windows paths) are not watched.
            if (QFileInfo(folder).isDir()) wanted.append(folder);
            for (int row = 0; row < tvMain_.rowCount(node); ++row)
                next.push_back(tvMain_.index(row, 0, node));
        }
        level = std::move(next);
    }
    if (watchByListing_) {
        QMap<QString, SubfolderListing> listed;
        for (const QString& folder : wanted) {
            const auto known = listedWatch_.constFind(folder);
            listed.insert(folder, known != listedWatch_.constEnd()
                                      ? *known
                                      : platform_.listSubfolders(folder));
        }
        listedWatch_ = std::move(listed);
        if (listedWatch_.isEmpty())
            listingTimer_.stop();
        else if (!listingTimer_.isActive())
            listingTimer_.start();
        return;
    }
    const QStringList watched = watcher_.directories();
    QStringList gone;
    for (const QString& folder : watched) {
        if (!wanted.contains(folder)) gone.append(folder);
    }
    if (!gone.isEmpty()) watcher_.removePaths(gone);
    QStringList added;
    for (const QString& folder : wanted) {
        if (!watched.contains(folder)) added.append(folder);
    }
    if (!added.isEmpty()) watcher_.addPaths(added);
}

// A watched folder whose subfolders are not those of its last listing changed as a watch
// would have said.
void FolderTree::listWatchedAgain() {
    try {
        for (auto it = listedWatch_.begin(); it != listedWatch_.end(); ++it) {
            SubfolderListing now = platform_.listSubfolders(it.key());
            if (now.status == it->status && now.fullPaths == it->fullPaths &&
                now.hidden == it->hidden)
                continue;
            *it = std::move(now);
            changed_.insert(it.key());
        }
    } catch (const std::exception&) {
    }
    if (!changed_.isEmpty()) watchDelay_.start();
}

void FolderTree::folderChanged(const QString& path) {
    try {
        const QPersistentModelIndex node = tvMain_.nodeOfFolder(path);
        if (!node.isValid() || !tvMain_.isNodeExpanded(node)) return;
        const bool hadSelection = tvMain_.selectedNode().isValid();
        // A folder that went is noticed by its parent's watch.
        if (refreshNode(node) && hadSelection && !tvMain_.selectedNode().isValid())
            tvMain_.selectNode(node);
        watchOpened();
    } catch (const std::exception&) {
    }
}

// --- opening a stored folder -------------------------------------------------------------

void FolderTree::GoToFolder(const QString& path) {
    walkTarget_ = path;
    try {
        // A folder vanishing on the way (a temporary folder beside the path) rebuilds the
        // tree; the path's own folders may all still be there, so the walk starts again on
        // the new tree, a few times at most.
        constexpr int kWalks = 3;
        for (int walks = 1; !walk(path) && walks < kWalks; ++walks) {
        }
        host_.FillFileList();
    } catch (const std::exception& failure) {
        host_.fatal(FailureMessage(FailureNumberOf(failure), FailurePlace::GoToFolder));
    }
}

// Each component is looked for among the children of the deepest folder found so far whose
// full path is the path up to that component; a component that is not there is skipped, and
// the last one must also match the whole path.
bool FolderTree::walk(const QString& path) {
    style_ = platform_.pathStyle();
    if (style_.isDriveRoot(path)) return true;
    const std::optional<PathStyle::DriveSplit> split = style_.splitDrive(path);
    if (!split || !tvMain_.rootNode().isValid()) return true;
    const QChar separator = style_.separator();
    QPersistentModelIndex current = tvMain_.rootNode();
    QString expectedParent = split->drive;
    qsizetype start = split->namesStart;
    for (qsizetype cut = path.indexOf(separator, start); cut >= 0;
         cut = path.indexOf(separator, start)) {
        const QString component = path.mid(start, cut - start);
        start = cut + 1;
        if (tvMain_.fullPath(current) != expectedParent) continue;
        const QPersistentModelIndex found = tvMain_.folderChild(current, component);
        if (!found.isValid()) continue;
        if (!openFound(found)) return false;
        current = found;
        expectedParent = path.left(cut);
    }
    if (start >= path.size() || tvMain_.fullPath(current) != expectedParent) return true;
    const QPersistentModelIndex found = tvMain_.folderChild(current, path.mid(start));
    if (found.isValid() && tvMain_.fullPath(found) == path) return openFound(found);
    return true;
}

// False when the folder had vanished and the tree was rebuilt: the walk ends at the root.
bool FolderTree::openFound(const QPersistentModelIndex& node) {
    if (expandHandled(node) == Expansion::Rebuilt || !node.isValid()) return false;
    tvMain_.selectNode(node);
    host_.setBrowseFolder(tvMain_.folderPath(node));
    return true;
}

}  // namespace kw
