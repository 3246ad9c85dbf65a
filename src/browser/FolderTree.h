#pragma once

#include <QFileSystemWatcher>
#include <QMap>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QTimer>
#include <optional>

#include "browser/DriveList.h"
#include "browser/FolderTreeHost.h"
#include "browser/FolderTreeModel.h"
#include "platform/Platform.h"

namespace kw {

// The left column of the window: the drive list drvMain and the folder tree tvMain of its
// drive, read lazily. Choosing a folder makes it the BrowseFolder and refills the file list
// through the host. Views forward the user's events to the tvMain_/drvMain_ handlers and
// mirror the models; code that expands a node goes through the same handler.
class FolderTree : public QObject {
    Q_OBJECT
public:
    FolderTree(Platform& platform, FolderTreeHost& host, QObject* parent = nullptr);

    DriveList& drvMain() { return drvMain_; }
    FolderTreeModel& tvMain() { return tvMain_; }

    // Rebuilds the tree for a drive root ("C:\", "/media/usb/"). When the drive is not
    // ready the user is told once, rootPath becomes the program drive's root and the drive
    // list is switched to that drive, which rebuilds the tree for it.
    void BuildDriveTree(QString& rootPath);
    // Opens the tree down to the deepest existing folder of a stored path, selects it and
    // lists it (the root when nothing matches). A failure inside reports through host.fatal.
    void GoToFolder(const QString& path);

    // Start-up: BuildDriveTree for the drive list's drive, then GoToFolder(startFolder).
    void openStartFolder(const QString& startFolder);
    // A place of the drive list (the home or music folder): its drive, then the folder.
    void openFolder(const QString& folder);
    // Loading the settings: selects the drive of the stored folder ("C:" of "C:\Music", the
    // mount point holding it on POSIX); a change runs the drive change handling. False
    // when that drive cannot be selected: the program's drive is selected instead, and the
    // caller starts at programDriveRoot().
    bool selectDriveOfFolder(const QString& folder);
    // "C:" and "C:\" for a program in C:\Kestrelwave; the mount point on POSIX.
    QString programDrive() const;
    QString programDriveRoot() const;
    // The root of the drive list's current drive.
    QString driveListRoot() const;

    // F5: every opened folder is listed again in place (new subfolders appear, removed ones
    // go, opened ones stay open), then the selected folder (or the nearest one left above
    // it) is listed.
    void refresh();
    // Whether hidden folders (dot folders, the hidden or system attribute) are in the tree;
    // off by default. A change refreshes the opened folders. Hidden folders on the way to the
    // selected folder, or to the folder last opened by path, stay in the tree either way.
    void setShowHidden(bool show);
    bool showHidden() const { return showHidden_; }
    // At most this many opened folders are watched for new and removed subfolders.
    static constexpr int kMaxWatchedFolders = 64;
    QStringList watchedFolders() const {
        return watchByListing_ ? listedWatch_.keys() : watcher_.directories();
    }
    // Where a watch would hold the folders open (Platform::watchHoldsFolders), the watched
    // folders are listed again this often instead.
    static constexpr int kWatchListingMs = 2000;

    // Event handlers.
    void drvMain_Change();
    void tvMain_Expand(const QModelIndex& node);
    void tvMain_Collapse(const QModelIndex& node);
    void tvMain_NodeClick(const QModelIndex& node);

private:
    enum class Expansion { Done, Failed, Rebuilt };
    Expansion expandNode(const QPersistentModelIndex& node,
                         std::optional<SubfolderListing> listed = std::nullopt);
    Expansion expandHandled(const QPersistentModelIndex& node,
                            std::optional<SubfolderListing> listed = std::nullopt);
    // Nothing when a subfolder vanished since the folder was listed.
    std::optional<std::vector<FolderTreeModel::NewFolder>> folderNodes(
        const QString& folder, const SubfolderListing& subfolders);
    // Whether a listed folder is left out: hidden, not shown, and not on a kept path.
    bool leftOut(const SubfolderListing& listing, qsizetype i) const;
    // Lists an opened node again in place; false when its folder is gone.
    bool refreshNode(const QPersistentModelIndex& node);
    void refreshOpened();
    void watchOpened();
    void folderChanged(const QString& path);
    void listWatchedAgain();
    void driveNotReady(QString& rootPath);
    void rebuildForDriveList();
    // False when a folder vanished on the way and the tree was rebuilt.
    bool walk(const QString& path);
    bool openFound(const QPersistentModelIndex& node);
    int drivePicture() const;

    Platform& platform_;
    FolderTreeHost& host_;
    PathStyle style_;
    DriveList drvMain_;
    FolderTreeModel tvMain_;
    bool rebuilding_ = false;
    bool showHidden_ = false;
    QString walkTarget_;  // the path GoToFolder last opened
    QFileSystemWatcher watcher_;
    QTimer watchDelay_;
    QSet<QString> changed_;
    bool watchByListing_ = false;
    QMap<QString, SubfolderListing> listedWatch_;  // each watched folder's last listing
    QTimer listingTimer_;
};

}  // namespace kw
