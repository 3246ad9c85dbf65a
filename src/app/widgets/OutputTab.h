#pragma once

#include <QWidget>

#include "app/OutputOptions.h"

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kw {

// The Output tab's page: where outputs go, their names and what they carry over. Its rows
// lie in one form; a further option of the outputs appends its row with addRow. Every
// control has a visible label that is its buddy and carries the same accessible name, so a
// screen reader (and a test) finds a combo box by its label. The page forwards edits to
// OutputOptions and mirrors it.
class OutputTab : public QWidget {
    Q_OBJECT
public:
    explicit OutputTab(OutputOptions& options, QWidget* parent = nullptr);

    // A control under its label, which becomes its buddy; the control takes the label's
    // caption as its accessible name in each language (see mirror).
    void addRow(QLabel* label, QWidget* control);
    // A control that carries its own caption (a check box), or a row of several.
    void addRow(QWidget* control);
    QFormLayout* form() const { return form_; }

    QCheckBox* nextToSources() const { return nextToSources_; }
    QLineEdit* folderField() const { return folder_; }
    QPushButton* browseButton() const { return browse_; }
    QLineEdit* patternField() const { return pattern_; }
    QLabel* example() const { return example_; }
    QCheckBox* copyTags() const { return copyTags_; }
    QComboBox* id3v2Version() const { return id3v2_; }

private:
    void mirror();
    void browse();

    OutputOptions& options_;
    QFormLayout* form_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QCheckBox* nextToSources_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* browse_ = nullptr;
    QLabel* patternLabel_ = nullptr;
    QLineEdit* pattern_ = nullptr;
    QLabel* example_ = nullptr;
    QCheckBox* copyTags_ = nullptr;
    QLabel* id3v2Label_ = nullptr;
    QComboBox* id3v2_ = nullptr;
};

}  // namespace kw
