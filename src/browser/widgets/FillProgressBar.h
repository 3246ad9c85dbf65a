#pragma once

#include <QProgressBar>

namespace kw {

class FileList;

// pbMain: the list-fill progress bar. The window places it over the information labels.
// A fill never returns to the event loop, so the bar paints itself at once (repaint) each
// time the list reports progress; the list limits how often that is.
//
// The bar's value, which the accessibility bridge sends to a screen reader at each change,
// moves in tenths of the fill only; the painted bar follows every step.
class FillProgressBar : public QProgressBar {
    Q_OBJECT

public:
    static constexpr int kToldSteps = 10;

    explicit FillProgressBar(FileList& list, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showProgress();

    FileList& list_;
    int paintedValue_ = 0;
};

}  // namespace kw
