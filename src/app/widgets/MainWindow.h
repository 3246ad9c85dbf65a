#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <optional>

namespace kw {

class MainWindowLogic;
class FileListView;
class FillProgressBar;
class PlayerFrame;

// frmMain: assembles the module widgets and binds them to the window's logic.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowLogic& logic, QWidget* parent = nullptr);

    QToolButton* toolbarButton(int index) const { return buttons_.at(index - 1); }
    QLabel* statusPanel(int index) const { return panels_.at(index - 1); }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildClientArea();
    void bindWindowFrame();
    void buildToolbar();
    void applyLayout();
    void buildStatusBar();
    void mirrorToolbar();
    void mirrorStatusBar();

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
    std::optional<QRect> pendingFrame_;
    std::array<QToolButton*, 13> buttons_{};
    std::array<QLabel*, 8> panels_{};
};

}  // namespace kw
