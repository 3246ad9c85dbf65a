#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#ifdef __linux__
#include <sys/vfs.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QSet>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "AnsiCodePage.h"
#include "CodePage.h"
#include "CommandLineTool.h"
#include "FileReplace.h"
#include "NativeName.h"
#include "QtPlatform.h"
#include "ReadOnlyFile.h"

namespace kw::native {

PathFlavour pathFlavour() { return PathFlavour::Posix; }

namespace {
// The user's runtime folder, where the instance lock and its channel live.
QString instanceFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

QString instanceLockPath() {
    return instanceFolder() + QStringLiteral("/kestrelwave-%1.lock").arg(::getuid());
}
}  // namespace

QString instanceChannelName() {
    return instanceFolder() + QStringLiteral("/kestrelwave-%1.socket").arg(::getuid());
}

namespace {
// flock locks belong to the open file, not to the process: a second open in this process
// does not get it, and the lock goes when the process ends. The file is closed on exec, so
// that coders which outlive a killed program do not hold it.
class HeldFileLock {
public:
    HeldFileLock(int fd, QByteArray path) : fd_(fd), path_(std::move(path)) {}
    // The name goes before the lock: whoever opened it meanwhile finds the name gone and
    // tries again.
    ~HeldFileLock() {
        ::unlink(path_.constData());
        ::close(fd_);
    }
    HeldFileLock(const HeldFileLock&) = delete;
    HeldFileLock& operator=(const HeldFileLock&) = delete;

private:
    int fd_;
    QByteArray path_;
};
}  // namespace

std::shared_ptr<void> holdFileLock(const QString& path) {
    const QByteArray name = EncodeNativeName(path);
    // A few tries: each lost one means a holder let go (and removed the name) between this
    // open and this lock.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return {};
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            return std::make_shared<HeldFileLock>(fd, name);
        ::close(fd);
    }
    return {};
}

// A lock the system holds, not a file naming a process id: a killed instance whose id was
// taken by another process since must not keep a new start from opening.
std::shared_ptr<void> holdSingleInstance() { return holdFileLock(instanceLockPath()); }

namespace {
// The write end of the pipe that carries end signals to the event loop; a signal handler may
// do little more than write to it.
int endSignalPipe[2] = {-1, -1};

void onEndSignal(int) {
    const int saved = errno;
    const char byte = 1;
    (void)!::write(endSignalPipe[1], &byte, 1);
    errno = saved;
}

// Reads the pipe on the UI thread and calls the handler once per batch of signals.
class EndSignalWatch {
public:
    explicit EndSignalWatch(std::function<void()> handler)
        : notifier_(endSignalPipe[0], QSocketNotifier::Read), handler_(std::move(handler)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] {
            char bytes[64];
            while (::read(endSignalPipe[0], bytes, sizeof bytes) > 0) {
            }
            handler_();
        });
    }
    // Without a watch the signals end the program again, as by default.
    ~EndSignalWatch() {
        for (int signal : kEndSignals) ::signal(signal, SIG_DFL);
    }
    EndSignalWatch(const EndSignalWatch&) = delete;
    EndSignalWatch& operator=(const EndSignalWatch&) = delete;

    static constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

private:
    QSocketNotifier notifier_;
    std::function<void()> handler_;
};
}  // namespace

std::shared_ptr<void> watchEndSignals(std::function<void()> handler) {
    if (endSignalPipe[0] < 0 && ::pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return {};
    auto watch = std::make_shared<EndSignalWatch>(std::move(handler));
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : EndSignalWatch::kEndSignals) ::sigaction(signal, &action, nullptr);
    return watch;
}

namespace {
// Makes the missing folders of an absolute path with mode 0700, as the XDG base directory
// rules ask of a program that writes below $XDG_DATA_HOME; folders that exist keep theirs.
bool makePrivateFolders(const QString& folder) {
    const QByteArray path = EncodeNativeName(QDir::cleanPath(folder));
    if (!path.startsWith('/')) return false;
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/') continue;
        const QByteArray part = path.left(end);
        struct stat info {};
        if (::stat(part.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return false;
            continue;
        }
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}
}  // namespace

// Qt's trash call needs the home trash's parent folder; without it, it puts files/ and info/
// into the current folder instead. So the data folder and its Trash are made first, and a
// data folder that is relative (which the XDG rules call invalid) or cannot be made trashes
// nothing.
bool moveToTrash(const QString& path) {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !makePrivateFolders(data + QStringLiteral("/Trash"))) return false;
    return QFile::moveToTrash(path);
}

