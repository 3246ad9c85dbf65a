#include "FolderTreeView.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <algorithm>

#include "browser/FolderTree.h"
#include "browser/widgets/ElidedTextTip.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {

namespace {

// Tree pictures are 16 pixels at 15 twips per pixel.
constexpr int kTreePicture = 240;

// Shows a node's picture, or its selected picture while it is the tree's selected node.
class PictureDelegate : public ElidingDelegate {
public:
    PictureDelegate(const FolderTreePictures& pictures, QObject* parent)
        : ElidingDelegate(parent), pictures_(pictures) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        ElidingDelegate::initStyleOption(option, index);
        const int picture = index.data(FolderTreeModel::PictureRole).toInt();
        const int selected = index.data(FolderTreeModel::SelectedPictureRole).toInt();
        const bool isSelected = index.data(FolderTreeModel::SelectedRole).toBool();
        const QIcon icon = pictures_.picture(isSelected && selected ? selected : picture);
        if (icon.isNull()) return;
        option->icon = icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
    }

private:
    const FolderTreePictures& pictures_;
};

}  // namespace

FolderTreeView::FolderTreeView(FolderTree& tree, QWidget* parent) : QTreeView(parent), tree_(tree) {
    setObjectName(QStringLiteral("tvMain"));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new PictureDelegate(pictures_, this));
    scalePictures();
    FolderTreeModel* model = &tree_.tvMain();
    setModel(model);

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (busy_) return;
        // The expansion may rebuild the tree (a vanished folder); only a node that is still
        // there scrolls.
        const QPersistentModelIndex node(i);
        forward(&FolderTree::tvMain_Expand, i);
        if (node.isValid()) showFirstChildren(node);
    });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { forward(&FolderTree::tvMain_Collapse, i); });
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { forward(&FolderTree::tvMain_NodeClick, i); });

    connect(model, &FolderTreeModel::expandedChanged, this, &FolderTreeView::followExpanded);
    connect(model, &FolderTreeModel::selectedChanged, this, &FolderTreeView::followSelection);
    connect(model, &QAbstractItemModel::modelReset, this, &FolderTreeView::followAll);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FolderTreeView::followSelection);
    // A view may fold a node whose children were all removed; new children unfold it again.
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this, model](const QModelIndex& parent) {
                followExpanded(parent, model->isNodeExpanded(parent));
            });
    followAll();
}

template <typename Handler>
void FolderTreeView::forward(Handler handler, const QModelIndex& index) {
    if (busy_ || !index.isValid()) return;
    busy_ = true;
    (tree_.*handler)(index);
    busy_ = false;
    followSelection();
}

void FolderTreeView::scalePictures() {
    const int side = ScaleOf(this).px(kTreePicture);
    setIconSize(QSize(side, side));
}

void FolderTreeView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange) scalePictures();
}

// An opened node scrolls up until its first children are in view, itself staying in view.
void FolderTreeView::showFirstChildren(const QModelIndex& node) {
    const int children = model()->rowCount(node);
    if (!node.isValid() || children == 0 || !isExpanded(node)) return;
    const int rowsInView = std::max(1, viewport()->height() / std::max(1, rowHeight(node)));
    const int last = std::min(children, rowsInView - 1) - 1;
    if (last >= 0) scrollTo(model()->index(last, 0, node), EnsureVisible);
    scrollTo(node, EnsureVisible);
}

void FolderTreeView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex before = currentIndex();
    // "*" would open every folder below, reading the whole drive while the view walks
    // indexes that each expansion replaces; it opens the current folder only.
    if (event->key() == Qt::Key_Asterisk) {
        if (before.isValid()) expand(before);
        return;
    }
    QTreeView::keyPressEvent(event);
    // Moving to another node with the keyboard counts as a click on it.
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before) forward(&FolderTree::tvMain_NodeClick, after);
}

void FolderTreeView::followExpanded(const QModelIndex& index, bool expanded) {
    if (!index.isValid() || isExpanded(index) == expanded) return;
    const bool wasBusy = busy_;
    busy_ = true;
    setExpanded(index, expanded);
    busy_ = wasBusy;
}

void FolderTreeView::followSelection() {
    const QModelIndex selected = tree_.tvMain().selectedNode();
    if (!selectionModel()) return;
    if (!selected.isValid()) {
        selectionModel()->clear();
        return;
    }
    if (currentIndex() == selected && selectionModel()->isSelected(selected)) return;
    selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
}

// After a rebuild: unfold every node the model holds expanded, then select.
void FolderTreeView::followAll() {
    const FolderTreeModel& model = tree_.tvMain();
    std::vector<QModelIndex> pending;
    if (model.rootNode().isValid()) pending.push_back(model.rootNode());
    while (!pending.empty()) {
        const QModelIndex node = pending.back();
        pending.pop_back();
        if (!model.isNodeExpanded(node)) continue;
        followExpanded(node, true);
        for (int row = 0; row < model.rowCount(node); ++row)
            pending.push_back(model.index(row, 0, node));
    }
    followSelection();
}

}  // namespace kw
