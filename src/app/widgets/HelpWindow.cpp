#include "HelpWindow.h"

#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/MainWindowLogic.h"
#include "app/WindowLayout.h"

namespace kw {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmHelp"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("txtHelp"));
    // Links leaving the page (a web address) go to the system; links within it stay here.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
}

QString HelpWindow::SectionOf(UiLanguage language) { return UiText(language, TextId::HelpSection); }

void HelpWindow::showPage(const QString& helpFile, UiLanguage language) {
    setWindowTitle(UiText(language, TextId::HelpWindowTitle));
    QUrl page = QUrl::fromLocalFile(helpFile);
    page.setFragment(SectionOf(language));
    // Loading again from the start brings the section to the top also when the window was
    // already open at another place.
    browser_->setSource(QUrl());
    browser_->setSource(page);
    if (!placed_) {
        // On the main window's screen, which is not always the primary one.
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
        if (screen) setGeometry(HelpWindowPlace(screen->availableGeometry()));
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
    browser_->scrollToAnchor(SectionOf(language));
}

void BindHelp(QWidget& mainWindow, MainWindowLogic& logic) {
    auto* key = new QShortcut(QKeySequence::HelpContents, &mainWindow);
    QObject::connect(key, &QShortcut::activated, &mainWindow,
                     [&logic] { logic.tbMain_ButtonClick(ToolbarState::kHelp); });
    auto* help = new HelpWindow(&mainWindow);
    // A viewer that fails slowly can answer after the window was closed: a help page shown
    // then would cancel Qt's quit after the last window and keep the program running.
    QObject::connect(&logic, &MainWindowLogic::helpViewerMissing, help,
                     [help, &logic, &mainWindow] {
                         if (mainWindow.isVisible())
                             help->showPage(logic.paths().HelpFile, logic.language());
                     });
}

}  // namespace kw
