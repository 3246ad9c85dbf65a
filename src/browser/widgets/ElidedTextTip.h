#pragma once

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QStyledItemDelegate>

namespace kw {

// Texts that do not fit their cell are cut with "…"; hovering shows the whole text. Cells
// that fit show no tip.
class ElidingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether the cell's text is wider than the part of the cell the view shows.
    bool isCut(const QAbstractItemView* view, const QModelIndex& index) const;
};

}  // namespace kw
