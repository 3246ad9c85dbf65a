#pragma once

#include <QString>
#include <QStringList>
#include <optional>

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

    // The drive a drive root names: "C:" for "C:\" (its first two characters); on POSIX the
    // mount point itself, "/media/usb" for "/media/usb/", "/" for "/".
    QString driveOfRoot(const QString& rootPath) const;
    // Whether a path names no more than a drive root: three characters or fewer on Windows
    // ("C:\", also ""); on POSIX a mount point with or without its final separator, or "".
    bool isDriveRoot(const QString& path) const;

    // A path cut into its drive and the folder names that follow the drive's root.
    struct DriveSplit {
        QString drive;         // "C:", "/", "/media/usb"
        qsizetype namesStart;  // index of the first character after the drive's root
    };
    // Windows: the drive is the text before the first separator ("C:\Music" gives "C:", 3);
    // nothing when there is no separator. POSIX: the mount point holding the path
    // ("/media/usb/Music" gives "/media/usb", 11); nothing for a relative path.
    std::optional<DriveSplit> splitDrive(const QString& path) const;

    const QStringList& mountPoints() const { return mountPoints_; }

private:
    PathFlavour flavour_;
    QStringList mountPoints_;
};

}  // namespace kw
