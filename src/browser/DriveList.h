#pragma once

#include <QAbstractListModel>
#include <QList>

#include "platform/Platform.h"

namespace kw {

// drvMain: the drives the platform reports ("C:", or mount points on POSIX) and the current
// one. Every change of the current drive, by the user or by code, emits changed() before the
// call that made it returns; the folder tree's change handling hangs on it.
//
// Places (the home and music folders) stand before the drives as rows of their own: choosing
// one emits placeChosen with its folder and leaves the current drive to the folder tree.
class DriveList : public QAbstractListModel {
    Q_OBJECT
public:
    // True for a place's row.
    static constexpr int PlaceRole = Qt::UserRole + 1;

    explicit DriveList(Platform& platform, QObject* parent = nullptr);

    // Reads the drives again; the current drive stays current, and stays listed even when
    // the platform no longer reports it.
    void refresh();

    const QList<DriveInfo>& drives() const { return drives_; }
    int currentIndex() const { return current_; }
    // The current drive; "" only when the platform reports no drive at all.
    QString drive() const;
    // Makes a listed drive current (Windows drive letters without regard to case). False,
    // with nothing changed, when no such drive is listed.
    bool setDrive(const QString& drive);
    // The user's choice in the list; an index outside the list is ignored.
    void setCurrentIndex(int index);

    struct Place {
        QString name;    // "Home"
        QString folder;  // without a final separator
    };
    void setPlaces(QList<Place> places);
    const QList<Place>& places() const { return places_; }
    // Rows of the list as a view shows it: the places, then the drives.
    int currentRow() const { return current_ < 0 ? -1 : current_ + placeCount(); }
    void chooseRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void changed();
    void placeChosen(const QString& folder);

private:
    int find(const QString& drive) const;
    int placeCount() const { return static_cast<int>(places_.size()); }

    Platform& platform_;
    PathFlavour flavour_;
    QList<DriveInfo> drives_;
    QList<Place> places_;
    int current_ = -1;
};

}  // namespace kw
