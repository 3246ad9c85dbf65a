#include "MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <utility>

#include "app/Location.h"
#include "app/MainWindowLogic.h"
#include "app/WindowLayout.h"
#include "app/widgets/HelpWindow.h"
#include "app/widgets/LoudnessControls.h"
#include "app/widgets/OutputTab.h"
#include "browser/widgets/DriveListView.h"
#include "browser/widgets/FileListView.h"
#include "browser/widgets/FillProgressBar.h"
#include "browser/widgets/FolderTreeView.h"
#include "browser/widgets/InfoFrame.h"
#include "codecsettings/widgets/OptionsFrame.h"
#include "conversion/widgets/ConversionArea.h"
#include "icons/PaletteIcon.h"
#include "platform/NativeName.h"
#include "platform/Twips.h"
#include "platform/widgets/FontTwipScale.h"
#include "preview/widgets/PlayerFrame.h"
#include "texts/FailureCode.h"
#include "texts/PlayerTexts.h"

namespace kw {

namespace {
// The picture of a toolbar button: an arrow into the target's page for the coding buttons
// (button 1 follows its chosen format), the format's page for the filters.
QString pictureOfButton(int index, const ToolbarButton& button) {
    switch (index) {
        case 1:
        case 2:
            return button.target ? InfoOf(*button.target).encoderPicture : QString();
        case 3:
            return QStringLiteral("encode-wav");
        case 5:
            return QStringLiteral("all-files");
        case 7:
            return QStringLiteral("filter-wav");
        case 8:
            return QStringLiteral("filter-mp3");
        case 9:
            return QStringLiteral("filter-ogg");
        case 10:
            return QStringLiteral("filter-mpc");
        case 11:
            return QStringLiteral("filter-lossless");
        case 13:
            return QStringLiteral("help");
        default:
            return {};
    }
}

// QStatusBar repaints itself and all its panels at every layout request, and a panel's new
// text asks for one even when nothing moves: the free-space panel, new at every tick of a
// batch, would repaint the whole bar. A request that moved no panel and left the bar's height
// as it was repaints only the panel whose text changed.
class PanelStatusBar : public QStatusBar {
public:
    using QStatusBar::QStatusBar;

