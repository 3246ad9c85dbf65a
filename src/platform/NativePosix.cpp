#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QSet>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "QtPlatform.h"
#include "ReadOnlyFile.h"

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

QStringList fileNamesOf(const QString& folder) {
    QStringList names;
    const QByteArray encoded = QFile::encodeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir) return names;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        // Qt takes file names on Unix as UTF-8; decoding them directly skips its detour.
        if (regular) names.append(QString::fromUtf8(entry->d_name));
    }
    ::closedir(dir);
    return names;
}

void prepareProcess(QProcess& process, const ProcessRequest& request) {
    process.setProgram(request.program);
    process.setArguments(request.arguments);
}

}  // namespace kw::native

// --- ReadOnlyFile -------------------------------------------------------------------------

namespace kw {

// The name was a regular file when the folder was listed, but may be anything by now: a
// blocking open of a FIFO waits for a writer for ever. Opening without blocking and then
// asking the opened descriptor (not the name, which can change again) what it is keeps
// every special file out.
bool ReadOnlyFile::open(const QString& path) {
    close();
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    handle_ = fd;
    position_ = 0;
    length_ = static_cast<quint64>(info.st_size);
    return true;
}

// Reads go through pread at our own position, so seeking costs nothing.
std::optional<quint64> ReadOnlyFile::length() const {
    if (!isOpen()) return std::nullopt;
    return length_;
}

qint64 ReadOnlyFile::read(char* into, qint64 size) {
    if (!isOpen()) return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(static_cast<int>(handle_), into + done, static_cast<size_t>(size - done),
                                    static_cast<off_t>(position_ + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return done > 0 ? done : -1;
        if (got == 0) break;
        done += got;
    }
    position_ += static_cast<quint64>(done);
    return done;
}

bool ReadOnlyFile::seek(quint64 offset) {
    if (!isOpen()) return false;
    position_ = offset;
    return true;
}

void ReadOnlyFile::close() {
    if (!isOpen()) return;
    ::close(static_cast<int>(handle_));
    handle_ = kNoHandle;
}

}  // namespace kw
