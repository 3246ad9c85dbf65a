/*
 * Paints the fill's progress at every report but changes the bar's value in coarse steps. Each
 * report from the list runs through showProgress, which keeps the exact value in paintedValue_ for
 * paintEvent to draw.
 */
#include "FillProgressBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

#include "browser/FileList.h"

namespace kw {

FillProgressBar::FillProgressBar(FileList& list, QWidget* parent)
    : QProgressBar(parent), list_(list) {
    setObjectName(QStringLiteral("pbMain"));
    setTextVisible(false);
    setMinimum(0);
    hide();
    connect(&list_, &FileList::progressChanged, this, &FillProgressBar::showProgress);
}

void FillProgressBar::showProgress() {
    const FillProgress& progress = list_.progress();
    // An empty range would turn the bar into Qt's busy indicator.
    const int maximum = std::max(1, progress.maximum);
    setMaximum(maximum);
    paintedValue_ = std::clamp(progress.value, 0, maximum);
    // Rounds down to a whole step: 57 of 200 gives step 2, told as 40. The product is 64-bit so
    // that large fills do not overflow.
    const qint64 tenth = static_cast<qint64>(paintedValue_) * kToldSteps / maximum;
    const int told = static_cast<int>(tenth * maximum / kToldSteps);
    if (told != value()) setValue(told);
    // Equal flags mean that the bar's state differs from the wanted one.
    if (progress.visible == isHidden()) {
        setVisible(progress.visible);
        if (progress.visible) raise();
    }
    if (progress.visible) repaint();
}

void FillProgressBar::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.progress = paintedValue_;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}

}  // namespace kw
