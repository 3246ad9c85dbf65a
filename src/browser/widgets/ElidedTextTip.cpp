/*
 * Decides whether a cell's text is cut and shows the whole text as a tooltip if so. The
 * measurement uses the delegate's own initStyleOption, so a subclass that changes the font or adds
 * an icon there is measured as it draws.
 */
#include "ElidedTextTip.h"

#include <QStyle>
#include <QToolTip>

namespace kw {

bool ElidingDelegate::isCut(const QAbstractItemView* view, const QModelIndex& index) const {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.rect = view->visualRect(index);
    initStyleOption(&option, index);
    if (option.text.isEmpty()) return false;
    const QStyle* style = view->style();
    QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &option, view);
    // A column scrolled partly out of view counts with its visible part only.
    text &= view->viewport()->rect();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // With a focus margin of 2, margin is 3: a text 94 pixels wide needs 100 and is cut at 99.
    const int needed = QFontMetrics(option.font).horizontalAdvance(option.text) + 2 * margin;
    return needed > text.width();
}

bool ElidingDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (isCut(view, index)) {
        QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view,
                           view->visualRect(index));
    } else {
        QToolTip::hideText();
    }
    return true;
}

}  // namespace kw
