#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <optional>
#include <vector>

class QFileSystemModel;
class QLineEdit;

namespace kw {

class MainWindowLogic;
struct WindowPlacement;
class FileListView;
class FillProgressBar;
class PlayerFrame;

// frmMain: assembles the module widgets and binds them to the window's logic.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowLogic& logic, QWidget* parent = nullptr);

    QToolButton* toolbarButton(int index) const { return buttons_.at(index - 1); }
    // The "Include subfolders" toggle after the filter buttons.
    QToolButton* subfoldersButton() const { return subfolders_; }
    QLabel* statusPanel(int index) const { return panels_.at(index - 1); }
    // The window has taken its first place on the screen: framed (or found to have no frame)
    // and, where it had to, brought inside the screen.
    bool placed() const { return placed_; }
    // The location field over the drive box (Ctrl+L, or a click on the box's text).
    QLineEdit* locationField() const { return txtLocation_; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Places the controls for the current size. Virtual so a test can make it fail; a
    // failure here ends the program with its message.
    virtual void applyLayout();

private:
    static constexpr int kFrameWatchMs = 20;
    static constexpr int kFrameWatchTicks = 150;  // 3 s without a frame: no window manager

    // applyLayout, and the end of the program with its message when it fails.
    void layOut();
    QSize minimumOuterSize() const;
    void placeFrame(const WindowPlacement& pixels);
    void finishFramePlacement();
    void fitIntoScreen();
    QSize frameExtent() const;
    void fitMinimumToFrame();
    bool keepMinimumOuterSize();
    void buildClientArea();
    void bindWindowFrame();
    void buildToolbar();
    void buildSubfoldersButton();
    void scaleToolbar();
    void buildStatusBar();
    void mirrorToolbar();
    void mirrorSubfolders();
    void mirrorStatusBar();
    void mirrorCoveredControls();
    void mirrorNote();
    void buildBrowserKeys();
    void showLocation();
    void hideLocation();
    void openTypedLocation();
    void followHiddenFolders();

    MainWindowLogic& logic_;
    QWidget* client_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    // Top-level controls the layout places; module widgets take these places.
    QWidget* drvMain_ = nullptr;
    QWidget* tvMain_ = nullptr;
    QWidget* frOptions_ = nullptr;
    QWidget* frPlayer_ = nullptr;
    QWidget* lstMain_ = nullptr;
    QWidget* frInfo_ = nullptr;
    QWidget* frEncode_ = nullptr;
    FileListView* fileListView_ = nullptr;
    PlayerFrame* playerFrame_ = nullptr;
    FillProgressBar* pbMain_ = nullptr;
    QLabel* lblListNote_ = nullptr;
    QLineEdit* txtLocation_ = nullptr;
    QFileSystemModel* locationFolders_ = nullptr;
    bool covered_ = false;
    bool placed_ = false;  // the first frame has been placed
    std::optional<QRect> pendingFrame_;
    QTimer* frameWatch_ = nullptr;
    int frameWatchTicks_ = 0;
    std::array<QToolButton*, 13> buttons_{};
    QToolButton* subfolders_ = nullptr;
    std::vector<QWidget*> gaps_;
    std::array<QLabel*, 8> panels_{};
};

}  // namespace kw
