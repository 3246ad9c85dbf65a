#include "FolderTree.h"

#include <exception>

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
}

QString FolderTree::programDrive() const { return style_.driveOf(platform_.programFolder()); }
QString FolderTree::programDriveRoot() const { return style_.rootOf(programDrive()); }
QString FolderTree::driveListRoot() const { return style_.rootOf(drvMain_.drive()); }

void FolderTree::openStartFolder(const QString& startFolder) {
    QString root = driveListRoot();
    BuildDriveTree(root);
    GoToFolder(startFolder);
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
                folderNodes(folder, listing.fullPaths);
            if (!children) {
                rebuildForDriveList();
                return Expansion::Rebuilt;
            }
            tvMain_.addFolders(node, std::move(*children));
            if (tvMain_.isRoot(node)) {
                tvMain_.selectNode(node);
                host_.setBrowseFolder(folder);
            }
            return Expansion::Done;
        } catch (const std::exception&) {
        }
    }
    return Expansion::Failed;
}

std::optional<std::vector<FolderTreeModel::NewFolder>> FolderTree::folderNodes(
    const QString& folder, const QStringList& subfolders) {
    std::vector<FolderTreeModel::NewFolder> nodes;
    nodes.reserve(static_cast<size_t>(subfolders.size()));
    for (const QString& subfolder : subfolders) {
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
            for (const QString& path : below.fullPaths) {
                node.subfolderNames.append(style_.lastComponent(path));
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

// --- opening a stored folder -------------------------------------------------------------

void FolderTree::GoToFolder(const QString& path) {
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
