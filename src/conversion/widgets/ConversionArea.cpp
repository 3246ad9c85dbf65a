#include "ConversionArea.h"

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QStaticText>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <numeric>

#include "conversion/ConversionLayout.h"
#include "conversion/widgets/LogPanel.h"
#include "platform/widgets/FontTwipScale.h"

namespace kw {

QColor RedOnBase(const QColor& base) {
    // A dark red reads on a light list, a light red on a dark one.
    return base.lightnessF() < 0.5 ? QColor(255, 120, 120) : QColor(200, 0, 0);
}

namespace {

QRect pixels(const TwipScale& scale, const TwipsRect& r) {
    return scale.px(r.left, r.top, r.width, r.height);
}

// Turns the model's red and bold flags into the brush and font a view draws with.
class StyledRowsProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::ForegroundRole) {
            if (QIdentityProxyModel::data(index, ConversionListModel::RedRole).toBool())
                return RedOnBase(QGuiApplication::palette().color(QPalette::Base));
            return {};
        }
        if (role == Qt::DecorationRole && index.column() == ConversionListModel::FileName) {
            if (QIdentityProxyModel::data(index, ConversionListModel::ReplacesRole).toBool())
                return QApplication::style()->standardIcon(QStyle::SP_TrashIcon);
            return {};
        }
        if (role == Qt::FontRole) {
            if (!QIdentityProxyModel::data(index, ConversionListModel::BoldRole).toBool())
                return {};
            QFont font;
            font.setBold(true);
            return font;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// Paints a cell as QStyledItemDelegate does, but lays out each text once: the style shapes a
// cell's text twice on every paint, and a batch of short jobs redraws the list many times a
// second. The style still draws the background, the selection, the icon and the focus; the
// text goes on top in the place and the pen the style gives it.
class LaidOutTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        if (opt.text.isEmpty() || (opt.features & QStyleOptionViewItem::WrapText) ||
            opt.text.contains(QChar::LineSeparator) || opt.text.contains(QLatin1Char('\n'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                              .adjusted(margin, 0, -margin, 0);
        const Line& line = lineOf(text, opt.font, box.width(), opt.textElideMode);
        const Qt::Alignment align = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        qreal x = box.left();
        if (align & Qt::AlignRight)
            x = box.left() + box.width() - line.width;
        else if (align & Qt::AlignHCenter)
            x = box.left() + (box.width() - line.width) / 2;
        const QRect lineBox = QStyle::alignedRect(opt.direction, align & Qt::AlignVertical_Mask,
                                                  QSize(box.width(), line.height), box);

        QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected
                                                     ? QPalette::HighlightedText
                                                     : QPalette::Text));
        painter->drawStaticText(QPointF(x, lineBox.top()), line.text);
        painter->restore();
    }

private:
    struct Line {
        QStaticText text;
        qreal width = 0;
        int height = 0;
    };
    struct Key {
        QString text;
        QFont font;
        int width;
        int elide;
        bool operator==(const Key& other) const {
            return width == other.width && elide == other.elide && text == other.text &&
                   font == other.font;
        }
        friend size_t qHash(const Key& key, size_t seed = 0) {
            return qHashMulti(seed, key.text, key.font, key.width, key.elide);
        }
    };

    // The visible rows' texts recur from paint to paint; the cache is bounded for a list of
    // many thousands of names scrolled through.
    const Line& lineOf(const QString& text, const QFont& font, int width,
                       Qt::TextElideMode elide) const {
        const Key key{text, font, width, int(elide)};
        if (const auto found = lines_.constFind(key); found != lines_.constEnd()) return *found;
        if (lines_.size() >= 4096) lines_.clear();
        const QFontMetricsF metrics(font);
        const QString shown =
            metrics.horizontalAdvance(text) > width ? metrics.elidedText(text, elide, width) : text;
        Line line;
        line.text.setText(shown);
        line.text.setTextFormat(Qt::PlainText);
        line.text.setPerformanceHint(QStaticText::AggressiveCaching);
        line.text.prepare(QTransform(), font);
        line.width = line.text.size().width();
        line.height = QFontMetrics(font).height();
        return *lines_.insert(key, line);
    }

    mutable QHash<Key, Line> lines_;
};

QColor ballColour(SlotPicture picture) {
    switch (picture) {
        case SlotPicture::Red:
            return QColor(220, 30, 30);
        case SlotPicture::Green:
            return QColor(30, 170, 40);
        case SlotPicture::Grey:
            break;
    }
    return QColor(150, 150, 150);
}

QFrame* box(const QString& name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

}  // namespace

SlotIndicator::SlotIndicator(QWidget* parent) : QWidget(parent) { resize(9, 9); }

void SlotIndicator::setPicture(SlotPicture picture) {
    if (picture_ == picture) return;
    picture_ = picture;
    update();
}

void SlotIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A flat ball with a rim of the window's text colour, so it stands out on light and
    // dark palettes alike.
    const QColor colour = ballColour(picture_);
    const qreal side = std::min(width(), height());
    const qreal rim = std::max<qreal>(1.0, side / 9.0);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.55);
    painter.setPen(QPen(edge, rim));
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(rim / 2, rim / 2, side - rim, side - rim));
}

