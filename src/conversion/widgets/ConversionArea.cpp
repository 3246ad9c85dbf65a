#include "ConversionArea.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <numeric>

#include "conversion/ConversionLayout.h"
#include "platform/Twips.h"

namespace kw {

namespace {

QRect pixels(const TwipsRect& r) {
    return {TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
            TwipsToPixels(r.height)};
}

// Turns the model's red and bold flags into the brush and font a view draws with.
class StyledRowsProxy : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::ForegroundRole) {
            if (QIdentityProxyModel::data(index, ConversionListModel::RedRole).toBool())
                return QColor(Qt::red);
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

SlotIndicator::SlotIndicator(QWidget* parent) : QWidget(parent) { setFixedSize(9, 9); }

void SlotIndicator::setPicture(SlotPicture picture) {
    if (picture_ == picture) return;
    picture_ = picture;
    update();
}

void SlotIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ballColour(picture_);
    QRadialGradient shine(QPointF(3.0, 3.0), 6.0);
    shine.setColorAt(0, colour.lighter(170));
    shine.setColorAt(1, colour);
    painter.setPen(colour.darker(150));
    painter.setBrush(shine);
    painter.drawEllipse(QRectF(0.5, 0.5, 8.0, 8.0));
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
    lstCode_->header()->setStretchLastSection(false);
    lstCode_->header()->setSectionsMovable(false);
    for (int c = 0; c < 5; ++c)
        lstCode_->header()->resizeSection(c + 1, TwipsToPixels(kLstCodeColumnWidths[c]));

    lblNote_ = new QLabel(frames_[0]);
    lblNote_->setObjectName(QStringLiteral("lblNote"));
    lblNote_->hide();
    buildSummaryBox();
    buildProgressBox();

    connect(&runner_, &BatchRunner::displayChanged, this, &ConversionArea::mirrorDisplay);
    connect(&runner_, &BatchRunner::listFocusRequested, lstCode_, [this] { lstCode_->setFocus(); });
    connect(&runner_.model(), &ConversionListModel::selectionRequested, this,
            &ConversionArea::followSelection);
    mirrorDisplay();
}

void ConversionArea::buildSummaryBox() {
    QFrame* summary = frames_[1];
    for (int i = 0; i < 2; ++i) {
        cmbEncode_[i] = new QPushButton(summary);
        cmbEncode_[i]->setObjectName(QStringLiteral("cmbEncode_%1").arg(i));
        cmbEncode_[i]->setGeometry(pixels(kCmbEncodeRect[i]));
    }
    connect(cmbEncode_[0], &QPushButton::clicked, &runner_, &BatchRunner::Stop);
    connect(cmbEncode_[1], &QPushButton::clicked, &runner_, &BatchRunner::Close);
    for (int i = 0; i < 8; ++i) {
        imProc_[i] = new SlotIndicator(summary);
        imProc_[i]->setObjectName(QStringLiteral("imProc_%1").arg(i));
        imProc_[i]->move(pixels(ImProcRect(i)).topLeft());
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
        lblEncodeTime_[i]->move(TwipsToPixels(lefts[i]), TwipsToPixels(kLblEncodeTimeTop));
    }
}

void ConversionArea::setButtonTexts(const QString& stop, const QString& close) {
    cmbEncode_[0]->setText(stop);
    cmbEncode_[1]->setText(close);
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
    pbEncode_->setValue(
        span > 0 ? qBound(0, qRound((d.pbValue - d.pbMinimum) / span * kScale), kScale) : 0);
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
void ConversionArea::followSelection(int row, int scrollTo) {
    pendingSelection_ = {row, scrollTo};
}

void ConversionArea::applySelection() {
    if (!pendingSelection_) return;
    const auto [row, scrollTo] = *pendingSelection_;
    pendingSelection_.reset();
    QAbstractItemModel* model = lstCode_->model();
    if (row < 0 || row >= model->rowCount()) {
        lstCode_->clearSelection();
        return;
    }
    lstCode_->selectionModel()->setCurrentIndex(
        model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (scrollTo >= 0 && scrollTo < model->rowCount())
        lstCode_->scrollTo(model->index(scrollTo, 0));
}

void ConversionArea::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layoutBoxes();
}

void ConversionArea::layoutBoxes() {
    QHeaderView* header = lstCode_->header();
    int columns = 0;
    for (int c = 1; c < ConversionListModel::ColumnCount; ++c)
        columns += PixelsToTwips(header->sectionSize(c));
    for (QLabel* label : lblEncodeTime_) label->adjustSize();
    const ConversionAreaLayout l =
        LayoutConversionArea(PixelsToTwips(width()), PixelsToTwips(height()), columns,
                             PixelsToTwips(lblEncodeTime_[1]->width()));
    frames_[0]->setGeometry(pixels(l.frEncode1));
    frames_[1]->setGeometry(pixels(l.frEncode2));
    frames_[2]->setGeometry(pixels(l.frEncode3));
    // The note, when there is one, takes a line at the top of the list box.
    QRect list = pixels(l.lstCode);
    if (!runner_.display().lblNote.isEmpty()) {
        const int line = lblNote_->sizeHint().height();
        lblNote_->setGeometry(list.left(), list.top(), list.width(), line);
        list.setTop(list.top() + line + 2);
    }
    lstCode_->setGeometry(list);
    header->resizeSection(0, std::max(0, TwipsToPixels(l.lstCodeColumn1)));
    pbEncode_->setGeometry(pixels(l.pbEncode));
    QLabel* centre = lblEncodeTime_[2];
    centre->setGeometry(TwipsToPixels(l.lblEncodeTime2Left), centre->y(),
                        TwipsToPixels(l.lblEncodeTime2Width), centre->height());
    lblEncodeTime_[1]->move(TwipsToPixels(l.lblEncodeTime1Left), lblEncodeTime_[1]->y());
}

}  // namespace kw
