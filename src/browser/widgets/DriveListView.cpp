/*
 * Shows the drive list in a combo box, through a proxy model that adds a picture to each row. A
 * row the user activates goes to the drive list, and the box then takes its current row back from
 * there. The list's own changes and resets bring the box into step the same way, so the list alone
 * decides which row is current.
 */
#include "DriveListView.h"

#include <QIdentityProxyModel>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

#include "browser/DriveList.h"
#include "browser/FolderTreeModel.h"

namespace kw {

namespace {

// Adds the drive pictures of imlTree (by drive type) to the drive list's rows.
class DrivePictureModel : public QIdentityProxyModel {
public:
    DrivePictureModel(const FolderTreePictures& pictures, QObject* parent)
        : QIdentityProxyModel(parent), pictures_(pictures) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DecorationRole) return QIdentityProxyModel::data(index, role);
        // Asked first, so a place row gets the folder picture whatever drive type it reports.
        if (QIdentityProxyModel::data(index, DriveList::PlaceRole).toBool())
            return pictures_.picture(TreePicture::Folder);
        switch (static_cast<DriveType>(QIdentityProxyModel::data(index, Qt::UserRole).toInt())) {
            case DriveType::Removable:
                return pictures_.picture(TreePicture::Removable);
            case DriveType::CdRom:
                return pictures_.picture(TreePicture::CdRom);
            case DriveType::Fixed:
                break;
        }
        return pictures_.picture(TreePicture::FixedDisk);
    }

private:
    const FolderTreePictures& pictures_;
};

}  // namespace

DriveListView::DriveListView(DriveList& drives, QWidget* parent)
    : QComboBox(parent), drives_(drives) {
    setObjectName(QStringLiteral("drvMain"));
    auto* pictured = new DrivePictureModel(pictures_, this);
    pictured->setSourceModel(&drives_);
    setModel(pictured);
    // Qt sends activated for a user's choice only, so the setCurrentIndex in follow() does not
    // come back here as a new choice.
    connect(this, &QComboBox::activated, this, [this](int row) {
        drives_.chooseRow(row);
        follow();
    });
    connect(&drives_, &DriveList::changed, this, &DriveListView::follow);
    connect(&drives_, &QAbstractItemModel::modelReset, this, &DriveListView::follow);
    follow();
}

void DriveListView::showPopup() {
    drives_.refresh();
    QComboBox::showPopup();
}

void DriveListView::mousePressEvent(QMouseEvent* event) {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    // A left press beside the arrow is consumed here and does not open the list; other presses
    // keep the combo box's usual handling.
    if (event->button() == Qt::LeftButton && !arrow.contains(event->pos())) {
        emit textClicked();
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void DriveListView::follow() {
    if (currentIndex() != drives_.currentRow()) setCurrentIndex(drives_.currentRow());
}

}  // namespace kw