ConversionArea::ConversionArea(BatchRunner& runner, QWidget* parent)
    : QFrame(parent), runner_(runner) {
    setObjectName(QStringLiteral("frEncode_0"));
    setAutoFillBackground(true);
    for (int i = 0; i < 3; ++i) frames_[i] = box(QStringLiteral("frEncode_%1").arg(i + 1), this);

    lstCode_ = new QTreeView(frames_[0]);
    lstCode_->setObjectName(QStringLiteral("lstCode"));
    lstCode_->setRootIsDecorated(false);
    lstCode_->setItemsExpandable(false);
    lstCode_->setUniformRowHeights(true);
    lstCode_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstCode_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstCode_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* proxy = new StyledRowsProxy(this);
    proxy->setSourceModel(&runner_.model());
    lstCode_->setModel(proxy);
    // The header shares the view's selection by default, and a header repaints every column
    // a selection change touches: a row moving on at each job's end would repaint the whole
    // header. It shows no selection (no highlighted sections), so it keeps one of its own.
    lstCode_->header()->setSelectionModel(new QItemSelectionModel(proxy, lstCode_->header()));
    lstCode_->setItemDelegate(new LaidOutTextDelegate(lstCode_));
    lstCode_->header()->setStretchLastSection(false);
    lstCode_->header()->setSectionsMovable(false);
    scale_ = ScaleOf(this);
    for (int c = 0; c < static_cast<int>(kLstCodeColumnWidths.size()); ++c)
        lstCode_->header()->resizeSection(c + 1, scale_.px(kLstCodeColumnWidths[c]));

    lblNote_ = new QLabel(frames_[0]);
    lblNote_->setObjectName(QStringLiteral("lblNote"));
    lblNote_->hide();
    buildSummaryBox();
    buildProgressBox();

    connect(&runner_, &BatchRunner::displayChanged, this, &ConversionArea::mirrorDisplay);
    connect(&runner_, &BatchRunner::listFocusRequested, lstCode_, [this] { lstCode_->setFocus(); });
    connect(&runner_.model(), &ConversionListModel::selectionRequested, this,
            &ConversionArea::followSelection);
    lstCode_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstCode_, &QWidget::customContextMenuRequested, this, &ConversionArea::showRowMenu);
    mirrorDisplay();
}

void ConversionArea::buildSummaryBox() {
    QFrame* summary = frames_[1];
    for (int i = 0; i < 2; ++i) {
        cmbEncode_[i] = new QPushButton(summary);
        cmbEncode_[i]->setObjectName(QStringLiteral("cmbEncode_%1").arg(i));
    }
    connect(cmbEncode_[0], &QPushButton::clicked, &runner_, &BatchRunner::stop);
    connect(cmbEncode_[1], &QPushButton::clicked, &runner_, &BatchRunner::close);
    cmdLog_ = new QPushButton(summary);
    cmdLog_->setObjectName(QStringLiteral("cmdLog"));
    logPanel_ = new LogPanel(runner_, this);
    connect(cmdLog_, &QPushButton::clicked, this, [this] {
        // Wide enough for a command line with its paths, first as wide as the window.
        if (!logPanelSized_) {
            logPanelSized_ = true;
            logPanel_->resize(window()->width() * 9 / 10, window()->height() * 7 / 10);
        }
        logPanel_->show();
        logPanel_->raise();
        logPanel_->activateWindow();
    });
    setLanguage(language_);
    for (int i = 0; i < 8; ++i) {
        imProc_[i] = new SlotIndicator(summary);
        imProc_[i]->setObjectName(QStringLiteral("imProc_%1").arg(i));
    }
}

