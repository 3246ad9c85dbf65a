#include "FileListView.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>

#include "browser/FileList.h"
#include "browser/widgets/ElidedTextTip.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {

namespace {
// Draws the previewed row bold; the model keeps the mark as a plain flag.
class BoldRowDelegate : public ElidingDelegate {
public:
    using ElidingDelegate::ElidingDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        ElidingDelegate::initStyleOption(option, index);
        if (index.data(FileListModel::BoldRole).toBool()) option->font.setBold(true);
    }
};
}  // namespace

FileListView::FileListView(FileList& list, QWidget* parent) : QTreeView(parent), list_(list) {
    setObjectName(QStringLiteral("lstMain"));
    setModel(&list.model());
    setItemDelegate(new BoldRowDelegate(this));
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);

    QHeaderView* head = header();
    head->setStretchLastSection(false);
    head->setSectionsMovable(false);
    head->setSectionsClickable(true);
    head->setSectionResizeMode(QHeaderView::Interactive);
    scale_ = ScaleOf(this);
    for (int column = 1; column < FileListModel::kColumnCount; ++column) {
        head->resizeSection(column, scale_.px(kInitialColumnTwips2to6[column - 1]));
    }

    connect(head, &QHeaderView::sectionClicked, &list_, &FileList::lstMain_ColumnClick);
    FileListModel& model = list.model();
    connect(&model, &FileListModel::selectedRowChanged, this, &FileListView::showSelectedRow);
    connect(&model, &FileListModel::scrollRequested, this,
            [this, &model](int row) { scrollTo(model.index(row, 0)); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [&model](const QModelIndex& current) {
                model.setSelectedRow(current.isValid() ? current.row() : -1);
            });
}

std::array<int, 5> FileListView::columnTwips2to6() const {
    std::array<int, 5> twips = kInitialColumnTwips2to6;
    for (int column = 1; column < FileListModel::kColumnCount; ++column)
        twips[column - 1] = scale_.keptTw(header()->sectionSize(column), twips[column - 1]);
    return twips;
}

void FileListView::setFirstColumnTwips(int twips) {
    header()->resizeSection(0, std::max(header()->minimumSectionSize(), scale_.px(twips)));
}

// A new font brings a new scale: the columns keep their twips.
void FileListView::changeEvent(QEvent* event) {
    QTreeView::changeEvent(event);
    if (event->type() != QEvent::FontChange) return;
    const std::array<int, 5> twips = columnTwips2to6();
    scale_ = ScaleOf(this);
    for (int column = 1; column < FileListModel::kColumnCount; ++column)
        header()->resizeSection(column, scale_.px(twips[column - 1]));
}

void FileListView::showSelectedRow(int row) {
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(
        model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace kw
