#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QToolButton>
#include <array>

namespace kw {

class MainWindowLogic;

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

private:
    void buildToolbar();
    void buildStatusBar();
    void mirrorToolbar();
    void mirrorStatusBar();

    MainWindowLogic& logic_;
    std::array<QToolButton*, 13> buttons_{};
    std::array<QLabel*, 8> panels_{};
};

}  // namespace kw