void ConversionArea::buildProgressBox() {
    QFrame* progress = frames_[2];
    pbEncode_ = new QProgressBar(progress);
    pbEncode_->setObjectName(QStringLiteral("pbEncode"));
    pbEncode_->setTextVisible(false);
    const int lefts[3] = {kLblEncodeTime0Left, 6360, 2790};
    const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    for (int i = 0; i < 3; ++i) {
        lblEncodeTime_[i] = new QLabel(progress);
        lblEncodeTime_[i]->setObjectName(QStringLiteral("lblEncodeTime_%1").arg(i));
        lblEncodeTime_[i]->setAlignment(alignments[i] | Qt::AlignVCenter);
        lblEncodeTime_[i]->move(scale_.px(lefts[i]), scale_.px(kLblEncodeTimeTop));
    }
}

void ConversionArea::setButtonTexts(const QString& stop, const QString& close) {
    cmbEncode_[0]->setText(stop);
    cmbEncode_[1]->setText(close);
}

void ConversionArea::setLanguage(UiLanguage language) {
    language_ = language;
    cmdLog_->setText(UiText(language, TextId::LogButton));
    cmdLog_->setAccessibleName(cmdLog_->text());
    logPanel_->setLanguage(language);
}

QString ConversionArea::commandLinesOf(int row) const {
    const BatchLog& log = runner_.log();
    return row >= 0 && row < log.jobs.size() ? JobCommandLines(log.jobs.at(row)) : QString();
}

void ConversionArea::showRowMenu(const QPoint& position) {
    const QModelIndex index = lstCode_->indexAt(position);
    if (!index.isValid()) return;
    const QString lines = commandLinesOf(index.row());
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuConversionRow"));
    QAction* copy = menu.addAction(UiText(language_, TextId::LogCopyCommandLine));
    copy->setEnabled(!lines.isEmpty());
    if (menu.exec(lstCode_->viewport()->mapToGlobal(position)) == copy)
        QGuiApplication::clipboard()->setText(lines);
}

void ConversionArea::mirrorDisplay() {
    const ProgressDisplayState& d = runner_.display();
    for (int i = 0; i < 3; ++i) lblEncodeTime_[i]->setText(d.lblEncodeTime[i]);
    lblNote_->setText(d.lblNote);
    lblNote_->setVisible(!d.lblNote.isEmpty());
    // The bar runs over a fixed scale so fractional estimates show smoothly.
    constexpr int kScale = 10000;
    const double span = d.pbMaximum - d.pbMinimum;
    pbEncode_->setRange(0, kScale);
    const int value =
        span > 0 ? qBound(0, qRound((d.pbValue - d.pbMinimum) / span * kScale), kScale) : 0;
    if (pbEncode_->value() != value) {
        // QProgressBar repaints at once on a new value, which would paint the window's other
        // changes of this pass separately from those still to come: it waits for the next
        // paint of the window instead.
        pbEncode_->setUpdatesEnabled(false);
        pbEncode_->setValue(value);
        pbEncode_->setUpdatesEnabled(true);
    }
    pbEncode_->setVisible(d.pbVisible);
    lblEncodeTime_[1]->setVisible(d.lblEncodeTime1Visible);
    for (int i = 0; i < 8; ++i) imProc_[i]->setPicture(d.imProc[i]);
    cmbEncode_[0]->setEnabled(d.cmbEncodeEnabled[0]);
    cmbEncode_[1]->setEnabled(d.cmbEncodeEnabled[1]);
    setVisible(d.frEncode0Visible);
    layoutBoxes();
    applySelection();
}

