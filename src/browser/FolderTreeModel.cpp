/*
 * Keeps the folders of one drive as a tree of nodes and serves them to Qt views as a one-column
 * item model. An index carries a raw pointer to its node, and nodeOf and indexOf convert between
 * the two, so an index is usable only while its node lives. Rows change inside Qt's begin/end
 * pairs, and the single selection pointer is cleared before its node is destroyed. Paths are not
 * stored but joined from the node texts along the parent chain. Placeholder children make a folder
 * look expandable until its expansion swaps them for real folder nodes.
 */
#include "FolderTreeModel.h"

#include <QSet>
#include <QVarLengthArray>
#include <algorithm>

#include "platform/NativeName.h"

namespace kw {

// The parent owns its children through unique_ptr, so a node keeps its address when the vector
// grows or shifts. Indexes, parent links and selected_ rely on that.
struct FolderTreeModel::Node {
    TreeNodeKind kind = TreeNodeKind::Folder;
    QString text;
    int picture = TreePicture::None;
    int selectedPicture = TreePicture::None;
    bool expanded = false;
    Node* parent = nullptr;
    // Position in the parent's children, kept so that indexOf needs no search. It has to be
    // renumbered whenever a sibling before it is inserted or removed.
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;

    // Announces nothing to views, so the caller must be inside a begin/end pair or be filling a
    // node that is not yet attached.
    Node* addChild(TreeNodeKind childKind, QString childText) {
        auto child = std::make_unique<Node>();
        child->kind = childKind;
        child->text = std::move(childText);
        child->parent = this;
        child->row = static_cast<int>(children.size());
        children.push_back(std::move(child));
        return children.back().get();
    }
};

// The style is only a starting value: there is no node to build a path from until resetToRoot
// supplies both root and style.
FolderTreeModel::FolderTreeModel(QObject* parent)
    : QAbstractItemModel(parent), style_(PathFlavour::Windows) {}

// Defined here because destroying the unique_ptr members needs the complete Node type.
FolderTreeModel::~FolderTreeModel() = default;

void FolderTreeModel::resetToRoot(const PathStyle& style, const QString& rootText,
                                  int rootPicture) {
    beginResetModel();
    style_ = style;
    // Must go before root_ is replaced, which frees the old tree and the selected node with it.
    selected_ = nullptr;
    root_ = std::make_unique<Node>();
    root_->kind = TreeNodeKind::Root;
    root_->text = rootText;
    root_->picture = rootPicture;
    // Gives the root a child, so it can be expanded before its folder is listed; expandNode
    // removes it first.
    root_->addChild(TreeNodeKind::StartPlaceholder, QStringLiteral("Hello"));
    endResetModel();
    emit selectedChanged({});
}

// Drops everything below the node but not the node itself, so a selection on the node survives and
// only one beneath it is lost.
void FolderTreeModel::removeChildren(const QModelIndex& index) {
    Node* node = nodeOf(index);
    if (!node || node->children.empty()) return;
    const bool losesSelection = selected_ && selected_ != node && holds(node, selected_);
    beginRemoveRows(index, 0, static_cast<int>(node->children.size()) - 1);
    if (losesSelection) selected_ = nullptr;
    node->children.clear();
    endRemoveRows();
    // Sent after endRemoveRows, so that receivers asking the model back see the finished state.
    if (losesSelection) emit selectedChanged({});
}

void FolderTreeModel::addFolders(const QModelIndex& index, std::vector<NewFolder> folders) {
    Node* node = nodeOf(index);
    if (!node || folders.empty()) return;
    const int first = static_cast<int>(node->children.size());
    // The last row is inclusive: adding 3 folders to 2 existing ones announces rows 2 to 4.
    beginInsertRows(index, first, first + static_cast<int>(folders.size()) - 1);
    node->children.reserve(node->children.size() + folders.size());
    for (NewFolder& folder : folders) {
        Node* child = node->addChild(TreeNodeKind::Folder, std::move(folder.name));
        child->picture = folder.picture;
        child->selectedPicture = folder.selectedPicture;
        child->children.reserve(folder.subfolderNames.size());
        // One placeholder per subfolder name gives the child its expander, and the names let
        // updateChild see later whether the subfolders changed.
        for (QString& name : folder.subfolderNames) {
            child->addChild(TreeNodeKind::ChildPlaceholder, std::move(name));
        }
    }
    endInsertRows();
}

// Merges a new listing into the children so that folders still present keep their node, and with
// it their expansion, selection and subtree. Vanished folders go first, then the order is checked,
// then new ones are inserted and kept ones updated.
void FolderTreeModel::refreshFolders(const QModelIndex& index, std::vector<NewFolder> folders) {
    Node* node = nodeOf(index);
    if (!node) return;
    QSet<QString> names;
    for (const NewFolder& folder : folders) names.insert(folder.name);
    const auto isFolderChild = [](const std::unique_ptr<Node>& child) {
        return child->kind == TreeNodeKind::Folder;
    };
    // True also for a node without children, which then simply gets every folder inserted. A
    // placeholder among the children forces full replacement.
    bool merge = std::all_of(node->children.begin(), node->children.end(), isFolderChild);
    if (merge) {
        // Runs from the last row up, so a removal does not shift the rows still to be checked.
        for (int row = static_cast<int>(node->children.size()) - 1; row >= 0; --row) {
            if (!names.contains(node->children[static_cast<size_t>(row)]->text))
                removeChildAt(node, row);
        }
        // The kept folders must stand in the new listing's order; a listing that orders them
        // otherwise replaces them all.
        qsizetype next = 0;
        // Checks that the kept names appear in the listing in the same order. With a listing A B C
        // D, kept B D passes: B moves next to 2, D to 4. Kept D B fails, because D already moves
        // next to 4 and nothing is left for B.
        for (const auto& child : node->children) {
            while (next < static_cast<qsizetype>(folders.size()) &&
                   folders[static_cast<size_t>(next)].name != child->text)
                ++next;
            if (next == static_cast<qsizetype>(folders.size())) {
                merge = false;
                break;
            }
            ++next;
        }
    }
    if (!merge) {
        removeChildren(index);
        addFolders(index, std::move(folders));
        return;
    }
    int row = 0;
    // After each step the rows up to this one match the listing. For kept B D and listing A B C D:
    // A is inserted at 0, B updated at 1, C inserted at 2, D updated at 3.
    for (NewFolder& folder : folders) {
        if (row < static_cast<int>(node->children.size()) &&
            node->children[static_cast<size_t>(row)]->text == folder.name) {
            updateChild(node->children[static_cast<size_t>(row)].get(), std::move(folder));
        } else {
            insertChildAt(node, row, std::move(folder));
        }
        ++row;
    }
}

void FolderTreeModel::removeChildAt(Node* node, int row) {
    Node* child = node->children[static_cast<size_t>(row)].get();
    // The removed child itself counts here, unlike in removeChildren, since holds is true for a
    // node and itself.
    const bool losesSelection = selected_ && holds(child, selected_);
    beginRemoveRows(indexOf(node), row, row);
    if (losesSelection) selected_ = nullptr;
    node->children.erase(node->children.begin() + row);
    for (size_t i = static_cast<size_t>(row); i < node->children.size(); ++i)
        node->children[i]->row = static_cast<int>(i);
    endRemoveRows();
    if (losesSelection) emit selectedChanged({});
}

// Row may equal the number of children, which appends. The placeholders need no announcement of
// their own because the child is attached only once it is complete.
void FolderTreeModel::insertChildAt(Node* node, int row, NewFolder folder) {
    beginInsertRows(indexOf(node), row, row);
    auto child = std::make_unique<Node>();
    child->kind = TreeNodeKind::Folder;
    child->text = std::move(folder.name);
    child->parent = node;
    child->picture = folder.picture;
    child->selectedPicture = folder.selectedPicture;
    for (QString& name : folder.subfolderNames)
        child->addChild(TreeNodeKind::ChildPlaceholder, std::move(name));
    node->children.insert(node->children.begin() + row, std::move(child));
    for (size_t i = static_cast<size_t>(row); i < node->children.size(); ++i)
        node->children[i]->row = static_cast<int>(i);
    endInsertRows();
}

// Changes the node in place, so its index stays valid throughout. Only differences are announced,
// which keeps an unchanged refresh from disturbing the views.
void FolderTreeModel::updateChild(Node* child, NewFolder folder) {
    const QModelIndex index = indexOf(child);
    if (child->picture != folder.picture || child->selectedPicture != folder.selectedPicture) {
        child->picture = folder.picture;
        child->selectedPicture = folder.selectedPicture;
        emit dataChanged(index, index, {PictureRole, SelectedPictureRole});
    }
    // An opened folder (or one closed again, which keeps its children) is refreshed on its
    // own; placeholders only stand for the expander.
    const bool placeholders = std::all_of(
        child->children.begin(), child->children.end(),
        [](const auto& grandchild) { return grandchild->kind == TreeNodeKind::ChildPlaceholder; });
    // A closed folder without children also passes as placeholders, so it can gain an expander
    // when subfolders appear.
    if (child->expanded || !placeholders) return;
    QStringList now;
    for (const auto& grandchild : child->children) now.append(grandchild->text);
    if (now == folder.subfolderNames) return;
    removeChildren(index);
    if (folder.subfolderNames.isEmpty()) return;
    beginInsertRows(index, 0, static_cast<int>(folder.subfolderNames.size()) - 1);
    for (QString& name : folder.subfolderNames)
        child->addChild(TreeNodeKind::ChildPlaceholder, std::move(name));
    endInsertRows();
}

// Finds only folders already in the tree: below a folder that was never expanded there are just
// placeholders, and the result is an invalid index. With root path "C:\", the path "C:\Music\Rock"
// is looked up as "Music", then "Rock".
QModelIndex FolderTreeModel::nodeOfFolder(const QString& path) const {
    if (!root_) return {};
    const QString rootPath = folderPathOf(root_.get());
    const QString wanted = style_.withTrailingSeparator(path);
    if (wanted == rootPath) return indexOf(root_.get());
    if (!wanted.startsWith(rootPath)) return {};
    const Node* node = root_.get();
    const QStringList names =
        wanted.mid(rootPath.size()).split(style_.separator(), Qt::SkipEmptyParts);
    for (const QString& name : names) {
        const Node* found = nullptr;
        for (const auto& child : node->children) {
            if (child->kind == TreeNodeKind::Folder && child->text == name) found = child.get();
        }
        if (!found) return {};
        node = found;
    }
    return indexOf(node);
}

// Only records the state and lists nothing. Setting the current state again is silent, so a view
// that echoes expandedChanged back does not start a loop.
void FolderTreeModel::setNodeExpanded(const QModelIndex& index, bool expanded) {
    Node* node = nodeOf(index);
    if (!node || node->expanded == expanded) return;
    node->expanded = expanded;
    emit dataChanged(index, index, {ExpandedRole});
    emit expandedChanged(index, expanded);
}

// An invalid index clears the selection.
void FolderTreeModel::selectNode(const QModelIndex& index) { setSelected(nodeOf(index)); }

void FolderTreeModel::setSelected(Node* node) {
    if (node == selected_) return;
    Node* previous = selected_;
    // Switched before the signals, so a view that reads SelectedRole in response gets the new
    // state for both rows.
    selected_ = node;
    // Empty role lists: the decoration follows the selection, so views repaint the row.
    if (previous) emit dataChanged(indexOf(previous), indexOf(previous));
    if (node) emit dataChanged(indexOf(node), indexOf(node));
    emit selectedChanged(indexOf(node));
}

QModelIndex FolderTreeModel::rootNode() const { return indexOf(root_.get()); }
QModelIndex FolderTreeModel::selectedNode() const { return indexOf(selected_); }

bool FolderTreeModel::isRoot(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node && node == root_.get();
}

TreeNodeKind FolderTreeModel::nodeKind(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node ? node->kind : TreeNodeKind::Folder;
}

QString FolderTreeModel::nodeText(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node ? node->text : QString();
}

QString FolderTreeModel::nodeKey(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    if (!node) return {};
    switch (node->kind) {
        case TreeNodeKind::Root:
            return QStringLiteral("root");
        case TreeNodeKind::StartPlaceholder:
            return QStringLiteral("tree");
        case TreeNodeKind::Folder:
            // The key depends on the row: under "C:\" the third folder is "C:\2". It changes when
            // siblings before it come or go, so it does not identify a folder across a refresh.
            return folderPathOf(node->parent) + QString::number(node->row);
        case TreeNodeKind::ChildPlaceholder:
            return {};
    }
    return {};
}

int FolderTreeModel::nodePicture(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node ? node->picture : TreePicture::None;
}

int FolderTreeModel::selectedPicture(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node ? node->selectedPicture : TreePicture::None;
}

bool FolderTreeModel::isNodeExpanded(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node && node->expanded;
}

QString FolderTreeModel::fullPath(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node ? fullPathOf(node) : QString();
}

QString FolderTreeModel::folderPath(const QModelIndex& index) const {
    const Node* node = nodeOf(index);
    return node ? folderPathOf(node) : QString();
}

// Placeholders are passed over even when their text matches, so the node must have been expanded
// first. FolderTree::walk relies on this by opening each folder before it looks for the next
// component.
QModelIndex FolderTreeModel::folderChild(const QModelIndex& index, const QString& text) const {
    const Node* node = nodeOf(index);
    if (!node) return {};
    for (const auto& child : node->children) {
        if (child->kind == TreeNodeKind::Folder && child->text == text) return indexOf(child.get());
    }
    return {};
}

QModelIndex FolderTreeModel::findKey(const QString& key) const {
    if (!root_) return {};
    std::vector<const Node*> pending{root_.get()};
    while (!pending.empty()) {
        const Node* node = pending.back();
        pending.pop_back();
        const QModelIndex index = indexOf(node);
        if (nodeKey(index) == key) return index;
        // Children go onto a stack, so the search runs depth first and takes the last child of a
        // node first.
        for (const auto& child : node->children) pending.push_back(child.get());
    }
    return {};
}

// Needs a non-null node. The chain runs from the node up to the root, so it is joined from its
// end: "C:", "Music", "Rock" gives "C:\Music\Rock".
QString FolderTreeModel::fullPathOf(const Node* node) const {
    QVarLengthArray<const Node*, 32> chain;
    for (const Node* n = node; n; n = n->parent) chain.append(n);
    QString path = chain.back()->text;
    for (qsizetype i = chain.size() - 2; i >= 0; --i) path = style_.join(path, chain[i]->text);
    return path;
}

QString FolderTreeModel::folderPathOf(const Node* node) const {
    return style_.withTrailingSeparator(fullPathOf(node));
}

bool FolderTreeModel::holds(const Node* ancestor, const Node* node) const {
    for (const Node* n = node; n; n = n->parent) {
        if (n == ancestor) return true;
    }
    return false;
}

// Turns down indexes of other models but cannot tell whether the node still lives. An index kept
// across row changes must be a QPersistentModelIndex, which Qt invalidates when its row is
// removed.
FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return nullptr;
    return static_cast<Node*>(index.internalPointer());
}