namespace {
// What the file system of a folder has free for the user, asked of the system directly.
std::optional<quint64> availableBytesOf(const QString& folder) {
    struct statvfs info {};
    if (::statvfs(EncodeNativeName(folder).constData(), &info) != 0) return std::nullopt;
    return static_cast<quint64>(info.f_bavail) * static_cast<quint64>(info.f_frsize);
}
}  // namespace

FreeSpace freeSpaceOf(const QString& folder) {
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady()) {
        // Below a root that is no mount point (a chroot) no mounted volume holds the
        // folder; the system still knows its file system.
        if (const std::optional<quint64> available = availableBytesOf(folder))
            return FreeSpace{1, 1, *available};
        return {};
    }
    const qint64 available = storage.bytesAvailable();
    if (available < 0) return {};
    return FreeSpace{1, 1, static_cast<quint64>(available)};
}

namespace {
bool isRealFileSystem(const QString& type) {
    static const QSet<QString> virtualTypes = {
        "proc",        "sysfs",          "cgroup",           "cgroup2",  "devtmpfs", "devpts",
        "tmpfs",       "securityfs",     "pstore",           "debugfs",  "tracefs",  "configfs",
        "fusectl",     "mqueue",         "hugetlbfs",        "bpf",      "autofs",   "binfmt_misc",
        "rpc_pipefs",  "nsfs",           "overlay_internal", "efivarfs", "ramfs",    "squashfs",
        "fuse.portal", "fuse.gvfsd-fuse"};
    return !type.isEmpty() && !virtualTypes.contains(type);
}

// "/dev/sdb1" -> "sdb": the block device whose "removable" flag applies.
QString blockDeviceName(const QString& device) {
    QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty()) return {};
    if (QFileInfo::exists(QStringLiteral("/sys/block/") + name)) return name;
    while (!name.isEmpty() && name.back().isDigit()) name.chop(1);
    if (name.endsWith(QLatin1Char('p')) && name.startsWith(QStringLiteral("nvme"))) name.chop(1);
    return name;
}

DriveType driveTypeOf(const QString& drive, const QString& type, const QString& device) {
    if (type == QStringLiteral("iso9660") || type == QStringLiteral("udf")) return DriveType::CdRom;
    if (drive.startsWith(QStringLiteral("/media/")) ||
        drive.startsWith(QStringLiteral("/run/media/"))) {
        return DriveType::Removable;
    }
    const QString block = blockDeviceName(device);
    if (!block.isEmpty()) {
        QFile flag(QStringLiteral("/sys/block/%1/removable").arg(block));
        if (flag.open(QIODevice::ReadOnly) && flag.read(1) == "1") return DriveType::Removable;
    }
    return DriveType::Fixed;
}
}  // namespace

QList<DriveInfo> driveList() {
    QList<DriveInfo> result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString type = QString::fromLatin1(volume.fileSystemType());
        if (!isRealFileSystem(type)) continue;
        // Containers bind-mount single files (/etc/hosts); only folders can be drives.
        if (!QFileInfo(volume.rootPath()).isDir()) continue;
        const QString drive = volume.rootPath();
        // A folder mounted over twice is one drive.
        const bool seen = std::any_of(result.cbegin(), result.cend(),
                                      [&](const DriveInfo& d) { return d.drive == drive; });
        if (seen) continue;
        const QString device = QString::fromLocal8Bit(volume.device());
        result.append(DriveInfo{drive, driveTypeOf(drive, type, device)});
    }
    // In a chroot, or with the root on a memory file system, "/" is no drive of the list,
    // yet every folder lies below it.
    const QString root = QStringLiteral("/");
    if (std::none_of(result.cbegin(), result.cend(),
                     [&](const DriveInfo& d) { return d.drive == root; }))
        result.append(DriveInfo{root, DriveType::Fixed});
    std::sort(result.begin(), result.end(),
              [](const DriveInfo& a, const DriveInfo& b) { return a.drive < b.drive; });
    return result;
}

bool visitFileNames(const QString& folder, const std::function<bool(const QString&)>& visit,
                    bool withDotFiles) {
    DIR* dir = ::opendir(EncodeNativeName(folder).constData());
    if (!dir) return false;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' && !withDotFiles) continue;  // hidden, and "." and ".."
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            regular = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
        }
        if (regular && !visit(DecodeNativeName(entry->d_name, std::strlen(entry->d_name)))) break;
    }
    ::closedir(dir);
    return true;
}

