#include "InfoFrame.h"

#include <QLabel>

#include "platform/Twips.h"

namespace kw {

namespace {

// Label columns in twips: captions 0-2, values 3-5, captions 6-8, values 9-11.
constexpr int kColumnLefts[4] = {120, 1920, 2820, 4980};
constexpr int kRowTops[3] = {180, 420, 660};
// Value labels are right-aligned in a fixed box that ends short of the next column, so
// their numbers line up; a longer text widens the box to the right rather than clip.
constexpr int kValueWidths[4] = {0, 840, 0, 1200};

}  // namespace

InfoFrame::InfoFrame(SelectionStats& stats, QWidget* parent) : QGroupBox(parent), stats_(stats) {
    setObjectName(QStringLiteral("frInfo"));
    for (int i = 0; i < SelectionStats::kLabelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblInfo_%1").arg(i));
        const Qt::Alignment side = SelectionStats::IsValueLabel(i) ? Qt::AlignRight : Qt::AlignLeft;
        label->setAlignment(side | Qt::AlignVCenter);
        labels_[i] = label;
    }
    connect(&stats_, &SelectionStats::changed, this, &InfoFrame::mirror);
    mirror();
}

void InfoFrame::mirror() {
    for (int i = 0; i < SelectionStats::kLabelCount; ++i) {
        QLabel* label = labels_[i];
        label->setText(stats_.lblInfo(i));
        const int column = i / 3;
        const QSize text = label->sizeHint();
        const int width = std::max(TwipsToPixels(kValueWidths[column]), text.width());
        label->setGeometry(TwipsToPixels(kColumnLefts[column]), TwipsToPixels(kRowTops[i % 3]),
                           width, text.height());
    }
}

}  // namespace kw
