#pragma once

#include <QWidget>

#include "app/MainWindowLogic.h"
#include "app/widgets/OutputTab.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;

namespace kw {

// The loudness controls: "ReplayGain" (Off, Track, Track and album) and "Albums" (By folder,
// By album tags), each a combo box whose label is its buddy and gives it its accessible
// name, and "True peak". They lie in a form of their own until the Output tab takes them
// over row by row (moveRowsTo). They forward edits to the window's logic and mirror it.
class LoudnessControls : public QWidget {
    Q_OBJECT
public:
    explicit LoudnessControls(MainWindowLogic& logic, QWidget* parent = nullptr);

    QLabel* modeLabel() const { return modeLabel_; }
    QComboBox* mode() const { return mode_; }
    QCheckBox* truePeak() const { return truePeak_; }
    QLabel* albumsLabel() const { return albumsLabel_; }
    QComboBox* albums() const { return albums_; }
    // The caption of a tab that holds the controls.
    QString caption() const;
    // Hands the rows to the Output tab's form, in their order; the controls stay bound here.
    void moveRowsTo(OutputTab& tab);

private:
    void applyTexts();
    void mirror();
    void edited();

    MainWindowLogic& logic_;
    QFormLayout* form_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QComboBox* mode_ = nullptr;
    QCheckBox* truePeak_ = nullptr;
    QLabel* albumsLabel_ = nullptr;
    QComboBox* albums_ = nullptr;
};

}  // namespace kw