bool visitFolderEntries(const QString& folder,
                        const std::function<bool(const QString&, FolderEntry entry)>& visit) {
    DIR* dir = ::opendir(EncodeNativeName(folder).constData());
    if (!dir) return false;
    const int dirFd = ::dirfd(dir);
    struct stat own {};
    const bool ownKnown = ::fstat(dirFd, &own) == 0;
#ifdef AT_NO_AUTOMOUNT
    // An automounter's folder stays unmounted: asking for its device mounts nothing.
    constexpr int kLookFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
#else
    constexpr int kLookFlags = AT_SYMLINK_NOFOLLOW;
#endif
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;  // hidden, and "." and ".."
        bool regular = entry->d_type == DT_REG;
        bool subfolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                regular = S_ISREG(info.st_mode);
                subfolder = S_ISDIR(info.st_mode);
            }
        }
        // A link counts as the file it names; a link to a folder is not followed.
        if (entry->d_type == DT_LNK || (!regular && !subfolder)) {
            struct stat info {};
            regular = ::fstatat(dirFd, entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
            subfolder = false;
        }
        FolderEntry kind = subfolder ? FolderEntry::Subfolder : FolderEntry::File;
        // A mount point: its device is another than the folder's (/proc, /sys, a drive).
        if (subfolder && ownKnown) {
            struct stat info {};
            if (::fstatat(dirFd, entry->d_name, &info, kLookFlags) == 0 &&
                info.st_dev != own.st_dev)
                kind = FolderEntry::OtherDrive;
        }
        if ((regular || subfolder) &&
            !visit(DecodeNativeName(entry->d_name, std::strlen(entry->d_name)), kind))
            break;
    }
    ::closedir(dir);
    return true;
}

// A folder's link count is 2 plus its subfolders on the file systems that keep it so; a count
// of 2 there means no subfolder, and the folder need not be read (it may hold 100 000 files).
bool countsSubfolderLinks(int dirFd) {
#ifdef __linux__
    struct stat info {};
    if (::fstat(dirFd, &info) != 0 || info.st_nlink != 2) return false;
    struct statfs fileSystem {};
    if (::fstatfs(dirFd, &fileSystem) != 0) return false;
    constexpr long kExt = 0xEF53, kXfs = 0x58465342, kTmpfs = 0x01021994;
    const long type = static_cast<long>(fileSystem.f_type);
    return type == kExt || type == kXfs || type == kTmpfs;
#else
    (void)dirFd;
    return false;
#endif
}

