/*
 * Carries out the platform services with QtCore and hands what differs between systems to the
 * functions of namespace native. Child processes are tracked by number: a successful start files
 * the child under a fresh handle, later calls look it up there, and releasing drops it once it has
 * ended. An exit travels from the child's notice through the event loop to the subscribed
 * handlers, so nothing is announced unless the loop runs. Folder listings filter what the native
 * visitors report. Some desktop services do nothing here or write to the error stream.
 */
#include "QtPlatform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <limits>

#include "TextOrder.h"

namespace kw {

QtPlatform::QtPlatform() = default;

// Coders outlive the program by design: a child still running is left running.
QtPlatform::~QtPlatform() = default;

// On POSIX the mount points are part of the style, so each call lists the drives anew. Elsewhere
// the list stays empty.
PathStyle QtPlatform::pathStyle() const {
    QStringList mounts;
    if (native::pathFlavour() == PathFlavour::Posix) {
        for (const DriveInfo& drive : drives()) mounts << drive.drive;
    }
    return PathStyle(native::pathFlavour(), mounts);
}

// The canonical path follows symbolic links, so a program started through a link reports the
// folder of the real file, and programLayout looks for the other parts beside that one.
QString QtPlatform::programFolder() const {
    // Qt gives "/" on every system; the program's paths use the system's own separator.
    return QDir::toNativeSeparators(
        QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

ProgramLayout QtPlatform::programLayout() const {
    LayoutEnvironment environment;
    environment.folderExists = [](const QString& folder) { return QFileInfo(folder).isDir(); };
    // An unset variable gives an empty string, which is no absolute path, so the layout falls back
    // to .config in the home folder.
    environment.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    environment.home = QDir::homePath();
    return DecideProgramLayout(pathStyle(), programFolder(), environment);
}

bool QtPlatform::acquireSingleInstance() {
    // The old hold goes first, so that asking again while holding it succeeds.
    instance_.reset();
    instance_ = native::holdSingleInstance();
    return instance_ != nullptr;
}

std::shared_ptr<void> QtPlatform::holdFileLock(const QString& path) {
    return native::holdFileLock(path);
}

// Only the low 32 bits of the size are returned: a file of 4294967301 bytes, 4 GiB and 5, reports
// 5. An empty result means that no size could be had, which differs from a size of 0.
std::optional<quint32> QtPlatform::fileSizeByName(const QString& path) const {
    const std::optional<quint64> size = native::fileSizeOf(path);
    if (!size) return std::nullopt;
    return static_cast<quint32>(*size & 0xFFFFFFFFu);
}

std::optional<qint64> QtPlatform::modifiedTime(const QString& path) const {
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    return info.lastModified().toMSecsSinceEpoch();
}

bool QtPlatform::fileExists(const QString& path) const {
    return native::fileSizeOf(path).has_value();
}

// The removal is tried without checks beforehand; the file is examined only after a failure, to
// tell a permission problem from other causes.
DeleteResult QtPlatform::deleteFile(const QString& path) {
    QFile file(path);
    if (file.remove()) return DeleteResult::Deleted;
    const QFileInfo info(path);
    if (!info.isWritable() || file.error() == QFileDevice::PermissionsError) {
        return DeleteResult::AccessDenied;
    }
    return DeleteResult::Failed;
}

bool QtPlatform::moveToTrash(const QString& path) { return native::moveToTrash(path); }

bool QtPlatform::renameFile(const QString& from, const QString& to) {
    return native::renameWithoutReplacing(from, to);
}

int QtPlatform::processorCount() const { return QThread::idealThreadCount(); }

FreeSpace QtPlatform::freeSpace(const QString& folder) const { return native::freeSpaceOf(folder); }

QList<DriveInfo> QtPlatform::drives() const { return native::driveList(); }

QString QtPlatform::homeFolder() const { return QDir::toNativeSeparators(QDir::homePath()); }

QString QtPlatform::musicFolder() const {
    return QDir::toNativeSeparators(QDir::cleanPath(native::musicFolderPath()));
}

QString QtPlatform::spelledPath(const QString& path) const { return native::spelledPath(path); }
bool QtPlatform::watchHoldsFolders() const { return native::watchHoldsFolders(); }

// Case is ignored, so "c:" finds "C:". A drive that is not in the list counts as Fixed.
DriveType QtPlatform::driveType(const QString& drive) const {
    for (const DriveInfo& info : drives()) {
        if (info.drive.compare(drive, Qt::CaseInsensitive) == 0) return info.type;
    }
    return DriveType::Fixed;
}

SubfolderListing QtPlatform::listSubfolders(const QString& folder) const {
    QStringList names;
    switch (native::subfolderNamesOf(folder, names)) {
        case native::FolderState::Missing: {
            // The root decides what the caller is told: if it is gone too, the drive is at fault,
            // otherwise just the folder.
            const QString root = pathStyle().rootOfPath(folder);
            const bool rootMissing = !QFileInfo(root).isDir();
            return {
                rootMissing ? FolderListStatus::DriveNotReady : FolderListStatus::FolderNotFound,
                {}};
        }
        case native::FolderState::Unreadable: {
            // An unreadable folder lists as empty, but a drive whose root cannot be read is
            // not ready.
            const PathStyle style = pathStyle();
            const bool isRoot = style.withTrailingSeparator(folder) == style.rootOfPath(folder);
            return {isRoot ? FolderListStatus::DriveNotReady : FolderListStatus::Ok, {}};
        }
        case native::FolderState::Readable:
            break;
    }
    SortInTextOrder(names);
    SubfolderListing listing;
    // Only the separator is needed here; pathStyle() would read the mount table each time.
    const QString base = PathStyle(native::pathFlavour()).withTrailingSeparator(folder);
    // The two lists run in step: hidden[i] belongs to fullPaths[i]. Both are filled in one pass
    // over the sorted names, so sorting must come before it.
    listing.fullPaths.reserve(names.size());
    listing.hidden.reserve(names.size());
    for (const QString& name : names) {
        listing.fullPaths.append(base + name);
        listing.hidden.append(native::isHiddenFolder(base, name));
    }
    return listing;
}

namespace {
// The extension is compared as plain text and has to bring its own dot: ".wav" takes "Song.WAV"
// but not "Songwav". Names that begin with a dot are refused, so a file called just ".wav" is not
// listed.
bool isListedName(const QString& name, const QString& extension) {
    return !name.startsWith(QLatin1Char('.')) && name.size() >= extension.size() &&
           name.endsWith(extension, Qt::CaseInsensitive);
}
}  // namespace

// A list fill enumerates folders of thousands of files: the system's own listing with the
// entry types it already knows, and a plain suffix test, cost a fraction of QDirIterator.
QStringList QtPlatform::listFiles(const QString& folder, const QString& extension) const {
    QStringList names;
    // The result of the visit is not looked at, so a folder that cannot be opened gives an empty
    // list, just like one without a match.
    native::visitFileNames(folder, [&](const QString& name) {
        if (isListedName(name, extension)) names.append(name);
        return true;
    });
    SortInTextOrder(names);
    return names;
}

bool QtPlatform::visitFiles(const QString& folder,
                            const std::function<bool(const QString& name)>& visit) const {
    return native::visitFileNames(folder, [&](const QString& name) {
        // True means go on, so a dot name is passed over without ending the listing. For other
        // names the caller's own answer decides.
        return name.startsWith(QLatin1Char('.')) || visit(name);
    });
}

bool QtPlatform::visitEntries(
    const QString& folder,
    const std::function<bool(const QString& name, FolderEntry entry)>& visit) const {
    return native::visitFolderEntries(folder, visit);
}

// The final true asks for dot files as well, since the prefix itself may begin with a dot. The
// match is case-sensitive, and the names stay in the system's order.
QStringList QtPlatform::filesBeginningWith(const QString& folder, const QString& prefix) const {
    QStringList names;
    native::visitFileNames(
        folder,
        [&](const QString& name) {
            if (name.startsWith(prefix)) names.append(name);
            return true;
        },
        true);
    return names;
}

namespace native {
// Begins with an empty environment, not a copy of the program's own. A sound client gets just the
// listed variables, and one that the program lacks stays absent instead of being passed on empty.
QProcessEnvironment childEnvironment(ProcessEnvironment kind) {
    QProcessEnvironment environment;
    if (kind != ProcessEnvironment::SoundClient) return environment;
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"XDG_RUNTIME_DIR", "PULSE_SERVER", "PULSE_COOKIE", "PIPEWIRE_RUNTIME_DIR", "HOME"}) {
        const QString key = QString::fromLatin1(name);
        if (own.contains(key)) environment.insert(key, own.value(key));
    }
    return environment;
}
}  // namespace native

ProcessHandle QtPlatform::startProcess(const ProcessRequest& request) {
    // The handle is fixed before the start because the exit notice has to carry it. The counter
    // moves on only after success, so a failed start uses up no number; 0 can stand for failure
    // since numbering begins at 1.
    const ProcessHandle handle = nextHandle_;
    // Queued, so a handler may release the process whose notice this is; a notice still
    // queued when the platform goes is dropped with its context.
    QObject* context = noticeContext_.get();
    auto onExit = [this, context, handle] {
        QMetaObject::invokeMethod(
            context, [this, handle] { notifyExit(handle); }, Qt::QueuedConnection);
    };
    std::unique_ptr<native::ChildProcess> child = native::startChild(request, onExit);
    if (!child) return 0;
    ++nextHandle_;
    children_.insert(handle, std::move(child));
    return handle;
}

// Tokens count up and are not handed out again, so unsubscribing twice with the same token cannot
// remove a later subscriber.
int QtPlatform::subscribeProcessExits(std::function<void(ProcessHandle)> handler) {
    const int token = nextExitToken_++;
    exitHandlers_.insert(token, std::move(handler));
    return token;
}

void QtPlatform::unsubscribeProcessExits(int token) { exitHandlers_.remove(token); }

void QtPlatform::watchEndRequests(std::function<void()> handler) {
    // The old watch has to end first: a plain assignment would set up the new one while the old
    // still exists.
    endWatch_.reset();
    endWatch_ = native::watchEndSignals(std::move(handler));
}

void QtPlatform::notifyExit(ProcessHandle handle) {
    // A copy, so a handler may unsubscribe while it runs.
    const auto handlers = exitHandlers_;
    // A hash has no fixed order, so handlers must not rely on whose turn comes first. One that is
    // unsubscribed by another during this round is still called, because the copy holds it.
    for (const auto& handler : handlers) handler(handle);
}

// An unknown or released handle counts as not running.
bool QtPlatform::processRunning(ProcessHandle handle) {
    const auto found = children_.constFind(handle);
    return found != children_.constEnd() && (*found)->running();
}

// The child stays in the table after the kill, so its exit and error tail can be read until
// releaseProcess.
void QtPlatform::terminateProcess(ProcessHandle handle) {
    const auto found = children_.constFind(handle);
    if (found != children_.constEnd() && (*found)->running()) (*found)->kill();
}

QString QtPlatform::processErrorTail(ProcessHandle handle) const {
    const auto found = children_.constFind(handle);
    if (found == children_.constEnd()) return {};
    // A tail below the limit is the whole output and is kept from its first byte. At 2048 bytes
    // the front may have been cut: a tail that begins "ng file", then a break and "Error 3",
    // yields "Error 3". Without any break the full tail is used.
    const QByteArray tail = (*found)->errorTail();
    // Start at a line boundary so the tooltip never begins mid-line.
    const qsizetype firstBreak = tail.size() >= kErrorTailBytes ? tail.indexOf('\n') : -1;
    const QByteArray whole = firstBreak >= 0 ? tail.mid(firstBreak + 1) : tail;
    return QString::fromLocal8Bit(whole).trimmed();
}

// Empty for an unknown handle as well as for a child that still runs; processRunning tells the two
// apart.
std::optional<ProcessExit> QtPlatform::processExit(ProcessHandle handle) const {
    const auto found = children_.constFind(handle);
    if (found == children_.constEnd()) return std::nullopt;
    return (*found)->exit();
}

// A running child keeps its entry, so the call must be repeated after it has ended. Erasing
// destroys the record, so read the exit and the error tail beforehand.
void QtPlatform::releaseProcess(ProcessHandle handle) {
    const auto found = children_.find(handle);
    if (found == children_.end() || (*found)->running()) return;
    children_.erase(found);
}

// ---- children through QProcess -----------------------------------------------------------

namespace native {

// With a limit of 4, "abc" followed by "de" grows to "abcde" and is cut to "bcde". The cut counts
// bytes, so it may fall inside a line or a multi-byte character.
void appendBounded(QByteArray& tail, const QByteArray& more, qsizetype limit) {
    tail += more;
    if (tail.size() > limit) tail = tail.right(limit);
}

namespace {
// Wraps one QProcess. Error output is collected both on its signal and on each running() check of
// a live process, so the pipe is emptied even when the caller polls without an event loop.
class QProcessChild : public ChildProcess {
public:
    explicit QProcessChild(ExitNotice onExit) : onExit_(std::move(onExit)) {}
    ~QProcessChild() override {
        if (process_->state() != QProcess::NotRunning) {
            // Left running: QProcess would kill it and wait.
            process_->setParent(nullptr);
            (void)process_.release();
        }
    }
    bool start(const ProcessRequest& request) {
        QProcess& process = *process_;
        process.setProcessEnvironment(childEnvironment(request.environment));
        process.setStandardInputFile(QProcess::nullDevice());
        process.setStandardOutputFile(QProcess::nullDevice());
        // Keeps error text apart from standard output, which goes to the null device, so the tail
        // holds error text alone.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        prepareProcess(process, request);
        QObject::connect(&process, &QProcess::readyReadStandardError, &process,
                         [this] { drain(); });
        process.start(QIODevice::ReadOnly);
        // With -1 the wait has no time limit, so false means a failed start and not a slow one.
        if (!process.waitForStarted(-1)) return false;
        QObject::connect(&process, &QProcess::finished, &process, [this] { onExit_(); });
        return true;
    }
    bool running() override {
        if (process_->state() == QProcess::NotRunning) return false;
        // A zero-time wait lets QProcess notice an exit without an event-loop pass.
        const bool ended = process_->waitForFinished(0);
        // Read after the wait, so that the last words of a child that has just ended still reach
        // the tail.
        drain();
        // waitForFinished also returns false when the time runs out or on an error, so the state
        // has the final say.
        return !ended && process_->state() != QProcess::NotRunning;
    }
    void kill() override {
        process_->kill();
        // The wait is bounded at five seconds, so a process that is slow to go cannot hold the
        // caller indefinitely.
        process_->waitForFinished(5000);
    }
    std::optional<ProcessExit> exit() const override {
        if (process_->state() != QProcess::NotRunning) return std::nullopt;
        ProcessExit exit;
        exit.crashed = process_->exitStatus() == QProcess::CrashExit;
        exit.code = process_->exitCode();
        // After a crash the exit code holds the signal number or exception code, and only then
        // does it have a name to look up.
        if (exit.crashed) exit.crashName = crashName(exit.code);
        return exit;
    }
    QByteArray errorTail() const override { return tail_; }

private:
    void drain() {
        appendBounded(tail_, process_->readAllStandardError(), QtPlatform::kErrorTailBytes);
    }
    std::unique_ptr<QProcess> process_ = std::make_unique<QProcess>();
    QByteArray tail_;
    ExitNotice onExit_;
};
}  // namespace

std::unique_ptr<ChildProcess> startQProcessChild(const ProcessRequest& request, ExitNotice onExit) {
    auto child = std::make_unique<QProcessChild>(std::move(onExit));
    if (!child->start(request)) return nullptr;
    return child;
}

}  // namespace native

// The local time asks the system for its zone on every call (a stat of /etc/localtime, and
// a batch of short jobs asks several times per job): the offset from UTC is asked once a
// second, per thread, and the clock read as UTC.
double QtPlatform::timeOfDay() const {
    constexpr qint64 kDayMs = 86400000;
    // Kept per thread, so no lock is needed. A change of zone or summer time may show up to a
    // second late.
    thread_local bool offsetAsked = false;
    thread_local qint64 offsetAskedAt = 0;
    thread_local qint64 offsetMs = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // A clock set back asks again too.
    if (!offsetAsked || now < offsetAskedAt || now - offsetAskedAt >= 1000) {
        offsetAsked = true;
        offsetMs = QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc() * qint64{1000};
        offsetAskedAt = now;
    }
    // C++ keeps the sign in a remainder, so a day is added and the remainder taken again: -3600000
    // becomes 82800000, which is 82800.0 seconds or 23:00. The result runs from 0 to just below
    // 86400.
    return static_cast<double>(((now + offsetMs) % kDayMs + kDayMs) % kDayMs) / 1000.0;
}

bool QtPlatform::openDocument(const QString& path) {
    Q_UNUSED(path);
    return false;
}

void QtPlatform::beep() {}

bool QtPlatform::playWav(const QString& path) { return native::playSound(path); }

void QtPlatform::stopWav() { native::stopSound(); }

// Returns at once without asking anyone: a yes/no question is answered No, so the caller does not
// go ahead unconfirmed, and other messages count as acknowledged.
MessageAnswer QtPlatform::showMessage(const QString& text, const QString& caption, MessageIcon,
                                      MessageButtons buttons) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

void QtPlatform::setBusyPointer(bool) {}

}  // namespace kw