    void addPanel(QWidget* panel, int stretch) {
        addWidget(panel, stretch);
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) moved_ = true;
        return QStatusBar::eventFilter(watched, event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QStatusBar::resizeEvent(event);
        moved_ = false;  // a resized bar is painted whole anyway
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            // The bar's height follows the panels' least heights.
            QList<int> heights{fontMetrics().height()};
            for (const QWidget* panel : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                heights.append(panel->minimumSizeHint().height());
            // The bar's layout has placed the panels before the bar hears of the request.
            const bool nothingMoved = !moved_ && heights == heights_;
            moved_ = false;
            heights_ = std::move(heights);
            if (nothingMoved) return QWidget::event(event);
        }
        return QStatusBar::event(event);
    }

private:
    bool moved_ = true;
    QList<int> heights_;
};

}  // namespace

MainWindow::MainWindow(MainWindowLogic& logic, QWidget* parent)
    : QMainWindow(parent), logic_(logic) {
    setObjectName(QStringLiteral("frmMain"));
    buildClientArea();
    buildToolbar();
    buildStatusBar();
    setMinimumSize(minimumOuterSize());
    const TwipScale scale = ScaleOf(this);
    // The designed size, no larger than the screen; the frame is taken off once it is known.
    QSize initial(scale.px(kInitialClientWidth), scale.px(kInitialClientHeight));
    if (const QScreen* room = screen())
        initial = initial.boundedTo(room->availableGeometry().size());
    resize(initial);
    connect(&logic_.toolbar(), &ToolbarState::changed, this, &MainWindow::mirrorToolbar);
    connect(&logic_.statusBar(), &StatusBarState::changed, this, &MainWindow::mirrorStatusBar);
    connect(&logic_.runner(), &BatchRunner::displayChanged, this,
            &MainWindow::mirrorCoveredControls);
    connect(&logic_, &MainWindowLogic::noteChanged, this, &MainWindow::mirrorNote);
    connect(&logic_, &MainWindowLogic::titleChanged, this,
            [this] { setWindowTitle(logic_.title()); });
    connect(&logic_, &MainWindowLogic::frontRequested, this, [this] {
        if (isMinimized()) showNormal();
        raise();
        activateWindow();
    });
    mirrorToolbar();
    mirrorStatusBar();
    setWindowTitle(logic_.title());
    bindWindowFrame();
    buildBrowserKeys();
    setAcceptDrops(true);
    BindHelp(*this, logic_);
}

// Ctrl+L and a click on the drive box's text open the location field; F5 reads the tree and
// the list again; Ctrl+H shows or hides hidden folders, as file managers do.
void MainWindow::buildBrowserKeys() {
    txtLocation_ = new QLineEdit(client_);
    txtLocation_->setObjectName(QStringLiteral("txtLocation"));
    txtLocation_->hide();
    locationFolders_ = new QFileSystemModel(txtLocation_);
    locationFolders_->setRootPath(QString());
    auto* completer = new QCompleter(locationFolders_, txtLocation_);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    txtLocation_->setCompleter(completer);
    followHiddenFolders();
    txtLocation_->installEventFilter(this);
    connect(txtLocation_, &QLineEdit::returnPressed, this, &MainWindow::openTypedLocation);
    connect(txtLocation_, &QLineEdit::textEdited, this, [this](const QString& text) {
        txtLocation_->setStyleSheet(QString());
        txtLocation_->setToolTip(QString());
        // "~" and a separator at the start become the home folder, whose folders then
        // complete as a typed path's do; the model reads the folders on the way at once.
        const QString home = logic_.platform().homeFolder();
        if (home.isEmpty() || !StartsAtHome(logic_.platform().pathStyle(), text)) return;
        locationFolders_->index(home);
        txtLocation_->setText(home + QDir::toNativeSeparators(text.mid(1)));
    });
    connect(static_cast<DriveListView*>(drvMain_), &DriveListView::textClicked, this,
            &MainWindow::showLocation);
    const auto addKey = [this](const char* name, const QKeySequence& key, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    addKey("actLocation", QKeySequence(Qt::CTRL | Qt::Key_L), [this] { showLocation(); });
    addKey("actRefresh", QKeySequence(Qt::Key_F5), [this] { logic_.refreshBrowser(); });
    addKey("actHiddenFolders", QKeySequence(Qt::CTRL | Qt::Key_H), [this] {
        logic_.toggleHiddenFolders();
        followHiddenFolders();
    });
    connect(&logic_, &MainWindowLogic::textsChanged, this, [this] {
        txtLocation_->setAccessibleName(UiText(logic_.language(), TextId::LocationName));
    });
    txtLocation_->setAccessibleName(UiText(logic_.language(), TextId::LocationName));
}

void MainWindow::followHiddenFolders() {
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives;
    if (logic_.folderTree().showHidden()) filters |= QDir::Hidden | QDir::System;
    locationFolders_->setFilter(filters);
}

void MainWindow::showLocation() {
    if (logic_.conversionAreaVisible()) return;
    txtLocation_->setGeometry(drvMain_->geometry());
    txtLocation_->setStyleSheet(QString());
    txtLocation_->setToolTip(QString());
    txtLocation_->setText(DisplayName(logic_.fileList().ListedFolder()));
    txtLocation_->show();
    txtLocation_->raise();
    txtLocation_->setFocus(Qt::ShortcutFocusReason);
    txtLocation_->selectAll();
}

void MainWindow::hideLocation() {
    if (!txtLocation_->isVisible()) return;
    txtLocation_->hide();
    drvMain_->setFocus();
}

// A path that opens nothing stays in the field, in red, with the reason as its tip and on
// the note line over the list.
void MainWindow::openTypedLocation() {
    const QString reason = logic_.openLocation(txtLocation_->text());
    if (reason.isEmpty()) {
        hideLocation();
        tvMain_->setFocus();
        return;
    }
    txtLocation_->setStyleSheet(QStringLiteral("QLineEdit { color: #c00000; }"));
    txtLocation_->setToolTip(reason);
    txtLocation_->setAccessibleDescription(reason);
    logic_.showNote(reason);
}

// A drop from a file manager: text/uri-list, also with names that are not UTF-8.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!logic_.conversionAreaVisible() && event->mimeData()->hasFormat("text/uri-list"))
        event->acceptProposedAction();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!logic_.conversionAreaVisible() && event->mimeData()->hasFormat("text/uri-list"))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (logic_.conversionAreaVisible() || !event->mimeData()->hasFormat("text/uri-list")) return;
    const QStringList paths =
        PathsOfUriList(event->mimeData()->data("text/uri-list"), logic_.platform().pathStyle());
    if (paths.isEmpty()) return;
    event->acceptProposedAction();
    logic_.openDropped(paths);
}