FolderState subfolderNamesOf(const QString& folder, QStringList& names) {
    const QByteArray encoded = EncodeNativeName(folder);
    DIR* dir = ::opendir(encoded.constData());
    if (!dir) {
        struct stat info {};
        const bool isFolder = ::stat(encoded.constData(), &info) == 0 && S_ISDIR(info.st_mode);
        return isFolder ? FolderState::Unreadable : FolderState::Missing;
    }
    const int dirFd = ::dirfd(dir);
    if (countsSubfolderLinks(dirFd)) {
        ::closedir(dir);
        return FolderState::Readable;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        bool folderEntry = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            folderEntry = ::fstatat(dirFd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        if (folderEntry) names.append(DecodeNativeName(name, std::strlen(name)));
    }
    ::closedir(dir);
    return FolderState::Readable;
}

bool isHiddenFolder(const QString& /*folder*/, const QString& name) {
    return name.startsWith(QLatin1Char('.'));
}

// Qt reads user-dirs.dirs only; a desktop session may give the folder in the environment,
// which xdg-user-dir lets win.
QString musicFolderPath() {
    const QString given = qEnvironmentVariable("XDG_MUSIC_DIR");
    if (given.startsWith(QLatin1Char('/'))) return given;
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

// POSIX names have one spelling.
QString spelledPath(const QString& path) { return path; }

// inotify holds no folder open.
bool watchHoldsFolders() { return false; }

// renameat2 refuses a taken name in the same call; a file system without it gets the check
// and the rename one after the other.
bool renameWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = EncodeNativeName(from);
    const QByteArray target = EncodeNativeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    struct stat info {};
    if (::lstat(target.constData(), &info) == 0) return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

}  // namespace kw::native

namespace kw {

bool RenameReplacing(const QString& from, const QString& to) {
    return ::rename(EncodeNativeName(from).constData(), EncodeNativeName(to).constData()) == 0;
}

}  // namespace kw

namespace kw::native {

std::optional<quint64> fileSizeOf(const QString& path) {
    struct stat info {};
    if (::stat(EncodeNativeName(path).constData(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<quint64>(info.st_size);
}

QString crashName(int code) {
    const char* abbreviation = ::sigabbrev_np(code);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation) : QString();
}

namespace {

// A child's command line and environment as the bytes the system takes: the exact bytes of
// each name, also where they are not UTF-8. Made before the child starts, which may only
// call exec.
struct NativeCommand {
    std::vector<QByteArray> words;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

std::shared_ptr<const NativeCommand> nativeCommand(const ProcessRequest& request,
                                                   const QProcessEnvironment& environment) {
    auto command = std::make_shared<NativeCommand>();
    command->words.push_back(EncodeNativeName(request.program));
    for (const QString& argument : request.arguments)
        command->words.push_back(EncodeNativeName(argument));
    const std::size_t argumentCount = command->words.size();
    for (const QString& variable : environment.toStringList())
        command->words.push_back(EncodeNativeName(variable));
    // The pointers are taken once every word is in place.
    for (std::size_t i = 0; i < command->words.size(); ++i)
        (i < argumentCount ? command->argv : command->envp).push_back(command->words[i].data());
    command->argv.push_back(nullptr);
    command->envp.push_back(nullptr);
    return command;
}

class SpawnedChild;

// The children's error streams and exit notices reach the event loop through one epoll set
// with one notifier: a start adds its two descriptors to the set instead of making (and at
// its end deleting) two notifiers of its own, and one zero-time ask of the system tells what
// every child did.
class ChildWatch {
public:
    enum class Stream { Error, Exit };

    // The watch of the calling thread, made on first use; it goes with the last child that
    // holds it. Nothing when the system gives no epoll set.
    static std::shared_ptr<ChildWatch> ofThisThread() {
        thread_local std::weak_ptr<ChildWatch> current;
        std::shared_ptr<ChildWatch> watch = current.lock();
        if (watch) return watch;
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (epoll < 0) return nullptr;
        watch.reset(new ChildWatch(epoll));
        current = watch;
        return watch;
    }
    ~ChildWatch() {
        notifier_.reset();
        ::close(epoll_);
    }
    ChildWatch(const ChildWatch&) = delete;
    ChildWatch& operator=(const ChildWatch&) = delete;

    quint64 enrol(SpawnedChild* child) {
        const quint64 id = nextId_++;
        children_.insert(id, child);
        return id;
    }
    void leave(quint64 id) { children_.remove(id); }
    bool watch(int fd, quint64 id, Stream stream) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u64 = id << 1 | (stream == Stream::Exit ? 1 : 0);
        return ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) == 0;
    }
    // Before the descriptor closes: a copy a concurrent start still holds would keep it in
    // the set.
    void unwatch(int fd) { ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr); }
    // Hands each ready descriptor to its child, without waiting; what is still ready after
    // that comes with the next pass of the event loop.
    void poll();

private:
    explicit ChildWatch(int epoll)
        : epoll_(epoll),
          notifier_(std::make_unique<QSocketNotifier>(epoll, QSocketNotifier::Read)) {
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                         [this] { poll(); });
    }

    int epoll_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QHash<quint64, SpawnedChild*> children_;
    quint64 nextId_ = 1;
};

// A child started by a vfork-like clone (spawnChild), which costs a fraction of a fork of
// this large program. Its end is seen through a pidfd where the kernel has them
// (Linux 5.3 on), otherwise by the zero-time poll alone.
class SpawnedChild : public ChildProcess {
public:
    explicit SpawnedChild(ExitNotice onExit) : onExit_(std::move(onExit)) {}
    ~SpawnedChild() override {
        // A running child is left running (coders outlive the program); only our ends go.
        closeErrorStream();
        closePidFd();
        if (watch_) watch_->leave(id_);
    }

    bool start(const ProcessRequest& request);

    bool running() override {
        if (exit_) return false;
        // The watch has the exit as soon as the kernel tells it.
        if (watch_ && pidFd_ >= 0) {
            watch_->poll();
            return !exit_;
        }
        drain();
        return !reap();
    }

    void kill() override {
        if (exit_) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid_, &status, 0);
        } while (got < 0 && errno == EINTR);
        ended(status, got == pid_);
    }

    std::optional<ProcessExit> exit() const override { return exit_; }
    QByteArray errorTail() const override { return tail_; }

    void onReady(ChildWatch::Stream stream) {
        if (stream == ChildWatch::Stream::Error) {
            drain();
        } else if (!exit_ && reap()) {
            onExit_();
        }
    }

private:
    // True once the child has ended (and its end is known).
    bool reap() {
        if (exit_) return true;
        int status = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid_, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == 0) return false;
        ended(got == pid_ ? status : 0, got == pid_);
        return true;
    }
    void drain() {
        if (errorFd_ < 0) return;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(errorFd_, buffer, sizeof buffer);
            if (n > 0) {
                appendBounded(tail_, QByteArray(buffer, n), QtPlatform::kErrorTailBytes);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n == 0) closeErrorStream();  // every writer has gone
            return;
        }
    }
    void closeErrorStream() {
        if (errorFd_ < 0) return;
        if (watch_) watch_->unwatch(errorFd_);
        ::close(errorFd_);
        errorFd_ = -1;
    }
    void closePidFd() {
        if (pidFd_ < 0) return;
        if (watch_) watch_->unwatch(pidFd_);
        ::close(pidFd_);
        pidFd_ = -1;
    }
    void ended(int status, bool known) {
        drain();
        closeErrorStream();
        closePidFd();
        ProcessExit exit;
        if (known && WIFSIGNALED(status)) {
            exit.crashed = true;
            exit.code = WTERMSIG(status);
            exit.crashName = crashName(exit.code);
        } else {
            exit.code = known ? WEXITSTATUS(status) : 0;
        }
        exit_ = exit;
    }

    pid_t pid_ = -1;
    int errorFd_ = -1;
    int pidFd_ = -1;
    std::shared_ptr<ChildWatch> watch_;
    quint64 id_ = 0;
    std::optional<ProcessExit> exit_;
    QByteArray tail_;
    ExitNotice onExit_;
};