// Several jobs may end within one pass of the runner; the list follows the last of them
// once, when the display is mirrored.
void ConversionArea::followSelection(int row, int scrollTo) { pendingSelection_ = {row, scrollTo}; }

void ConversionArea::applySelection() {
    if (!pendingSelection_) return;
    const auto [row, scrollTo] = *pendingSelection_;
    pendingSelection_.reset();
    QAbstractItemModel* model = lstCode_->model();
    if (row < 0 || row >= model->rowCount()) {
        lstCode_->clearSelection();
        return;
    }
    // The row to keep in view first: a new current row scrolls itself into view, and the row
    // after it would then scroll the list a second time in the same pass.
    if (scrollTo >= 0 && scrollTo < model->rowCount())
        lstCode_->scrollTo(model->index(scrollTo, 0));
    lstCode_->selectionModel()->setCurrentIndex(
        model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ConversionArea::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutBoxes();
}

// A new font brings a new scale: the columns keep their twips.
void ConversionArea::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() != QEvent::FontChange || !lstCode_) return;
    const std::array<int, kLstCodeColumnWidths.size()> twips = columnTwips2to6();
    scale_ = ScaleOf(this);
    for (int c = 1; c < ConversionListModel::ColumnCount; ++c)
        lstCode_->header()->resizeSection(c, scale_.px(twips[c - 1]));
    const int lefts[3] = {kLblEncodeTime0Left, 6360, 2790};
    for (int i = 0; i < 3; ++i)
        lblEncodeTime_[i]->move(scale_.px(lefts[i]), scale_.px(kLblEncodeTimeTop));
    layoutBoxes();
}

std::array<int, kLstCodeColumnWidths.size()> ConversionArea::columnTwips2to6() const {
    std::array<int, kLstCodeColumnWidths.size()> twips = kLstCodeColumnWidths;
    for (int c = 1; c < ConversionListModel::ColumnCount; ++c)
        twips[c - 1] = scale_.keptTw(lstCode_->header()->sectionSize(c), twips[c - 1]);
    return twips;
}

void ConversionArea::layoutBoxes() {
    const TwipScale& scale = scale_;
    QHeaderView* header = lstCode_->header();
    int columns = 0;
    for (int twips : columnTwips2to6()) columns += twips;
    for (QLabel* label : lblEncodeTime_) label->adjustSize();
    const ConversionAreaLayout l = LayoutConversionArea(
        scale.tw(width()), scale.tw(height()), columns, scale.tw(lblEncodeTime_[1]->width()));
    frames_[0]->setGeometry(pixels(scale, l.frEncode1));
    frames_[1]->setGeometry(pixels(scale, l.frEncode2));
    frames_[2]->setGeometry(pixels(scale, l.frEncode3));
    // The note, when there is one, takes a line at the top of the list box.
    QRect list = pixels(scale, l.lstCode);
    if (!runner_.display().lblNote.isEmpty()) {
        const int line = lblNote_->sizeHint().height();
        lblNote_->setGeometry(list.left(), list.top(), list.width(), line);
        list.setTop(list.top() + line + 2);
    }
    lstCode_->setGeometry(list);
    header->resizeSection(0, std::max(0, scale.px(l.lstCodeColumn1)));
    pbEncode_->setGeometry(pixels(scale, l.pbEncode));
    // The time labels sit one text line high on the progress bar's left, centre and right.
    const int labelTop = scale.px(kLblEncodeTimeTop);
    QLabel* centre = lblEncodeTime_[2];
    centre->setGeometry(scale.px(l.lblEncodeTime2Left), labelTop, scale.px(l.lblEncodeTime2Width),
                        centre->height());
    lblEncodeTime_[1]->move(scale.px(l.lblEncodeTime1Left), labelTop);
    for (int i = 0; i < 2; ++i) cmbEncode_[i]->setGeometry(pixels(scale, kCmbEncodeRect[i]));
    cmdLog_->setGeometry(pixels(scale, kCmdLogRect));
    for (int i = 0; i < 8; ++i) imProc_[i]->setGeometry(pixels(scale, ImProcRect(i)));
}

}  // namespace kw
