/*
 * Builds a form page whose controls hand each edit straight to the options object, and refreshes
 * them from that object whenever it reports a change. Edits travel from a control's signal through
 * a lambda to a setter; values, captions and accessible names come back through one function that
 * rewrites the whole page. The text fields and check boxes are written with their signals blocked,
 * so a refresh is not taken for a new edit. The page holds only a reference to the options, which
 * must stay alive as long as it does.
 */
#include "OutputTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace kw {

namespace {

// Rewriting an unchanged text would move the cursor while the user types. The fields report
// textChanged, which a screen reader's or voice input's edit raises too.
void MirrorText(QLineEdit* field, const QString& text) {
    if (field->text() == text) return;
    // Without the blocker, setText would emit textChanged and send the options' own value back to
    // them as an edit.
    const QSignalBlocker blocker(field);
    field->setText(text);
}

// The box is connected through toggled, which setChecked emits as well as a click; the blocker
// keeps a refresh from calling the setter.
void MirrorCheck(QCheckBox* box, bool checked, const QString& caption) {
    const QSignalBlocker blocker(box);
    box->setChecked(checked);
    box->setText(caption);
    box->setAccessibleName(caption);
}

}  // namespace

OutputTab::OutputTab(OutputOptions& options, QWidget* parent) : QWidget(parent), options_(options) {
    setObjectName(QStringLiteral("OutputTab"));
    form_ = new QFormLayout(this);
    // The page is narrow: every label stands over its control.
    form_->setRowWrapPolicy(QFormLayout::WrapAllRows);
    // Some styles keep fields at their size hint by default; this lets them take the full width of
    // the page.
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setContentsMargins(4, 4, 4, 4);

    const auto make = [this](auto* widget, const char* name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    nextToSources_ = make(new QCheckBox(this), "chkNextToSources");
    connect(nextToSources_, &QCheckBox::toggled, this,
            [this](bool on) { options_.setNextToSources(on); });
    folderLabel_ = make(new QLabel(this), "lblOutputFolder");
    folder_ = make(new QLineEdit(this), "txtOutputFolder");
    connect(folder_, &QLineEdit::textChanged, this,
            [this](const QString& text) { options_.setFolder(text); });
    browse_ = make(new QPushButton(this), "cmdBrowseOutput");
    connect(browse_, &QPushButton::clicked, this, &OutputTab::browse);
    auto* folderRow = new QWidget(this);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    folderLayout->addWidget(folder_, 1);
    folderLayout->addWidget(browse_);
    addRow(nextToSources_);
    addRow(folderLabel_, folderRow);
    // Must follow addRow, which has just made the plain row widget the buddy; the label should
    // lead to the text field inside it.
    folderLabel_->setBuddy(folder_);

    patternLabel_ = make(new QLabel(this), "lblPattern");
    pattern_ = make(new QLineEdit(this), "txtPattern");
    connect(pattern_, &QLineEdit::textChanged, this,
            [this](const QString& text) { options_.setPattern(text); });
    addRow(patternLabel_, pattern_);
    example_ = make(new QLabel(this), "lblPatternExample");
    example_->setWordWrap(true);
    example_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addRow(example_);

    copyTags_ = make(new QCheckBox(this), "chkCopyTags");
    connect(copyTags_, &QCheckBox::toggled, this, [this](bool on) { options_.setCopyTags(on); });
    addRow(copyTags_);
    id3v2Label_ = make(new QLabel(this), "lblId3v2");
    id3v2_ = make(new QComboBox(this), "cmbId3v2");
    id3v2_->addItems(OutputOptions::id3v2Entries());
    // Entry 0 stands for version 3, entry 1 for version 4, so the list's order must match this
    // offset. The activated signal comes from a user's choice, not from setCurrentIndex.
    connect(id3v2_, &QComboBox::activated, this,
            [this](int index) { options_.setId3v2Version(index + 3); });
    addRow(id3v2Label_, id3v2_);

    // Connected once all controls exist, because mirror uses every one of them; the direct call
    // then gives them their first captions and values.
    connect(&options_, &OutputOptions::changed, this, &OutputTab::mirror);
    mirror();
}

// QFormLayout sets a buddy by itself only when a row is given its caption as a string, so a
// ready-made label needs it set here.
void OutputTab::addRow(QLabel* label, QWidget* control) {
    label->setBuddy(control);
    form_->addRow(label, control);
}

void OutputTab::addRow(QWidget* control) { form_->addRow(control); }

// A cancelled dialog returns an empty string, which is passed to chooseFolder like a chosen path.
void OutputTab::browse() {
    const QString start =
        options_.choices().naming.folder.isEmpty() ? QString() : options_.choices().naming.folder;
    options_.chooseFolder(QDir::toNativeSeparators(
        QFileDialog::getExistingDirectory(this, options_.text(TextId::OutputBrowseTitle), start)));
}

// Captions are set again along with the values, so the same pass also serves a change of language.
// It can run in the middle of typing, hence MirrorText for the two fields.
void OutputTab::mirror() {
    const OutputChoices& choices = options_.choices();
    setWindowTitle(options_.text(TextId::OutputTab));
    MirrorCheck(nextToSources_, choices.naming.nextToSources,
                options_.text(TextId::OutputNextToSources));
    const QString folderName = options_.text(TextId::OutputFolder);
    folderLabel_->setText(folderName);
    folder_->setAccessibleName(folderName);
    MirrorText(folder_, choices.naming.folder);
    folder_->setEnabled(options_.folderEditable());
    browse_->setText(options_.text(TextId::OutputBrowse));
    browse_->setAccessibleName(browse_->text());
    browse_->setAccessibleDescription(options_.text(TextId::OutputBrowseTitle));

    const QString patternName = options_.text(TextId::OutputPattern);
    patternLabel_->setText(patternName);
    pattern_->setAccessibleName(patternName);
    pattern_->setToolTip(options_.text(TextId::OutputPatternTip));
    MirrorText(pattern_, choices.naming.pattern);
    example_->setText(options_.example());
    example_->setAccessibleName(options_.example());

    MirrorCheck(copyTags_, choices.copyTags, options_.text(TextId::OutputCopyTags));
    const QString id3v2Name = options_.text(TextId::OutputId3v2);
    id3v2Label_->setText(id3v2Name);
    id3v2_->setAccessibleName(id3v2Name);
    const QSignalBlocker blocker(id3v2_);
    id3v2_->setCurrentIndex(options_.id3v2Index());
}

}  // namespace kw