void ChildWatch::poll() {
    epoll_event events[32];
    int n = 0;
    do {
        n = ::epoll_wait(epoll_, events, 32, 0);
    } while (n < 0 && errno == EINTR);
    for (int i = 0; i < n; ++i) {
        // A child's handlers never end another child, but one may be gone since the ask.
        SpawnedChild* child = children_.value(events[i].data.u64 >> 1);
        if (child) child->onReady((events[i].data.u64 & 1) ? Stream::Exit : Stream::Error);
    }
}

// What a child does between its clone and its exec. Until then it shares the program's
// memory (and the starting thread's errno), so it must run none of the program's signal
// handlers: every signal stays blocked until each is back to its default. Signals blocked or
// ignored here (SIGPIPE, for one) are the child's own business after that.
struct ChildStart {
    char* const* argv;
    char* const* envp;
    int nullDevice;
    int errorStream;
    int failure;  // the errno of what failed; 0 once the exec ran
};

__attribute__((no_sanitize("address"))) int startedChild(void* data) {
    auto* start = static_cast<ChildStart*>(data);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &byDefault, nullptr);
    if (::dup2(start->nullDevice, STDIN_FILENO) < 0 ||
        ::dup2(start->nullDevice, STDOUT_FILENO) < 0 ||
        ::dup2(start->errorStream, STDERR_FILENO) < 0) {
        start->failure = errno;
        ::_exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(start->argv[0], start->argv, start->envp);
    start->failure = errno;
    ::_exit(127);
}

// A descriptor of ours above the standard three, so that the child's dup2 onto them never
// takes one it still needs.
int aboveStandardStreams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

// posix_spawn maps a fresh stack for every child and asks the descriptor limit for every file
// action; the children of a thread start on one stack that stays, with /dev/null opened once.
// The clone shares memory and waits for the child's exec, as posix_spawn's does.
constexpr std::size_t kChildStackBytes = 64 * 1024;

