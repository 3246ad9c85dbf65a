#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>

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

QString crashName(int code) {
    const char* abbreviation = ::sigabbrev_np(code);
    return abbreviation ? QStringLiteral("SIG") + QString::fromLatin1(abbreviation) : QString();
}

namespace {

// The bytes the system takes for a path or an argument. Every argument and path of a child
// goes through here, so a change of the conversion is one change.
QByteArray nativeArgument(const QString& text) { return QFile::encodeName(text); }

// A child started with posix_spawn: the system's vfork-like start costs a fraction of a
// fork of this large program. Its end is seen through a pidfd where the kernel has them
// (Linux 5.3 on), otherwise by the zero-time poll alone.
class SpawnedChild : public ChildProcess {
public:
    explicit SpawnedChild(ExitNotice onExit) : onExit_(std::move(onExit)) {}
    ~SpawnedChild() override {
        // A running child is left running (coders outlive the program); only our ends go.
        errorNotifier_.reset();
        exitNotifier_.reset();
        if (errorFd_ >= 0) ::close(errorFd_);
        if (pidFd_ >= 0) ::close(pidFd_);
    }

    bool start(const ProcessRequest& request);

    bool running() override {
        if (exit_) return false;
        drain();
        int status = 0;
        pid_t got = 0;
        do {
            got = ::waitpid(pid_, &status, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == 0) return true;
        ended(got == pid_ ? status : 0, got == pid_);
        return false;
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

private:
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
        retire(errorNotifier_);
        ::close(errorFd_);
        errorFd_ = -1;
    }
    // A notifier may be the one whose signal is running: it goes once the event loop is back.
    static void retire(std::unique_ptr<QSocketNotifier>& notifier) {
        if (!notifier) return;
        notifier->setEnabled(false);
        notifier.release()->deleteLater();
    }
    void ended(int status, bool known) {
        drain();
        if (errorFd_ >= 0) closeErrorStream();
        retire(exitNotifier_);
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
    std::unique_ptr<QSocketNotifier> errorNotifier_;
    std::unique_ptr<QSocketNotifier> exitNotifier_;
    std::optional<ProcessExit> exit_;
    QByteArray tail_;
    ExitNotice onExit_;
};

bool SpawnedChild::start(const ProcessRequest& request) {
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) return false;
    const QByteArray program = nativeArgument(request.program);
    QList<QByteArray> words{program};
    for (const QString& argument : request.arguments) words << nativeArgument(argument);
    std::vector<char*> argv;
    for (QByteArray& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    char* noVariables[] = {nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorPipe[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Signals blocked or ignored here (SIGPIPE, for one) are the child's own business.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int failed =
        ::posix_spawn(&pid_, program.constData(), &actions, &attributes, argv.data(), noVariables);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(errorPipe[1]);
    if (failed != 0) {
        ::close(errorPipe[0]);
        return false;
    }
    errorFd_ = errorPipe[0];
    ::fcntl(errorFd_, F_SETFL, ::fcntl(errorFd_, F_GETFL) | O_NONBLOCK);
    errorNotifier_ = std::make_unique<QSocketNotifier>(errorFd_, QSocketNotifier::Read);
    QObject::connect(errorNotifier_.get(), &QSocketNotifier::activated, errorNotifier_.get(),
                     [this] { drain(); });
#ifdef SYS_pidfd_open
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
#endif
    if (pidFd_ >= 0) {
        ::fcntl(pidFd_, F_SETFD, FD_CLOEXEC);
        exitNotifier_ = std::make_unique<QSocketNotifier>(pidFd_, QSocketNotifier::Read);
        QObject::connect(exitNotifier_.get(), &QSocketNotifier::activated, exitNotifier_.get(),
                         [this] {
                             if (!running()) onExit_();
                         });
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
