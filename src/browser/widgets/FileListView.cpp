#include "FileListView.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QToolTip>
#include <algorithm>

#include "browser/FileList.h"
#include "browser/widgets/ElidedTextTip.h"
#include "cuesheet/SheetText.h"
#include "icons/PaletteIcon.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {

namespace {
// Draws the previewed row bold and a track of a CUE sheet with the track picture; the model
// keeps both as plain flags. A row with a tooltip of its own shows it, after its whole text
// when the cell cuts that.
class BoldRowDelegate : public ElidingDelegate {
public:
    explicit BoldRowDelegate(QObject* parent)
        : ElidingDelegate(parent), track_(PaletteIcon(QStringLiteral("list-cue-track"))) {}

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        const QString tip = index.data(Qt::ToolTipRole).toString();
        if (event->type() != QEvent::ToolTip || tip.isEmpty())
            return ElidingDelegate::helpEvent(event, view, option, index);
        const QString text = isCut(view, index)
                                 ? index.data(Qt::DisplayRole).toString() + QLatin1Char('\n') + tip
                                 : tip;
        QToolTip::showText(event->globalPos(), text, view, view->visualRect(index));
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        ElidingDelegate::initStyleOption(option, index);
        if (index.data(FileListModel::BoldRole).toBool()) option->font.setBold(true);
        if (index.column() == 0 && index.data(FileListModel::TrackRole).toBool()) {
            option->icon = track_;
            option->features |= QStyleOptionViewItem::HasDecoration;
        }
    }

private:
    QIcon track_;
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

    // The arrow shows the model's order; a click the model ignores (during a preview) must
    // not move it, so it is set back after every click.
    head->setSortIndicatorShown(true);
    FileListModel& model = list.model();
    const auto showSortOrder = [head, &model] {
        head->setSortIndicator(model.sortColumn(), model.sortOrder());
    };
    showSortOrder();
    connect(head, &QHeaderView::sectionClicked, this, [this, showSortOrder](int column) {
        list_.lstMain_ColumnClick(column);
        showSortOrder();
    });
    connect(&model, &FileListModel::sortChanged, this, showSortOrder);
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

// On a row with a CUE sheet file: the codings to read that sheet's text in, its own checked;
// the less common ones (and the sheet's own among them) in a submenu. On every row with a
// sheet: what its tracks make of the part before track 1.
void FileListView::contextMenuEvent(QContextMenuEvent* event) {
    // From the keyboard (the menu key, Shift+F10) the menu is of the current row.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = keyboard ? currentIndex() : indexAt(event->pos());
    const FileListModel& model = list_.model();
    if (!index.isValid()) return;
    const ListedSheet* sheet = model.row(index.row()).sheet.get();
    if (!sheet && !model.isTrack(index.row())) {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("mnuFile"));
        QAction* measure = menu.addAction(UiText(model.textLanguage(), TextId::MeasureLoudness));
        measure->setObjectName(QStringLiteral("actMeasureLoudness"));
        if (menu.exec(event->globalPos()) == measure) emit measureLoudnessRequested();
        return;
    }
    if (!sheet) return;
    const UiLanguage language = model.textLanguage();
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuSheetCoding"));
    const QString title = UiText(language, TextId::SheetCodingMenu).arg(sheet->name);
    menu.setAccessibleName(title);
    const bool codings = !sheet->embedded && !sheet->coding.isEmpty();
    if (codings) {
        menu.addSection(title);
        QMenu* others = new QMenu(UiText(language, TextId::SheetCodingOthers), &menu);
        others->setObjectName(QStringLiteral("mnuSheetCodingOthers"));
        others->setAccessibleName(others->title());
        auto* group = new QActionGroup(&menu);
        for (const QString& coding : SheetCodings()) {
            QAction* action = (IsCommonSheetCoding(coding) ? &menu : others)->addAction(coding);
            action->setCheckable(true);
            action->setChecked(coding.toLatin1() == sheet->coding);
            group->addAction(action);
        }
        menu.addMenu(others);
        menu.addSeparator();
    }
    QMenu* hidden = new QMenu(UiText(language, TextId::HiddenPartMenu), &menu);
    hidden->setObjectName(QStringLiteral("mnuHiddenPart"));
    hidden->setAccessibleName(hidden->title());
    auto* hiddenGroup = new QActionGroup(&menu);
    QAction* leaveOut = hidden->addAction(UiText(language, TextId::HiddenPartLeaveOut));
    QAction* addToFirst = hidden->addAction(UiText(language, TextId::HiddenPartAddToFirst));
    for (QAction* action : {leaveOut, addToFirst}) {
        action->setCheckable(true);
        hiddenGroup->addAction(action);
    }
    (list_.hiddenPart() == HiddenPart::LeaveOut ? leaveOut : addToFirst)->setChecked(true);
    std::optional<HiddenPart> hiddenChoice;
    connect(leaveOut, &QAction::triggered, &menu,
            [&hiddenChoice] { hiddenChoice = HiddenPart::LeaveOut; });
    connect(addToFirst, &QAction::triggered, &menu,
            [&hiddenChoice] { hiddenChoice = HiddenPart::AddToFirstTrack; });
    menu.addMenu(hidden);
    const QAction* chosen = menu.exec(keyboard ? viewport()->mapToGlobal(visualRect(index).center())
                                               : event->globalPos());
    if (hiddenChoice) {
        list_.setHiddenPart(*hiddenChoice);
        return;
    }
    if (!chosen) return;
    // The menu's choice refills the list, which ends `sheet`: its path is copied first.
    if (codings && chosen->text().toLatin1() != sheet->coding)
        list_.setSheetCoding(QString(sheet->path), chosen->text().toLatin1());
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