pid_t spawnChild(const NativeCommand& command, int errorStream) {
    struct Launcher {
        std::unique_ptr<char[]> stack = std::make_unique<char[]>(kChildStackBytes);
        int nullDevice = aboveStandardStreams(::open("/dev/null", O_RDWR | O_CLOEXEC));
        ~Launcher() {
            if (nullDevice >= 0) ::close(nullDevice);
        }
    };
    thread_local Launcher launcher;
    if (launcher.nullDevice < 0) return -1;
    ChildStart start{command.argv.data(), command.envp.data(), launcher.nullDevice, errorStream, 0};
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    // The stack grows down from the end of the buffer, which new[] aligns for any type.
    const pid_t pid = ::clone(startedChild, launcher.stack.get() + kChildStackBytes,
                              CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    if (pid < 0) return -1;
    if (start.failure != 0) {
        // The child has already ended.
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return pid;
}

bool SpawnedChild::start(const ProcessRequest& request) {
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return false;
    errorPipe[0] = aboveStandardStreams(errorPipe[0]);
    errorPipe[1] = aboveStandardStreams(errorPipe[1]);
    if (errorPipe[0] < 0 || errorPipe[1] < 0) {
        if (errorPipe[0] >= 0) ::close(errorPipe[0]);
        if (errorPipe[1] >= 0) ::close(errorPipe[1]);
        return false;
    }
    // Coders get no variable at all; players get the few a sound client needs.
    const auto command = nativeCommand(request, childEnvironment(request.environment));
    pid_ = spawnChild(*command, errorPipe[1]);
    ::close(errorPipe[1]);
    if (pid_ < 0) {
        ::close(errorPipe[0]);
        return false;
    }
    errorFd_ = errorPipe[0];
    // The read end alone: the child's end must block when the pipe is full.
    ::fcntl(errorFd_, F_SETFL, O_NONBLOCK);
#ifdef SYS_pidfd_open
    // Closed on exec by the system itself.
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
#endif
    watch_ = ChildWatch::ofThisThread();
    if (!watch_) return true;
    id_ = watch_->enrol(this);
    const bool watched = watch_->watch(errorFd_, id_, ChildWatch::Stream::Error) &&
                         (pidFd_ < 0 || watch_->watch(pidFd_, id_, ChildWatch::Stream::Exit));
    if (!watched) {
        // The zero-time poll alone then reads the stream and sees the end.
        watch_->unwatch(errorFd_);
        if (pidFd_ >= 0) watch_->unwatch(pidFd_);
        watch_->leave(id_);
        watch_.reset();
    }
    return true;
}

}  // namespace

std::unique_ptr<ChildProcess> startChild(const ProcessRequest& request, ExitNotice onExit) {
    auto child = std::make_unique<SpawnedChild>(std::move(onExit));
    if (!child->start(request)) return nullptr;
    return child;
}

void prepareProcess(QProcess& process, const ProcessRequest& request) {
    process.setProgram(request.program);
    process.setArguments(request.arguments);
    // QProcess passes names through the locale's codec, which loses bytes that are not
    // UTF-8; such a command line is run by the child itself with the exact bytes. Should
    // that exec fail, QProcess's own one fails the same way and reports it.
    const bool escaped = HasEscapedBytes(request.program) ||
                         std::any_of(request.arguments.cbegin(), request.arguments.cend(),
                                     [](const QString& a) { return HasEscapedBytes(a); });
    if (!escaped || !request.program.contains(QLatin1Char('/'))) return;
    const QProcessEnvironment environment = process.processEnvironment();
    const bool inherit = environment.inheritsFromParent();
    const auto command = nativeCommand(request, environment);
    process.setChildProcessModifier([command, inherit] {
        ::execve(command->argv[0], command->argv.data(), inherit ? environ : command->envp.data());
    });
}

// No sound call of the system's own: the program plays through Qt Multimedia.
bool playSound(const QString&) { return false; }

void stopSound() {}

}  // namespace kw::native

// --- the ANSI code page: none here, both directions are UTF-8 ------------------------------

namespace kw {

QByteArray ToAnsiCodePage(QStringView text) { return text.toUtf8(); }
QString FromAnsiCodePage(QByteArrayView bytes) { return QString::fromUtf8(bytes); }
bool HasAnsiCodePage() { return false; }

// --- code pages: ICU's converters, through Qt -------------------------------------------------

std::optional<QString> DecodeCodePage(QByteArrayView bytes, const CodePage& coding) {
    QStringDecoder decoder(coding.name);
    if (!decoder.isValid()) return std::nullopt;
    return decoder.decode(bytes);
}

// --- command-line tools ---------------------------------------------------------------------

QStringList toolArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << DecodeNativeName(argv[i], std::strlen(argv[i]));
    return arguments;
}

// Standard output has no text mode here.
void useBinaryStandardOutput() {}

}  // namespace kw

// --- ReadOnlyFile -------------------------------------------------------------------------

namespace kw {

// The name was a regular file when the folder was listed, but may be anything by now: a
// blocking open of a FIFO waits for a writer for ever. Opening without blocking and then
// asking the opened descriptor (not the name, which can change again) what it is keeps
// every special file out.
bool ReadOnlyFile::open(const QString& path) {
    close();
    const int fd =
        ::open(EncodeNativeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
        const ssize_t got =
            ::pread(static_cast<int>(handle_), into + done, static_cast<size_t>(size - done),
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
