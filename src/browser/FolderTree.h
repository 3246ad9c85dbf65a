#pragma once

#include <QObject>
#include <QPersistentModelIndex>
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
        const QString& folder, const QStringList& subfolders);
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
};

}  // namespace kw
