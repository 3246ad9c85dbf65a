/*
 * Presents places and drives as one Qt list: the place rows come first and the drive rows follow.
 * The current drive is held as an index into the drives alone, so code that takes or gives view
 * rows shifts by the number of places. Choosing a drive, by name or by row, ends in
 * setCurrentIndex, which emits changed().
 */
#include "DriveList.h"

namespace kw {

DriveList::DriveList(Platform& platform, QObject* parent)
    : QAbstractListModel(parent), platform_(platform), flavour_(platform.pathStyle().flavour()) {
    drives_ = platform_.drives();
    // Before anything chose a drive, the list stands on the program's own drive.
    const QString programDrive = platform_.pathStyle().driveOf(platform_.programFolder());
    current_ = find(programDrive);
    if (current_ < 0 && !drives_.isEmpty()) current_ = 0;
}

void DriveList::refresh() {
    const QString keep = drive();
    // Copied before the list is replaced, because current_ indexes the old list.
    const DriveInfo kept = current_ >= 0 ? drives_[current_] : DriveInfo{};
    beginResetModel();
    drives_ = platform_.drives();
    current_ = find(keep);
    // With C: and E: listed and E: current, a new report of C: alone makes find return -1; E: is
    // appended and current at index 1.
    if (current_ < 0 && !keep.isEmpty()) {
        drives_.append(kept);
        current_ = static_cast<int>(drives_.size()) - 1;
    }
    if (current_ < 0 && !drives_.isEmpty()) current_ = 0;
    endResetModel();
}

QString DriveList::drive() const { return current_ >= 0 ? drives_[current_].drive : QString(); }

bool DriveList::setDrive(const QString& drive) {
    const int found = find(drive);
    if (found < 0) return false;
    setCurrentIndex(found);
    return true;
}

void DriveList::setCurrentIndex(int index) {
    // Choosing the current drive again emits nothing, though setDrive still returns true for it.
    if (index < 0 || index >= drives_.size() || index == current_) return;
    current_ = index;
    emit changed();
}

void DriveList::setPlaces(QList<Place> places) {
    beginResetModel();
    // current_ stays valid, since it doesn't count places.
    places_ = std::move(places);
    endResetModel();
}

void DriveList::chooseRow(int row) {
    if (row >= 0 && row < placeCount()) {
        emit placeChosen(places_[row].folder);
        return;
    }
    // With two places, row 3 is drive index 1; row -1 becomes -3, which setCurrentIndex ignores.
    setCurrentIndex(row - placeCount());
}

int DriveList::find(const QString& drive) const {
    const Qt::CaseSensitivity cs =
        flavour_ == PathFlavour::Windows ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i < drives_.size(); ++i) {
        if (drives_[i].drive.compare(drive, cs) == 0) return i;
    }
    return -1;
}

int DriveList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : placeCount() + static_cast<int>(drives_.size());
}

QVariant DriveList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (index.row() < placeCount()) {
        const Place& place = places_[index.row()];
        if (role == Qt::DisplayRole || role == Qt::EditRole) return place.name;
        if (role == Qt::ToolTipRole) return place.folder;
        if (role == PlaceRole) return true;
        return {};
    }
    const DriveInfo& drive = drives_[index.row() - placeCount()];
    if (role == Qt::DisplayRole || role == Qt::EditRole) return drive.drive;
    if (role == Qt::UserRole) return static_cast<int>(drive.type);
    if (role == PlaceRole) return false;
    return {};
}

}  // namespace kw
