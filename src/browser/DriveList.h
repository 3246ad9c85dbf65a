#pragma once

#include <QAbstractListModel>
#include <QList>

#include "platform/Platform.h"

namespace kw {

// drvMain: the drives the platform reports ("C:", or mount points on POSIX) and the current
// one. Every change of the current drive, by the user or by code, emits changed() before the
// call that made it returns; the folder tree's change handling hangs on it.
class DriveList : public QAbstractListModel {
    Q_OBJECT
public:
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

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

signals:
    void changed();

private:
    int find(const QString& drive) const;

    Platform& platform_;
    PathFlavour flavour_;
    QList<DriveInfo> drives_;
    int current_ = -1;
};

}  // namespace kw
