#include "MainWindow.h"

#include <QCloseEvent>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>

#include "app/MainWindowLogic.h"
#include "platform/Twips.h"

namespace kw {

MainWindow::MainWindow(MainWindowLogic& logic, QWidget* parent) : QMainWindow(parent), logic_(logic) {
    setObjectName(QStringLiteral("frmMain"));
    buildToolbar();
    buildStatusBar();
    resize(TwipsToPixels(13485), TwipsToPixels(10485));
    connect(&logic_.toolbar(), &ToolbarState::changed, this, &MainWindow::mirrorToolbar);
    connect(&logic_.statusBar(), &StatusBarState::changed, this, &MainWindow::mirrorStatusBar);
    connect(&logic_, &MainWindowLogic::titleChanged, this, [this] { setWindowTitle(logic_.title()); });
    mirrorToolbar();
    mirrorStatusBar();
    setWindowTitle(logic_.title());
}

void MainWindow::buildToolbar() {
    auto* bar = addToolBar(QStringLiteral("tbMain"));
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (int index = 1; index <= ToolbarState::kButtonCount; ++index) {
        const ToolbarButton& spec = logic_.toolbar().button(index);
        if (spec.kind == ButtonKind::Gap) {
            auto* gap = new QWidget(bar);
            gap->setFixedWidth(TwipsToPixels(300));
            bar->addWidget(gap);
            continue;
        }
        auto* button = new QToolButton(bar);
        button->setObjectName(QStringLiteral("tbMain_%1").arg(index));
        button->setCheckable(spec.kind == ButtonKind::Check || spec.kind == ButtonKind::Group);
        if (spec.kind == ButtonKind::DropDown) {
            auto* menu = new QMenu(button);
            for (const QString& entry : spec.menu) {
                menu->addAction(entry, this, [this, index, entry] { logic_.tbMain_ButtonMenuClick(index, entry); });
            }
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        connect(button, &QToolButton::clicked, this, [this, index, button](bool checked) {
            if (logic_.toolbar().button(index).kind == ButtonKind::Check) {
                logic_.toolbar().setPressed(index, checked);
            }
            logic_.tbMain_ButtonClick(index);
            mirrorToolbar();
            Q_UNUSED(button);
        });
        bar->addWidget(button);
        buttons_.at(index - 1) = button;
    }
}

void MainWindow::buildStatusBar() {
    auto* bar = statusBar();
    bar->setObjectName(QStringLiteral("stbMain"));
    bar->setSizeGripEnabled(true);
    for (int index = 1; index <= StatusBarState::kPanelCount; ++index) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("stbMain_%1").arg(index));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->installEventFilter(this);
        bar->addWidget(panel, index == 2 ? 1 : 0);
        panels_.at(index - 1) = panel;
    }
}

void MainWindow::mirrorToolbar() {
    for (int index = 1; index <= ToolbarState::kButtonCount; ++index) {
        QToolButton* button = buttons_.at(index - 1);
        if (!button) continue;
        const ToolbarButton& spec = logic_.toolbar().button(index);
        button->setText(spec.caption);
        button->setEnabled(spec.enabled);
        const QSignalBlocker blocker(button);
        button->setChecked(spec.pressed);
    }
}

void MainWindow::mirrorStatusBar() {
    for (int index = 1; index <= StatusBarState::kPanelCount; ++index) {
        panels_.at(index - 1)->setText(logic_.statusBar().panel(index));
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int index = 1; index <= StatusBarState::kPanelCount; ++index) {
            if (watched == panels_.at(index - 1)) logic_.stbMain_PanelClick(index);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (logic_.Form_QueryClose()) event->accept();
    else event->ignore();
}

}  // namespace kw
