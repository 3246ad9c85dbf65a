#pragma once

#include <QColor>
#include <QFrame>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

#include "conversion/BatchRunner.h"
#include "conversion/ConversionLayout.h"
#include "conversion/ProgressDisplay.h"
#include "platform/Twips.h"
#include "texts/UiTexts.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;

namespace kw {

class LogPanel;

// The red of a failed job's row, readable on the list's base colour.
QColor RedOnBase(const QColor& base);

// One slot indicator `imProc`(i): a ball, red, green or grey, 9 × 9 pixels at 15 twips per
// pixel and as large as the area's scale makes it otherwise.
class SlotIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SlotIndicator(QWidget* parent = nullptr);
    void setPicture(SlotPicture picture);
    SlotPicture picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SlotPicture picture_ = SlotPicture::Grey;
};

// The conversion area `frEncode`(0), laid over the window while a batch is shown. It only
// binds: Stop and Close go to the runner, and it mirrors the runner's display state, the
// conversion list's rows, selection and scrolling. Children carry the control names as
// objectNames, array elements as name_index ("cmbEncode_0", "imProc_3", "frEncode_2").
class ConversionArea : public QFrame {
    Q_OBJECT
public:
    explicit ConversionArea(BatchRunner& runner, QWidget* parent = nullptr);

    QTreeView* lstCode() const { return lstCode_; }
    QPushButton* cmbEncode(int index) const { return cmbEncode_.at(index); }
    SlotIndicator* imProc(int index) const { return imProc_.at(index); }
    QProgressBar* pbEncode() const { return pbEncode_; }
    QLabel* lblEncodeTime(int index) const { return lblEncodeTime_.at(index); }
    QFrame* frEncode(int index) const { return frames_.at(index - 1); }  // 1..3
    QLabel* lblNote() const { return lblNote_; }
    QPushButton* cmdLog() const { return cmdLog_; }
    LogPanel* logPanel() const { return logPanel_; }
    // What the row's "Copy command line" puts on the clipboard.
    QString commandLinesOf(int row) const;

    // Writes the button captions (text table rows 1 and 2).
    void setButtonTexts(const QString& stop, const QString& close);
    // The Log button, its panel and the list's context menu.
    void setLanguage(UiLanguage language);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildSummaryBox();
    void buildProgressBox();
    void mirrorDisplay();
    void followSelection(int row, int scrollTo);
    void applySelection();
    void showRowMenu(const QPoint& position);
    void layoutBoxes();
    std::array<int, kLstCodeColumnWidths.size()> columnTwips2to6() const;

    BatchRunner& runner_;
    std::array<QFrame*, 3> frames_{};
    QTreeView* lstCode_ = nullptr;
    std::array<QPushButton*, 2> cmbEncode_{};
    std::array<SlotIndicator*, 8> imProc_{};
    QProgressBar* pbEncode_ = nullptr;
    std::array<QLabel*, 3> lblEncodeTime_{};
    TwipScale scale_;
    QLabel* lblNote_ = nullptr;
    QPushButton* cmdLog_ = nullptr;
    LogPanel* logPanel_ = nullptr;
    bool logPanelSized_ = false;
    UiLanguage language_ = UiLanguage::English;
    std::optional<std::pair<int, int>> pendingSelection_;  // row, row to keep in view
};

}  // namespace kw
