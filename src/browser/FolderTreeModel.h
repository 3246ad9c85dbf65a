#pragma once

#include <QAbstractItemModel>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/PathStyle.h"

namespace kw {

// Indexes into the picture list imlTree (0: no picture).
namespace TreePicture {
inline constexpr int None = 0;
inline constexpr int FixedDisk = 1;
inline constexpr int Removable = 2;
inline constexpr int CdRom = 3;
inline constexpr int Folder = 4;
inline constexpr int AudioFolder = 5;
inline constexpr int FolderSelected = 6;
inline constexpr int AudioFolderSelected = 7;
}  // namespace TreePicture

enum class TreeNodeKind { Root, StartPlaceholder, Folder, ChildPlaceholder };

// The nodes of tvMain: one drive's root, its folders as far as they were expanded, and
// placeholders that stand for the subfolders of a folder not yet expanded, so that a folder
// shows an expander exactly when it has subfolders. The model holds the tree's state
// (texts, pictures, expanded and selected node); FolderTree holds the rules that change it.
//
// Children only ever change as a whole (all removed, all added), each in one model signal,
// so a folder with 10,000 subfolders costs one insertion. Paths and keys are derived from
// the node texts on demand, in time proportional to the depth.
class FolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        PictureRole,          // int, TreePicture
        SelectedPictureRole,  // int, TreePicture
        ExpandedRole,         // bool
        SelectedRole,         // bool: the tree's selected node
        KindRole,             // int, TreeNodeKind
        FullPathRole,
        FolderPathRole,
    };

    // A folder node to add: its name, pictures and the names of its own subfolders.
    struct NewFolder {
        QString name;
        int picture = TreePicture::None;
        int selectedPicture = TreePicture::None;
        QStringList subfolderNames;
    };

    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    // Removes every node and adds the root with the start placeholder under it.
    void resetToRoot(const PathStyle& style, const QString& rootText, int rootPicture);
    // Removes all children of a node, each with everything below it.
    void removeChildren(const QModelIndex& node);
    // Adds folder nodes under a node that has no children, in one insertion.
    void addFolders(const QModelIndex& node, std::vector<NewFolder> folders);
    // Brings a node's folder children to `folders` (in their order) in place: folders that
    // went are removed, new ones inserted, and the kept ones keep what lies below them (an
    // opened subtree stays open) with new pictures, and new placeholders where not opened.
    void refreshFolders(const QModelIndex& node, std::vector<NewFolder> folders);
    // The folder node of a folder path below the root (exact texts), or an invalid index.
    QModelIndex nodeOfFolder(const QString& path) const;
    void setNodeExpanded(const QModelIndex& node, bool expanded);
    void selectNode(const QModelIndex& node);

    QModelIndex rootNode() const;
    QModelIndex selectedNode() const;
    bool isRoot(const QModelIndex& node) const;
    TreeNodeKind nodeKind(const QModelIndex& node) const;
    QString nodeText(const QModelIndex& node) const;
    // "root", "tree", the parent's folder path and the position ("C:\Music\12"), or "".
    QString nodeKey(const QModelIndex& node) const;
    int nodePicture(const QModelIndex& node) const;
    int selectedPicture(const QModelIndex& node) const;
    bool isNodeExpanded(const QModelIndex& node) const;
    // The texts from the root down, joined by one separator ("C:", "C:\Music", "/Music").
    QString fullPath(const QModelIndex& node) const;
    // The full path ending with one separator ("C:\", "C:\Music\", "/").
    QString folderPath(const QModelIndex& node) const;
    // The folder child with exactly this text, or an invalid index.
    QModelIndex folderChild(const QModelIndex& node, const QString& text) const;
    // Searches the whole tree; meant for tests and diagnostics.
    QModelIndex findKey(const QString& key) const;
    const PathStyle& pathStyle() const { return style_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The state a view mirrors; changed only by the logic.
    void expandedChanged(const QModelIndex& node, bool expanded);
    void selectedChanged(const QModelIndex& node);

private:
    struct Node;
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    QString fullPathOf(const Node* node) const;
    QString folderPathOf(const Node* node) const;
    bool holds(const Node* ancestor, const Node* node) const;
    void setSelected(Node* node);
    void removeChildAt(Node* node, int row);
    void insertChildAt(Node* node, int row, NewFolder folder);
    void updateChild(Node* child, NewFolder folder);

    PathStyle style_;
    std::unique_ptr<Node> root_;
    Node* selected_ = nullptr;
};

}  // namespace kw
