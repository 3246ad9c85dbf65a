#pragma once

#include <QProgressBar>

namespace kw {

class FileList;

// pbMain: the list-fill progress bar. The window places it over the information labels.
// A fill never returns to the event loop, so the bar paints itself at once (repaint) each
// time the list reports progress; the list limits how often that is.
class FillProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit FillProgressBar(FileList& list, QWidget* parent = nullptr);

private:
    void showProgress();

    FileList& list_;
};

}  // namespace kw
