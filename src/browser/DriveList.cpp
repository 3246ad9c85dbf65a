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
    const DriveInfo kept = current_ >= 0 ? drives_[current_] : DriveInfo{};
    beginResetModel();
    drives_ = platform_.drives();
    current_ = find(keep);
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
    if (index < 0 || index >= drives_.size() || index == current_) return;
    current_ = index;
    emit changed();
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
    return parent.isValid() ? 0 : static_cast<int>(drives_.size());
}

QVariant DriveList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= drives_.size()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return drives_[index.row()].drive;
    if (role == Qt::UserRole) return static_cast<int>(drives_[index.row()].type);
    return {};
}

}  // namespace kw