// The settings keep the outer frame in pixels. The window system draws the frame only after
// the window is shown, so the stored size first goes to the client area and the frame's
// extent is taken off once it is known (finishFramePlacement).
void MainWindow::bindWindowFrame() {
    MainWindowLogic::WindowFrameAccess access;
    access.place = [this](const WindowPlacement& pixels) { placeFrame(pixels); };
    access.twips = [this] {
        const QRect outer = frameGeometry();
        return WindowPlacement{PixelsToTwips(outer.left()), PixelsToTwips(outer.top()),
                               PixelsToTwips(outer.width()), PixelsToTwips(outer.height())};
    };
    access.isNormal = [this] { return !isMinimized() && !isMaximized() && !isFullScreen(); };
    logic_.setWindowFrameAccess(std::move(access));
    frameWatch_ = new QTimer(this);
    frameWatch_->setInterval(kFrameWatchMs);
    connect(frameWatch_, &QTimer::timeout, this, &MainWindow::finishFramePlacement);
}

// A frame no screen can hold (a field of 0, as a maximised exit leaves them, a size larger
// than the screen, a place off every screen) keeps the designed size, centred on the screen
// the frame names or else the primary one.
void MainWindow::placeFrame(const WindowPlacement& pixels) {
    const QRect frame(pixels.left, pixels.top, pixels.width, pixels.height);
    QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    const bool onScreen = screen != nullptr;
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    if (!onScreen || frame.width() <= 0 || frame.height() <= 0 || frame.width() > room.width() ||
        frame.height() > room.height()) {
        resize(size().boundedTo(room.size()));
        move(room.center() - QPoint(width() / 2, height() / 2));
        return;
    }
    pendingFrame_ = frame;
    move(frame.topLeft());
    resize(frame.size());
}

// Qt's minimum is of the client area; the window's minimum is of its outer frame.
void MainWindow::fitMinimumToFrame() {
    const QSize minimum = minimumOuterSize() - frameExtent();
    if (minimumSize() != minimum) setMinimumSize(minimum);
}

QSize MainWindow::frameExtent() const { return frameGeometry().size() - size(); }

// Runs after the window is shown until the window system has framed it (or, with no window
// manager, gives up: there is no frame to take off).
void MainWindow::finishFramePlacement() {
    const QSize extent = frameExtent();
    if (extent.isNull() && ++frameWatchTicks_ < kFrameWatchTicks) return;
    frameWatch_->stop();
    fitMinimumToFrame();
    const bool first = !placed_;
    placed_ = true;
    if (!pendingFrame_) {
        // Without a frame the size capped before the window was shown already fits.
        if (first && !extent.isNull()) fitIntoScreen();
        return;
    }
    const QRect frame = *pendingFrame_;
    pendingFrame_.reset();
    if (isMaximized() || isMinimized() || isFullScreen()) return;
    resize(frame.size() - extent);
    if (frameGeometry().topLeft() != frame.topLeft()) move(frame.topLeft());
}

// The first frame, of the designed size or of a stored one no screen could hold, comes into
// the free area of its screen (the minimum still applies).
void MainWindow::fitIntoScreen() {
    const QScreen* room = screen();
    if (!room || isMaximized() || isMinimized() || isFullScreen()) return;
    const QRect frame = frameGeometry();
    const QRect fitted = FitFrameIntoRoom(frame, room->availableGeometry(), minimumOuterSize());
    if (fitted.size() != frame.size()) resize(fitted.size() - frameExtent());
    if (fitted.topLeft() != frame.topLeft()) move(fitted.topLeft());
}

