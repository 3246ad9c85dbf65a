#include "FillProgressBar.h"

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
    setMaximum(std::max(1, progress.maximum));
    setValue(progress.value);
    if (progress.visible == isHidden()) {
        setVisible(progress.visible);
        if (progress.visible) raise();
    }
    if (progress.visible) repaint();
}

}  // namespace kw
