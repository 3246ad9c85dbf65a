#include "HelpWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "app/MainWindowLogic.h"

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
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    resize(qMin(900, screen.width() * 3 / 4), qMin(760, screen.height() * 3 / 4));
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
    QObject::connect(&logic, &MainWindowLogic::helpViewerMissing, help,
                     [help, &logic] { help->showPage(logic.paths().HelpFile, logic.language()); });
}

}  // namespace kw
