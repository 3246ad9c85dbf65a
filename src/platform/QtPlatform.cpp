#include "QtPlatform.h"

#include "TextOrder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <cstdio>

namespace kw {

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() {
    // Coders outlive the program by design; only our bookkeeping goes.
    for (auto& child : children_) {
        if (child->process && child->process->state() != QProcess::NotRunning) {
            child->process->setParent(nullptr);
            (void)child->process.release();
        }
    }
}

PathStyle QtPlatform::pathStyle() const {
    QStringList mounts;
    if (native::pathFlavour() == PathFlavour::Posix) {
        for (const DriveInfo& drive : drives()) mounts << drive.drive;
    }
    return PathStyle(native::pathFlavour(), mounts);
}

QString QtPlatform::programFolder() const {
    // Qt gives "/" on every system; the program's paths use the system's own separator.
    return QDir::toNativeSeparators(
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

bool QtPlatform::acquireSingleInstance() {
#ifdef Q_OS_WIN
    // A lock file names its holder by process id, which Windows reuses: after a crash a new
    // instance could find its own id in the old file and refuse to start.
    instanceMutex_ = native::instanceMutex();
    return instanceMutex_ != nullptr;
#endif
    instanceLock_ = std::make_unique<QLockFile>(native::instanceLockPath());
    instanceLock_->setStaleLockTime(0);
    return instanceLock_->tryLock(0);
}

std::optional<quint32> QtPlatform::fileSizeByName(const QString& path) const {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return std::nullopt;
    return static_cast<quint32>(static_cast<quint64>(info.size()) & 0xFFFFFFFFu);
}

bool QtPlatform::fileExists(const QString& path) const {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

DeleteResult QtPlatform::deleteFile(const QString& path) {
    QFile file(path);
    if (file.remove()) return DeleteResult::Deleted;
    const QFileInfo info(path);
    if (!info.isWritable() || file.error() == QFileDevice::PermissionsError) {
        return DeleteResult::AccessDenied;
    }
    return DeleteResult::Failed;
}

int QtPlatform::processorCount() const { return QThread::idealThreadCount(); }

FreeSpace QtPlatform::freeSpace(const QString& folder) const {
#ifdef Q_OS_WIN
    return native::diskFreeSpace(folder);
#endif
    const QStorageInfo storage(folder);
    if (!storage.isValid() || !storage.isReady()) return {};
    const qint64 available = storage.bytesAvailable();
    if (available < 0) return {};
    return FreeSpace{1, 1, static_cast<quint64>(available)};
}

QList<DriveInfo> QtPlatform::drives() const {
#ifdef Q_OS_WIN
    // Every drive letter, also a drive without a medium: the drive list offers it and
    // reports it as not ready when chosen.
    return native::logicalDrives();
#endif
    QList<DriveInfo> result;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString type = QString::fromLatin1(volume.fileSystemType());
        if (!native::isRealFileSystem(type)) continue;
        // Containers bind-mount single files (/etc/hosts); only folders can be drives.
        if (!QFileInfo(volume.rootPath()).isDir()) continue;
        QString drive = volume.rootPath();
        if (native::pathFlavour() == PathFlavour::Windows) drive = drive.left(2);
        // A folder mounted over twice is one drive.
        const bool seen = std::any_of(result.cbegin(), result.cend(),
                                      [&](const DriveInfo& d) { return d.drive == drive; });
        if (seen) continue;
        const QString device = QString::fromLocal8Bit(volume.device());
        result.append(DriveInfo{drive, native::driveTypeOf(drive, type, device)});
    }
    std::sort(result.begin(), result.end(),
              [](const DriveInfo& a, const DriveInfo& b) { return a.drive < b.drive; });
    return result;
}

DriveType QtPlatform::driveType(const QString& drive) const {
    for (const DriveInfo& info : drives()) {
        if (info.drive.compare(drive, Qt::CaseInsensitive) == 0) return info.type;
    }
    return DriveType::Fixed;
}

SubfolderListing QtPlatform::listSubfolders(const QString& folder) const {
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir()) {
        const QString root = pathStyle().rootOfPath(folder);
        const bool rootMissing = !QFileInfo(root).isDir();
        return {rootMissing ? FolderListStatus::DriveNotReady : FolderListStatus::FolderNotFound, {}};
    }
    QDir dir(folder);
    // An unreadable folder lists as empty, but a drive whose root cannot be read is not ready.
    if (!dir.isReadable()) {
        const PathStyle style = pathStyle();
        const bool isRoot = style.withTrailingSeparator(folder) == style.rootOfPath(folder);
        return {isRoot ? FolderListStatus::DriveNotReady : FolderListStatus::Ok, {}};
    }
    SubfolderListing listing;
    // Only the separator is needed here; pathStyle() would read the mount table each time.
    const QString base = PathStyle(native::pathFlavour()).withTrailingSeparator(folder);
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    listing.fullPaths.reserve(names.size());
    for (const QString& name : names) listing.fullPaths.append(base + name);
    return listing;
}

namespace {
bool isListedName(const QString& name, const QString& extension) {
    return !name.startsWith(QLatin1Char('.')) && name.size() >= extension.size() &&
           name.endsWith(extension, Qt::CaseInsensitive);
}
}  // namespace

// A list fill enumerates folders of thousands of files: the system's own listing with the
// entry types it already knows, and a plain suffix test, cost a fraction of QDirIterator.
QStringList QtPlatform::listFiles(const QString& folder, const QString& extension) const {
    QStringList names = native::fileNamesOf(folder);
    names.removeIf([&extension](const QString& name) { return !isListedName(name, extension); });
    SortInTextOrder(names);
    return names;
}


ProcessHandle QtPlatform::startProcess(const ProcessRequest& request) {
    auto child = std::make_shared<Child>();
    child->process = std::make_unique<QProcess>();
    QProcess& process = *child->process;
    process.setProcessEnvironment(QProcessEnvironment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    native::prepareProcess(process, request);
    Child* raw = child.get();
    QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                     [this, raw] { drainErrorStream(*raw); });
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) return 0;
    const ProcessHandle handle = nextHandle_++;
    children_.insert(handle, std::move(child));
    QObject::connect(&process, &QProcess::finished, noticeContext_.get(), [this, handle] {
        // Queued, so a handler may release the process whose signal this is.
        QMetaObject::invokeMethod(noticeContext_.get(), [this, handle] { notifyExit(handle); },
                                  Qt::QueuedConnection);
    });
    return handle;
}

int QtPlatform::subscribeProcessExits(std::function<void(ProcessHandle)> handler) {
    const int token = nextExitToken_++;
    exitHandlers_.insert(token, std::move(handler));
    return token;
}

void QtPlatform::unsubscribeProcessExits(int token) { exitHandlers_.remove(token); }

void QtPlatform::notifyExit(ProcessHandle handle) {
    // A copy, so a handler may unsubscribe while it runs.
    const auto handlers = exitHandlers_;
    for (const auto& handler : handlers) handler(handle);
}

void QtPlatform::drainErrorStream(Child& child) {
    child.errorTail += child.process->readAllStandardError();
    if (child.errorTail.size() > kErrorTailBytes) {
        child.errorTail = child.errorTail.right(kErrorTailBytes);
    }
}

bool QtPlatform::processRunning(ProcessHandle handle) {
    const auto found = children_.constFind(handle);
    if (found == children_.constEnd()) return false;
    Child& child = **found;
    if (child.process->state() == QProcess::NotRunning) return false;
    // A zero-time wait lets QProcess notice an exit without an event-loop pass.
    if (child.process->waitForFinished(0)) {
        drainErrorStream(child);
        return false;
    }
    drainErrorStream(child);
    return child.process->state() != QProcess::NotRunning;
}

void QtPlatform::terminateProcess(ProcessHandle handle) {
    const auto found = children_.constFind(handle);
    if (found == children_.constEnd()) return;
    QProcess& process = *(*found)->process;
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(5000);
}

QString QtPlatform::processErrorTail(ProcessHandle handle) const {
    const auto found = children_.constFind(handle);
    if (found == children_.constEnd()) return {};
    const QByteArray& tail = (*found)->errorTail;
    // Start at a line boundary so the tooltip never begins mid-line.
    const qsizetype firstBreak = tail.size() >= kErrorTailBytes ? tail.indexOf('\n') : -1;
    const QByteArray whole = firstBreak >= 0 ? tail.mid(firstBreak + 1) : tail;
    return QString::fromLocal8Bit(whole).trimmed();
}

void QtPlatform::releaseProcess(ProcessHandle handle) {
    const auto found = children_.find(handle);
    if (found == children_.end()) return;
    if ((*found)->process->state() != QProcess::NotRunning) return;
    children_.erase(found);
}

double QtPlatform::timeOfDay() const {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

bool QtPlatform::openDocument(const QString& path) {
    Q_UNUSED(path);
    return false;
}

void QtPlatform::beep() {}

bool QtPlatform::playWav(const QString& path) {
#ifdef Q_OS_WIN
    return native::playSound(path);
#endif
    Q_UNUSED(path);
    return false;
}

void QtPlatform::stopWav() {
#ifdef Q_OS_WIN
    native::stopSound();
#endif
}

MessageAnswer QtPlatform::showMessage(const QString& text, const QString& caption, MessageIcon,
                                      MessageButtons buttons) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

void QtPlatform::setBusyPointer(bool) {}

}  // namespace kw
