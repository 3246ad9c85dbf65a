/*
 * Creates one child label for each SelectionStats entry and lays the labels out by hand on a twip
 * grid. The constructor builds them, connects the changed signal and mirrors once; after that each
 * signal or font change runs mirror() again, which rewrites texts and geometry together. The
 * labels belong to the frame as their Qt parent, so labels_ holds plain pointers.
 */
#include "InfoFrame.h"

#include <QEvent>
#include <QLabel>

#include "platform/widgets/FontTwipScale.h"

namespace kw {

namespace {

// Label columns in twips: captions 0-2, values 3-5, captions 6-8, values 9-11; the rows of
// further forecasts continue the last two columns downwards.
constexpr int kColumnLefts[4] = {120, 1920, 2820, 4980};
// Row r starts at 180 + 240 * r twips, so row 2 is at 660.
constexpr int kFirstRowTop = 180, kRowStep = 240;

}  // namespace

InfoFrame::InfoFrame(SelectionStats& stats, QWidget* parent) : QGroupBox(parent), stats_(stats) {
    setObjectName(QStringLiteral("frInfo"));
    labels_.resize(SelectionStats::labelCount());
    for (int i = 0; i < SelectionStats::labelCount(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        const Qt::Alignment side = SelectionStats::isValueLabel(i) ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment(side | Qt::AlignVCenter);
        labels_[i] = label;
    }
    connect(&stats_, &SelectionStats::changed, this, &InfoFrame::mirror);
    mirror();
}

void InfoFrame::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange) mirror();
}

// Every label is as wide as its text.
void InfoFrame::mirror() {
    const TwipScale scale = ScaleOf(this);
    for (int i = 0; i < SelectionStats::labelCount(); ++i) {
        QLabel* label = labels_[i];
        label->setText(stats_.lblInfo(i));
        const int top = kFirstRowTop + kRowStep * SelectionStats::rowOf(i);
        // sizeHint() depends on the text, so it is read after setText().
        const QSize text = label->sizeHint();
        label->setGeometry(scale.px(kColumnLefts[SelectionStats::columnOf(i)]), scale.px(top),
                           text.width(), text.height());
    }
}

}  // namespace kw