QModelIndex FolderTreeModel::indexOf(const Node* node) const {
    if (!node) return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    // The invisible top level has a single row, the drive's root.
    if (!parent.isValid()) return row == 0 && root_ ? indexOf(root_.get()) : QModelIndex();
    const Node* node = nodeOf(parent);
    if (!node || row >= static_cast<int>(node->children.size())) return {};
    return indexOf(node->children[static_cast<size_t>(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const {
    const Node* node = nodeOf(child);
    return node ? indexOf(node->parent) : QModelIndex();
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return root_ ? 1 : 0;
    // By Qt's convention only column 0 has children.
    if (parent.column() != 0) return 0;
    const Node* node = nodeOf(parent);
    return node ? static_cast<int>(node->children.size()) : 0;
}

int FolderTreeModel::columnCount(const QModelIndex&) const { return 1; }

// Placeholders count too, which is what makes views draw an expander.
bool FolderTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const {
    const Node* node = nodeOf(index);
    if (!node) return {};
    switch (role) {
        case Qt::DisplayRole:
            // Texts for the user pass through DisplayName, while the path roles return the strings
            // the tree itself works with. Use those to find or compare folders.
            return DisplayName(node->text);
        case Qt::ToolTipRole:
            return DisplayName(fullPathOf(node));
        case KeyRole:
            return nodeKey(index);
        case PictureRole:
            return node->picture;
        case SelectedPictureRole:
            return node->selectedPicture;
        case ExpandedRole:
            return node->expanded;
        case SelectedRole:
            return node == selected_;
        case KindRole:
            return static_cast<int>(node->kind);
        case FullPathRole:
            return fullPathOf(node);
        case FolderPathRole:
            return folderPathOf(node);
        default:
            return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const {
    if (!nodeOf(index)) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace kw
