/*
 * Shows the runner's batch log in a read-only, non-modal dialog and lets the user copy or save it.
 * The view, the clipboard and the saved file each get their text from a fresh call of text(),
 * which formats the runner's log in the current language. Log changes redraw the view only while
 * the dialog is visible; showing it loads the whole text again.
 */
#include "LogPanel.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/NativeName.h"

namespace kw {

LogPanel::LogPanel(BatchRunner& runner, QWidget* parent) : QDialog(parent), runner_(runner) {
    setObjectName(QStringLiteral("frmLog"));
    setModal(false);
    view_ = new QPlainTextEdit(this);
    view_->setObjectName(QStringLiteral("txtLog"));
    view_->setReadOnly(true);
    view_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Command lines line up and read as they will be pasted.
    view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblLogNote"));
    note_->setWordWrap(true);
    note_->hide();
    copy_ = new QPushButton(this);
    copy_->setObjectName(QStringLiteral("cmdLogCopy"));
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("cmdLogSave"));
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("cmdLogClose"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addWidget(save_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addWidget(note_);
    layout->addLayout(buttons);
    connect(copy_, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(text()); });
    connect(save_, &QPushButton::clicked, this, &LogPanel::askWhereToSave);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);
    // A hidden panel can skip these signals without losing lines, because showEvent rebuilds the
    // full text.
    connect(&runner_, &BatchRunner::logChanged, this, [this] {
        if (isVisible()) refresh();
    });
    resize(820, 520);
    // Comes last because setLanguage writes to the view and the three buttons, which must exist by
    // then.
    setLanguage(language_);
}

void LogPanel::setLanguage(UiLanguage language) {
    language_ = language;
    setWindowTitle(UiText(language, TextId::LogTitle));
    view_->setAccessibleName(UiText(language, TextId::LogTitle));
    const std::pair<QPushButton*, TextId> captions[] = {
        {copy_, TextId::LogCopy}, {save_, TextId::LogSave}, {close_, TextId::LogClose}};
    for (const auto& [button, id] : captions) {
        button->setText(UiText(language, id));
        button->setAccessibleName(button->text());
    }
    // The log's own wording depends on the language too, so a visible view is rebuilt along with
    // the captions.
    if (isVisible()) refresh();
}

QString LogPanel::text() const { return BatchLogText(runner_.log(), TextEntries::of(language_)); }

// Opened, the log starts at its top: the batch's start and the first job.
void LogPanel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    view_->setPlainText(text());
    view_->verticalScrollBar()->setValue(0);
}

// A reader scrolled up to an earlier job stays there; one at the end follows the new lines.
void LogPanel::refresh() {
    QScrollBar* bar = view_->verticalScrollBar();
    // Read before setPlainText, which resets the scroll position. At 100 of 100 with the maximum
    // growing to 130, the bar goes to 130; at 40 it returns to 40. A log that fits entirely has
    // value and maximum 0 and counts as at the end.
    const bool atEnd = bar->value() == bar->maximum();
    const int kept = bar->value();
    view_->setPlainText(text());
    bar->setValue(atEnd ? bar->maximum() : kept);
}

bool LogPanel::saveTo(const QString& path) {
    const bool saved = SaveBatchLog(path, text());
    note_->setText(saved ? QString()
                         : UiText(language_, TextId::LogNotSaved).arg(DisplayName(path)));
    // A successful save also hides the message of an earlier failure.
    note_->setVisible(!saved);
    return saved;
}

void LogPanel::askWhereToSave() {
    const QString path = QFileDialog::getSaveFileName(
        this, save_->text(), QDir::home().filePath(QStringLiteral("kestrelwave-log.txt")));
    // The path is empty when the user cancels the file dialog.
    if (!path.isEmpty()) saveTo(path);
}

}  // namespace kw