QSize MainWindow::minimumOuterSize() const {
    const TwipScale scale = ScaleOf(this);
    return {scale.px(kMinimumOuterWidth), scale.px(kMinimumOuterHeight)};
}

void MainWindow::buildClientArea() {
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    const auto place = [this](auto* widget, const char* name) {
        widget->setParent(client_);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    drvMain_ = place(new DriveListView(logic_.folderTree().drvMain()), "drvMain");
    tvMain_ = place(new FolderTreeView(logic_.folderTree()), "tvMain");
    auto* options = new OptionsFrame(logic_.options());
    connect(options, &OptionsFrame::cmdDefaultClicked, this, [this] { logic_.cmdDefault_Click(); });
    auto* outputTab = new OutputTab(logic_.output());
    // The loudness controls are rows of the Output tab.
    (new LoudnessControls(logic_))->moveRowsTo(*outputTab);
    options->setOutputPage(outputTab);
    frOptions_ = place(options, "frOptions");
    playerFrame_ = new PlayerFrame(logic_.preview());
    connect(&logic_, &MainWindowLogic::textsChanged, playerFrame_,
            [this] { playerFrame_->setButtonTexts(PlayerButtonNames(logic_.language())); });
    frPlayer_ = place(playerFrame_, "frPlayer");
    fileListView_ = new FileListView(logic_.fileList(), client_);
    lstMain_ = place(fileListView_, "lstMain");
    connect(fileListView_, &FileListView::measureLoudnessRequested, this,
            [this] { logic_.measureLoudness(); });
    frInfo_ = place(new InfoFrame(logic_.selectionStats()), "frInfo");
    lblListNote_ = place(new QLabel, "lblListNote");
    lblListNote_->hide();
    pbMain_ = new FillProgressBar(logic_.fileList(), frInfo_);
    auto* area = new ConversionArea(logic_.runner());
    connect(&logic_, &MainWindowLogic::textsChanged, area, [this, area] {
        area->setButtonTexts(logic_.stopCaption(), logic_.closeCaption());
        area->setLanguage(logic_.language());
    });
    frEncode_ = place(area, "frEncode_0");
}

void MainWindow::buildToolbar() {
    toolbar_ = new QToolBar(client_);
    toolbar_->setObjectName(QStringLiteral("tbMain"));
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (int index = 1; index <= ToolbarState::kButtonCount; ++index) {
        const ToolbarButton& state = logic_.toolbar().button(index);
        if (state.kind == ButtonKind::Gap) {
            auto* gap = new QWidget(toolbar_);
            gap->setObjectName(QStringLiteral("tbMain_gap_%1").arg(index));
            gaps_.push_back(gap);
            toolbar_->addWidget(gap);
            continue;
        }
        auto* button = new QToolButton(toolbar_);
        button->setObjectName(QStringLiteral("tbMain_%1").arg(index));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(state.kind == ButtonKind::Check || state.kind == ButtonKind::Group);
        if (state.kind == ButtonKind::DropDown) {
            auto* menu = new QMenu(button);
            for (const QString& entry : state.menu) {
                menu->addAction(entry, this, [this, index, entry] {
                    logic_.tbMain_ButtonMenuClick(index, entry);
                });
            }
            menu->setToolTipsVisible(true);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->installEventFilter(this);  // the keys that open a drop-down list
        }
        connect(button, &QToolButton::clicked, this, [this, index](bool checked) {
            if (logic_.toolbar().button(index).kind == ButtonKind::Check) {
                logic_.toolbar().setPressed(index, checked);
            }
            logic_.tbMain_ButtonClick(index);
            mirrorToolbar();  // a group button stays pressed when clicked again
        });
        toolbar_->addWidget(button);
        buttons_.at(index - 1) = button;
        if (index == ToolbarState::kLastFilter) buildSubfoldersButton();
    }
    scaleToolbar();
}

// Not one of the thirteen buttons: it changes what every filter lists, and only the view
// places it among them.
void MainWindow::buildSubfoldersButton() {
    subfolders_ = new QToolButton(toolbar_);
    subfolders_->setObjectName(QStringLiteral("tbSubfolders"));
    subfolders_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    subfolders_->setCheckable(true);
    subfolders_->setIcon(PaletteIcon(QStringLiteral("tree-folder")));
    connect(subfolders_, &QToolButton::clicked, this, [this](bool checked) {
        logic_.setIncludeSubfolders(checked);
        mirrorSubfolders();  // a click while the list is covered changes nothing
    });
    connect(&logic_, &MainWindowLogic::includeSubfoldersChanged, this,
            &MainWindow::mirrorSubfolders);
    connect(&logic_, &MainWindowLogic::textsChanged, this, &MainWindow::mirrorSubfolders);
    toolbar_->addWidget(subfolders_);
    // A shortcut of the window: a button's text would replace a shortcut of its own with the
    // text's mnemonic. A covered (disabled) button takes no click.
    auto* key = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this);
    connect(key, &QShortcut::activated, subfolders_, &QToolButton::click);
    mirrorSubfolders();
}

