#pragma once

#include <QComboBox>

#include "browser/widgets/FolderTreePictures.h"

namespace kw {

class DriveList;

// drvMain: a drop-down list of the drive list's drives. The user's choice goes to the drive
// list, whose change handling rebuilds the tree; the box follows the list's current drive.
// Opening the list reads the drives again, so a volume mounted meanwhile shows up.
class DriveListView : public QComboBox {
    Q_OBJECT
public:
    explicit DriveListView(DriveList& drives, QWidget* parent = nullptr);

    void showPopup() override;

signals:
    // A click on the box's text rather than its arrow: the window makes the path editable.
    void textClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void follow();

    DriveList& drives_;
    FolderTreePictures pictures_;
};

}  // namespace kw
