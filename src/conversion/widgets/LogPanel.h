#pragma once

#include <QDialog>

#include "conversion/BatchRunner.h"
#include "texts/UiTexts.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kw {

// The batch's log in a window of its own beside the main window: the text follows the runner
// while the panel is shown; Copy puts it on the clipboard, Save… writes it as UTF-8.
class LogPanel : public QDialog {
    Q_OBJECT
public:
    explicit LogPanel(BatchRunner& runner, QWidget* parent = nullptr);

    void setLanguage(UiLanguage language);
    QString text() const;
    QPushButton* copyButton() const { return copy_; }
    QPushButton* saveButton() const { return save_; }
    // Writes the log to `path`; false, with the reason on the panel, when it cannot.
    bool saveTo(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void askWhereToSave();

    BatchRunner& runner_;
    UiLanguage language_ = UiLanguage::English;
    QPlainTextEdit* view_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace kw