void MainWindow::mirrorSubfolders() {
    const UiLanguage language = logic_.language();
    subfolders_->setText(UiText(language, TextId::SubfoldersCaption));
    subfolders_->setAccessibleName(UiText(language, TextId::SubfoldersName));
    subfolders_->setToolTip(UiText(language, TextId::SubfoldersTip));
    const QSignalBlocker blocker(subfolders_);
    subfolders_->setChecked(logic_.includeSubfolders());
}

// The toolbar's pictures and gaps follow the twip scale; its height follows from them.
void MainWindow::scaleToolbar() {
    const TwipScale scale = ScaleOf(this);
    toolbar_->setIconSize(QSize(scale.px(kToolbarPicture), scale.px(kToolbarPicture)));
    for (QWidget* gap : gaps_) gap->setFixedWidth(scale.px(kToolbarGap));
}

// A new font brings a new scale: the toolbar, the minimum and every place follow it.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::FontChange || !toolbar_) return;
    scaleToolbar();
    fitMinimumToFrame();
    applyLayout();
}

void MainWindow::buildStatusBar() {
    auto* bar = new PanelStatusBar(this);
    setStatusBar(bar);
    bar->setObjectName(QStringLiteral("stbMain"));
    for (int index = 1; index <= StatusBarState::kPanelCount; ++index) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("stbMain_%1").arg(index));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->installEventFilter(this);
        bar->addPanel(panel, index == 2 ? 1 : 0);
        panels_.at(index - 1) = panel;
    }
}

void MainWindow::mirrorToolbar() {
    for (int index = 1; index <= ToolbarState::kButtonCount; ++index) {
        QToolButton* button = buttons_.at(index - 1);
        if (!button) continue;
        const ToolbarButton& state = logic_.toolbar().button(index);
        button->setText(state.caption);
        const QString picture = pictureOfButton(index, state);
        if (button->property("picture").toString() != picture) {
            button->setIcon(PaletteIcon(picture));
            button->setProperty("picture", picture);
        }
        button->setEnabled(state.enabled);
        button->setToolTip(state.unavailable.value(state.caption, state.tip));
        if (QMenu* menu = button->menu()) {
            for (QAction* entry : menu->actions()) {
                const QString why = state.unavailable.value(entry->text());
                entry->setEnabled(why.isEmpty());
                entry->setToolTip(why.isEmpty() ? entry->text() : why);
            }
        }
        const QSignalBlocker blocker(button);
        button->setChecked(state.pressed);
    }
}

void MainWindow::mirrorStatusBar() {
    for (int index = 1; index <= StatusBarState::kPanelCount; ++index) {
        panels_.at(index - 1)->setText(logic_.statusBar().panel(index));
    }
}

// Controls under the conversion area are disabled while it is shown: out of the focus chain,
// deaf to keys, shortcuts and accessibility actions. Back from it, the file list has the focus.
void MainWindow::mirrorCoveredControls() {
    const bool covered = logic_.conversionAreaVisible();
    if (covered == covered_) return;
    covered_ = covered;
    for (QWidget* control : client_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control != frEncode_) control->setEnabled(!covered);
    }
    if (!covered) fileListView_->setFocus();
}

