#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSet>
#include <unistd.h>

#include "QtPlatform.h"

namespace kw::native {

PathFlavour pathFlavour() { return PathFlavour::Posix; }

QString instanceLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + QStringLiteral("/kestrelwave-%1.lock").arg(::getuid());
}

bool isRealFileSystem(const QString& type) {
    static const QSet<QString> virtualTypes = {
        "proc", "sysfs", "cgroup", "cgroup2", "devtmpfs", "devpts", "tmpfs", "securityfs",
        "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue", "hugetlbfs",
        "bpf", "autofs", "binfmt_misc", "rpc_pipefs", "nsfs", "overlay_internal", "efivarfs",
        "ramfs", "squashfs", "fuse.portal", "fuse.gvfsd-fuse"};
    return !type.isEmpty() && !virtualTypes.contains(type);
}

namespace {
// "/dev/sdb1" -> "sdb": the block device whose "removable" flag applies.
QString blockDeviceName(const QString& device) {
    QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty()) return {};
    if (QFileInfo::exists(QStringLiteral("/sys/block/") + name)) return name;
    while (!name.isEmpty() && name.back().isDigit()) name.chop(1);
    if (name.endsWith(QLatin1Char('p')) && name.startsWith(QStringLiteral("nvme"))) name.chop(1);
    return name;
}
}  // namespace

DriveType driveTypeOf(const QString& drive, const QString& type, const QString& device) {
    if (type == QStringLiteral("iso9660") || type == QStringLiteral("udf")) return DriveType::CdRom;
    if (drive.startsWith(QStringLiteral("/media/")) || drive.startsWith(QStringLiteral("/run/media/"))) {
        return DriveType::Removable;
    }
    const QString block = blockDeviceName(device);
    if (!block.isEmpty()) {
        QFile flag(QStringLiteral("/sys/block/%1/removable").arg(block));
        if (flag.open(QIODevice::ReadOnly) && flag.read(1) == "1") return DriveType::Removable;
    }
    return DriveType::Fixed;
}

void prepareProcess(QProcess& process, const ProcessRequest& request) {
    process.setProgram(request.program);
    process.setArguments(request.arguments);
}

}  // namespace kw::native
