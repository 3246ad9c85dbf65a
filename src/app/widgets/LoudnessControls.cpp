/*
 * Shows the loudness choice held by the main window logic in two lists and a check box, and writes
 * the user's edits back. An edit passes from a control through edited() to the logic, and mirror()
 * then copies the logic's state back into the controls. A language change runs applyTexts(), which
 * refills the lists and ends in the same mirror(). The rows can be handed to an output tab while
 * this object goes on serving them.
 */
#include "LoudnessControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace kw {

namespace {
// Clearing the list loses the selection, so the index is saved and set again; this fits only lists
// whose entries keep their order. An empty box has index -1 and gets its first entry. Signals are
// blocked so that refilling does not look like a change.
void SetItems(QComboBox* box, const QStringList& items) {
    const QSignalBlocker blocker(box);
    const int index = box->currentIndex();
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index < 0 ? 0 : index);
}
}  // namespace

LoudnessControls::LoudnessControls(MainWindowLogic& logic, QWidget* parent)
    : QWidget(parent), logic_(logic) {
    setObjectName(QStringLiteral("frLoudness"));
    form_ = new QFormLayout(this);
    form_->setContentsMargins(0, 0, 0, 0);
    form_->setVerticalSpacing(2);
    modeLabel_ = new QLabel(this);
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("cmbReplayGain"));
    modeLabel_->setBuddy(mode_);
    truePeak_ = new QCheckBox(this);
    truePeak_->setObjectName(QStringLiteral("chkTruePeak"));
    albumsLabel_ = new QLabel(this);
    albums_ = new QComboBox(this);
    albums_->setObjectName(QStringLiteral("cmbAlbums"));
    albumsLabel_->setBuddy(albums_);
    form_->addRow(modeLabel_, mode_);
    form_->addRow(truePeak_);
    form_->addRow(albumsLabel_, albums_);
    connect(mode_, &QComboBox::activated, this, &LoudnessControls::edited);
    connect(albums_, &QComboBox::activated, this, &LoudnessControls::edited);
    // Unlike activated, which only the user causes, toggled also fires when code changes the box;
    // mirror() therefore has to block it, or it would call edited() again.
    connect(truePeak_, &QCheckBox::toggled, this, &LoudnessControls::edited);
    connect(&logic_, &MainWindowLogic::textsChanged, this, &LoudnessControls::applyTexts);
    // Also fills the two lists, which are empty until now.
    applyTexts();
}

QString LoudnessControls::caption() const { return UiText(logic_.language(), TextId::LoudnessTab); }

// This object moves under the tab, hidden, instead of being deleted: the signal connections to its
// slots would end with it.
void LoudnessControls::moveRowsTo(OutputTab& tab) {
    setParent(&tab);
    hide();
    while (form_->rowCount() > 0) {
        const QFormLayout::TakeRowResult row = form_->takeRow(0);
        QWidget* label = row.labelItem ? row.labelItem->widget() : nullptr;
        QWidget* field = row.fieldItem ? row.fieldItem->widget() : nullptr;
        // takeRow hands the layout items to the caller, and deleting them leaves their widgets
        // alive. The widgets are fetched first because the items are the way to them.
        delete row.labelItem;
        delete row.fieldItem;
        if (auto* caption = qobject_cast<QLabel*>(label))
            tab.addRow(caption, field);
        else if (field)
            tab.addRow(field);
    }
}

void LoudnessControls::applyTexts() {
    const UiLanguage language = logic_.language();
    const auto text = [language](TextId id) { return UiText(language, id); };
    modeLabel_->setText(text(TextId::ReplayGainLabel));
    mode_->setAccessibleName(text(TextId::ReplayGainLabel));
    // The entries must stand in the order of the ReplayGainMode values, since mirror() and
    // edited() cast between index and enum. The album list below depends on AlbumGrouping in the
    // same way.
    SetItems(mode_, {text(TextId::ReplayGainOff), text(TextId::ReplayGainTrack),
                     text(TextId::ReplayGainTrackAndAlbum)});
    truePeak_->setText(text(TextId::TruePeak));
    truePeak_->setAccessibleName(text(TextId::TruePeak));
    albumsLabel_->setText(text(TextId::AlbumsLabel));
    albums_->setAccessibleName(text(TextId::AlbumsLabel));
    SetItems(albums_, {text(TextId::AlbumsByFolder), text(TextId::AlbumsByTags)});
    mirror();
}

void LoudnessControls::mirror() {
    const LoudnessChoice& choice = logic_.loudness();
    const QSignalBlocker modeBlocker(mode_);
    const QSignalBlocker peakBlocker(truePeak_);
    const QSignalBlocker albumsBlocker(albums_);
    mode_->setCurrentIndex(static_cast<int>(choice.mode));
    truePeak_->setChecked(choice.peak == PeakKind::True);
    albums_->setCurrentIndex(static_cast<int>(choice.grouping));
    // With the mode at TrackAndAlbum the album list and its label are enabled; any other mode
    // greys them out but keeps their selection.
    truePeak_->setEnabled(choice.isOn());
    albums_->setEnabled(choice.mode == ReplayGainMode::TrackAndAlbum);
    albumsLabel_->setEnabled(albums_->isEnabled());
}

// Builds the whole choice from all three controls, including disabled ones, so a setting survives
// while it has no effect. An index of -1 becomes 0 before the cast.
void LoudnessControls::edited() {
    LoudnessChoice choice;
    choice.mode = static_cast<ReplayGainMode>(std::max(0, mode_->currentIndex()));
    choice.peak = truePeak_->isChecked() ? PeakKind::True : PeakKind::Sample;
    choice.grouping = static_cast<AlbumGrouping>(std::max(0, albums_->currentIndex()));
    logic_.setLoudness(choice);
    // Updates which controls are enabled for the new mode.
    mirror();
}

}  // namespace kw
