#pragma once

#include <QGroupBox>
#include <array>
#include <utility>
#include <vector>

#include "codecsettings/OptionPanels.h"
#include "formats/CodecKind.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTabBar;

namespace kw {

// The option area frOptions: the tab strip TabOpt, the eight panels frMp3Opt_0..2 and
// frFlacOpt_0..4 with their controls, and cmdDefault. Every widget carries its control's
// name as object name (label arrays as lblVbr_0). The widgets only forward user events to
// OptionPanels and mirror its state.
class OptionsFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit OptionsFrame(OptionPanels& panels, QWidget* parent = nullptr);

    QComboBox* comboBox(OptCombo id) const { return combos_[static_cast<int>(id)]; }
    QSlider* slider(OptSlider id) const { return sliders_[static_cast<int>(id)]; }
    QLabel* label(OptLabel id) const { return labels_[static_cast<int>(id)]; }
    QLineEdit* textBox(OptText id) const { return texts_[static_cast<int>(id)]; }
    QTabBar* tabBar() const { return tabOpt_; }
    QWidget* frMp3Opt(int index) const { return mp3Panels_.at(index); }
    QWidget* frFlacOpt(int index) const { return flacPanels_.at(index); }
    QPushButton* cmdDefault() const { return cmdDefault_; }
    // The page of the Output tab, the third of the strip, captioned with its window title; it
    // scrolls inside the panels' place.
    void setOutputPage(QWidget* page);
    QScrollArea* outputArea() const { return outputArea_; }

signals:
    // The window asks the question and restores the defaults (cmdDefault_Click).
    void cmdDefaultClicked();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget* widget, const QRect& twips);
    void placeAll();
    QWidget* makePanel(const QString& name);
    QWidget* makeCodecPanel(CodecKind kind);
    QComboBox* makeCombo(QWidget* panel, OptCombo id, int top);
    QSlider* makeSlider(QWidget* panel, OptSlider id, int top, bool ticks);
    QLabel* makeLabel(QWidget* panel, OptLabel id, int left, int top, int width,
                      Qt::Alignment alignment);
    QLineEdit* makeTextBox(QWidget* panel, OptText id, int top);
    void buildMp3Panels();
    void buildFlacPanels();
    void mirror();

    OptionPanels& panels_;
    QTabBar* tabOpt_ = nullptr;
    QFrame* tabArea_ = nullptr;
    QList<QWidget*> mp3Panels_ = QList<QWidget*>(PanelCount(1), nullptr);
    QList<QWidget*> flacPanels_ = QList<QWidget*>(PanelCount(2), nullptr);
    std::array<QComboBox*, kOptComboCount> combos_{};
    std::array<QSlider*, kOptSliderCount> sliders_{};
    std::array<QLabel*, kOptLabelCount> labels_{};
    std::array<QLineEdit*, kOptTextCount> texts_{};
    QPushButton* cmdDefault_ = nullptr;
    QScrollArea* outputArea_ = nullptr;
    std::vector<std::pair<QWidget*, QRect>> places_;  // twips inside their parents
};

}  // namespace kw
