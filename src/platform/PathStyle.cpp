/*
 * Answers path questions by text alone, without touching the disk. The Windows branches cut at
 * fixed positions or at the first separator, while the POSIX ones compare against the mount points
 * given at construction. driveOf finds the drive and rootOf turns it into a root; isDriveRoot and
 * splitDrive build on both.
 */
#include "PathStyle.h"

#include <algorithm>

namespace kw {

PathStyle::PathStyle(PathFlavour flavour, QStringList mountPoints)
    : flavour_(flavour), mountPoints_(std::move(mountPoints)) {}

QChar PathStyle::separator() const {
    return flavour_ == PathFlavour::Windows ? QChar('\\') : QChar('/');
}

bool PathStyle::endsWithSeparator(const QString& path) const { return path.endsWith(separator()); }

QString PathStyle::withTrailingSeparator(const QString& path) const {
    return endsWithSeparator(path) ? path : path + separator();
}

QString PathStyle::join(const QString& folder, const QString& name) const {
    // Without this an empty folder would turn a relative name into one starting with the
    // separator.
    if (folder.isEmpty()) return name;
    return withTrailingSeparator(folder) + name;
}

QString PathStyle::lastComponent(const QString& path) const {
    const qsizetype cut = path.lastIndexOf(separator());
    return cut < 0 ? path : path.mid(cut + 1);
}

QString PathStyle::driveOf(const QString& path) const {
    if (flavour_ == PathFlavour::Windows) return path.left(2);
    // The longest mount point that is the path itself or one of its ancestors.
    QString best = QStringLiteral("/");
    for (const QString& mount : mountPoints_) {
        if (mount.size() <= best.size()) continue;
        // The separator is added before comparing, so "/media/usb" does not claim "/media/usb2/a".
        const bool holds = path == mount || path.startsWith(withTrailingSeparator(mount));
        if (holds) best = mount;
    }
    return best;
}

QString PathStyle::rootOf(const QString& drive) const {
    if (flavour_ == PathFlavour::Windows) return drive.left(2) + separator();
    return withTrailingSeparator(drive);
}

QString PathStyle::driveOfRoot(const QString& rootPath) const {
    if (flavour_ == PathFlavour::Windows) return rootPath.left(2);
    // Stops at one character, so "/" stays "/" instead of becoming empty.
    QString drive = rootPath;
    while (drive.size() > 1 && endsWithSeparator(drive)) drive.chop(1);
    return drive;
}

bool PathStyle::isDriveRoot(const QString& path) const {
    if (flavour_ == PathFlavour::Windows) return path.size() <= 3;
    return path.isEmpty() || withTrailingSeparator(path) == rootOfPath(path);
}

std::optional<PathStyle::DriveSplit> PathStyle::splitDrive(const QString& path) const {
    if (flavour_ == PathFlavour::Windows) {
        const qsizetype cut = path.indexOf(separator());
        if (cut < 0) return std::nullopt;
        return DriveSplit{path.left(cut), cut + 1};
    }
    if (!path.startsWith(separator())) return std::nullopt;
    const QString drive = driveOf(path);
    const QString root = rootOf(drive);
    // A bare "/media/usb" has 10 characters but its root has 11; the smaller keeps namesStart
    // within the path.
    return DriveSplit{drive, std::min(root.size(), path.size())};
}

}  // namespace kw