void MainWindow::mirrorNote() {
    lblListNote_->setText(logic_.note());
    lblListNote_->setVisible(!logic_.note().isEmpty());
    layOut();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    frameWatchTicks_ = 0;
    frameWatch_->start();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isMinimized() || keepMinimumOuterSize()) return;
    layOut();
}

void MainWindow::layOut() {
    try {
        applyLayout();
    } catch (const std::exception& failure) {
        logic_.endWithFailure(failure, FailurePlace::WindowLayout);
    }
}

// The outer size never stays below the minimum, whoever made it smaller (a window manager
// that ignores the size hints, or none at all); true when the window was sized back, which
// lays it out again. A maximised window keeps the size it has.
bool MainWindow::keepMinimumOuterSize() {
    if (isMaximized() || isFullScreen()) return false;
    fitMinimumToFrame();
    if (size().expandedTo(minimumOuterSize() - frameExtent()) == size()) return false;
    // Sized back once the window system's own resize is handled: a resize from inside its
    // handling does not reach the X server.
    QTimer::singleShot(0, this,
                       [this] { resize(size().expandedTo(minimumOuterSize() - frameExtent())); });
    return true;
}

void MainWindow::applyLayout() {
    toolbar_->setGeometry(0, 0, client_->width(), toolbar_->sizeHint().height());
    const TwipScale scale = ScaleOf(this);
    LayoutInput in;
    in.outerWidth = scale.tw(frameGeometry().width());
    in.outerHeight = scale.tw(frameGeometry().height());
    in.toolbarHeight = scale.tw(toolbar_->height());
    in.driveListHeight = scale.tw(drvMain_->sizeHint().height());
    in.lstMainColumns2to6 = fileListView_->columnTwips2to6();
    in.infoRows = SelectionStats::rowCount();
    const WindowLayout l = ComputeWindowLayout(in);
    drvMain_->setGeometry(scale.px(l.drvMain));
    frPlayer_->setGeometry(scale.px(l.frPlayer));
    playerFrame_->setProgressWidthTwips(l.pbPlayWidth);
    frOptions_->setGeometry(scale.px(l.frOptions));
    frInfo_->setGeometry(scale.px(l.frInfo));
    tvMain_->setGeometry(scale.px(l.tvMain));
    // The note, when there is one, takes a line at the top of the file list's place.
    QRect list = scale.px(l.lstMain);
    if (!logic_.note().isEmpty()) {
        const int line = lblListNote_->sizeHint().height();
        lblListNote_->setGeometry(list.left(), list.top(), list.width(), line);
        list.setTop(list.top() + line + 2);
    }
    lstMain_->setGeometry(list);
    if (txtLocation_ && txtLocation_->isVisible()) txtLocation_->setGeometry(drvMain_->geometry());
    fileListView_->setFirstColumnTwips(l.lstMainColumn1);
    pbMain_->setGeometry(scale.px(l.pbMain));
    frEncode_->setGeometry(scale.px(l.frEncode0));
    frEncode_->raise();
}

namespace {
// Alt+Down, F4 and the menu key open a drop-down list, as they open a combo box's; Down
// alone moves along the toolbar.
bool OpensDropDown(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Down && modifiers == Qt::AltModifier) ||
           (key.key() == Qt::Key_F4 && modifiers == Qt::NoModifier) || key.key() == Qt::Key_Menu;
}
}  // namespace

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtLocation_) {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            hideLocation();
            return true;
        }
        // Leaving the field for another control (not for its completion list) closes it.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (!txtLocation_->hasFocus()) hideLocation();
            });
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QToolButton*>(watched);
        if (button && button->menu() && OpensDropDown(*static_cast<QKeyEvent*>(event))) {
            button->showMenu();
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int index = 1; index <= StatusBarState::kPanelCount; ++index) {
            if (watched == panels_.at(index - 1)) logic_.stbMain_PanelClick(index);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (logic_.Form_QueryClose())
        event->accept();
    else
        event->ignore();
}

}  // namespace kw
