#pragma once

#include <QString>
#include <QStringList>

namespace kw {

enum class PathFlavour { Windows, Posix };

// Path rules of one operating system, so the logic can run either style on any machine.
// Windows: "\" separator, a drive is the first two characters ("C:"), its root the first
// three ("C:\"). POSIX: "/" separator, a drive is the mount point that holds a path.
class PathStyle {
public:
    explicit PathStyle(PathFlavour flavour, QStringList mountPoints = {});

    PathFlavour flavour() const { return flavour_; }
    QChar separator() const;
    bool endsWithSeparator(const QString& path) const;
    // The path with one separator appended unless it already ends with one.
    QString withTrailingSeparator(const QString& path) const;
    // Joins a folder and a name with exactly one separator between them.
    QString join(const QString& folder, const QString& name) const;
    // The part after the last separator (the whole text when there is none).
    QString lastComponent(const QString& path) const;

    // "C:" for "C:\Music"; the mount point holding the path on POSIX ("/" at worst).
    QString driveOf(const QString& path) const;
    // "C:\" for "C:"; "/media/usb/" for "/media/usb", "/" for "/".
    QString rootOf(const QString& drive) const;
    // The root of the drive holding the path ("C:\" for "C:\Music\Rock").
    QString rootOfPath(const QString& path) const { return rootOf(driveOf(path)); }

    const QStringList& mountPoints() const { return mountPoints_; }

private:
    PathFlavour flavour_;
    QStringList mountPoints_;
};

}  // namespace kw
