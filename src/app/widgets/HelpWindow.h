#pragma once

#include <QWidget>

#include "texts/UiTexts.h"

class QTextBrowser;

namespace kw {

class MainWindowLogic;

// The help page shown by the program itself, for systems without a viewer for it: the
// page of the help folder with its pictures and links, opened at the section of the
// interface language.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    void showPage(const QString& helpFile, UiLanguage language);
    QTextBrowser* browser() const { return browser_; }

    // The page's anchor of each language's section.
    static QString SectionOf(UiLanguage language);

private:
    QTextBrowser* browser_ = nullptr;
    bool placed_ = false;  // placed on its screen when first shown; the user's place after
};

// Gives a main window the Help key (F1, the same as the Help button) and the help window
// for when the system has no viewer.
void BindHelp(QWidget& mainWindow, MainWindowLogic& logic);

}  // namespace kw
