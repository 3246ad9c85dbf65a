/*
 * Answers platform calls from maps and lists that a test fills beforehand, so program logic runs
 * without starting processes or showing message boxes. Once `real_` is set, file calls such as
 * listings and deletes go to the real platform, while the set-up calls still write to the
 * in-memory maps. Folder paths pass through normalizedFolder before they are compared, so a
 * trailing separator makes no difference. A started process is just a record, which stays running
 * until finishProcess or terminateProcess clears its flag.
 */
#include "FakePlatform.h"

#include <algorithm>
#include <stdexcept>

namespace kw::test {

// `flavour_` has to be set before addDrive runs, because adding the drive's root folder splits
// paths with the separator of that flavour.
FakePlatform::FakePlatform(PathFlavour flavour) : flavour_(flavour) {
    if (flavour == PathFlavour::Windows) {
        programFolder_ = QStringLiteral("C:\\Kestrelwave");
        addDrive(QStringLiteral("C:"));
    } else {
        programFolder_ = QStringLiteral("/opt/kestrelwave");
        addDrive(QStringLiteral("/"));
    }
}

void FakePlatform::advance(double seconds) {
    // A step past midnight starts the day again: 86390 advanced by 20 gives 10. The loop also
    // copes with steps longer than a day.
    now_ += seconds;
    while (now_ >= 86400.0) now_ -= 86400.0;
}

double FakePlatform::timeOfDay() const {
    const double now = now_;
    now_ += clockStep_;
    while (now_ >= 86400.0) now_ -= 86400.0;
    return now;
}

PathStyle FakePlatform::pathStyle() const {
    ++pathStyleReads;
    return currentStyle();
}

PathStyle FakePlatform::currentStyle() const {
    // The real style is used only for the Posix flavour, so a Windows-flavoured fake keeps Windows
    // paths even on the real file system.
    if (real_ && flavour_ == PathFlavour::Posix) return real_->pathStyle();
    QStringList mounts = mounts_;
    if (flavour_ == PathFlavour::Posix) {
        // In-memory Posix drives count as mount points too, so a drive added by a test needs no
        // separate setMountPoints call.
        for (auto it = drives_.begin(); it != drives_.end(); ++it) mounts << it.key();
    }
    return PathStyle(flavour_, mounts);
}

void FakePlatform::addDrive(const QString& drive, DriveType type, bool ready) {
    drives_.insert(drive, Drive{type, ready});
    // The root must be a known folder as well, or listSubfolders would report FolderNotFound for
    // the drive itself.
    addFolder(drive);
}

void FakePlatform::setDriveReady(const QString& drive, bool ready) { drives_[drive].ready = ready; }

// Stops at one character so that the root "/" survives, while "C:\" becomes "C:", the form in
// which the constructor registers the drive.
QString FakePlatform::normalizedFolder(const QString& folder) const {
    const QChar sep = currentStyle().separator();
    QString path = folder;
    while (path.size() > 1 && path.endsWith(sep)) path.chop(1);
    return path;
}

QString FakePlatform::parentOf(const QString& path) const {
    const QChar sep = currentStyle().separator();
    const qsizetype cut = path.lastIndexOf(sep);
    if (cut < 0) return {};
    // "/music" has the parent "/", not an empty path. The root "/" is therefore its own parent,
    // which callers have to allow for.
    if (cut == 0) return QString(sep);
    return path.left(cut);
}

void FakePlatform::addFolder(const QString& path) {
    const QString folder = normalizedFolder(path);
    if (folder.isEmpty() || folders_.contains(folder)) return;
    const QString parent = parentOf(folder);
    // Parents are added first, so they precede their children in `folders_`. Without the
    // comparison with `folder`, adding "/" would recurse forever.
    if (!parent.isEmpty() && parent != folder) addFolder(parent);
    folders_.append(folder);
}

void FakePlatform::removeFolder(const QString& path) {
    const QString folder = normalizedFolder(path);
    // The trailing separator limits the match to what lies inside the folder: removing "/music"
    // leaves "/music2" alone.
    const QString prefix = currentStyle().withTrailingSeparator(folder);
    folders_.removeIf([&](const QString& f) { return f == folder || f.startsWith(prefix); });
    for (auto it = files_.begin(); it != files_.end();) {
        it = it.key().startsWith(prefix) ? files_.erase(it) : std::next(it);
    }
}

void FakePlatform::addFile(const QString& path, quint64 size) {
    addFolder(parentOf(path));
    files_.insert(path, size);
}

void FakePlatform::setReadOnly(const QString& path, bool readOnly) {
    if (readOnly)
        readOnly_.insert(path);
    else
        readOnly_.remove(path);
}

void FakePlatform::removeFile(const QString& path) { files_.remove(path); }

std::optional<quint32> FakePlatform::fileSizeByName(const QString& path) const {
    ++fileLookups;
    if (real_) return real_->fileSizeByName(path);
    const auto found = files_.constFind(path);
    if (found == files_.constEnd()) return std::nullopt;
    // Only the low 32 bits are reported, so a file of 4294967297 bytes gives 1; fileSize() returns
    // the full number.
    return static_cast<quint32>(*found & 0xFFFFFFFFu);
}

bool FakePlatform::fileExists(const QString& path) const {
    ++fileLookups;
    if (real_) return real_->fileExists(path);
    return files_.contains(path);
}

bool FakePlatform::moveToTrash(const QString& path) {
    if (real_) return real_->moveToTrash(path);
    if (!files_.contains(path) || untrashable.contains(path)) return false;
    files_.remove(path);
    // Drops the mark with the file, so a new file at the same path starts out writable. The mark
    // does not stop a move to the trash, unlike deleteFile.
    readOnly_.remove(path);
    trashed.append(path);
    return true;
}

bool FakePlatform::renameFile(const QString& from, const QString& to) {
    if (real_) return real_->renameFile(from, to);
    // An existing target is never overwritten, so renaming a file to its own name fails too.
    if (!files_.contains(from) || files_.contains(to) || unrenamable.contains(from)) return false;
    files_.insert(to, files_.take(from));
    renamed.append(from + " -> " + to);
    return true;
}

std::shared_ptr<void> FakePlatform::holdFileLock(const QString& path) {
    return native::holdFileLock(path);
}

DeleteResult FakePlatform::deleteFile(const QString& path) {
    if (real_) return real_->deleteFile(path);
    // Existence is checked first: a missing file gives Failed even if its path is marked
    // read-only.
    if (!files_.contains(path)) return DeleteResult::Failed;
    if (readOnly_.contains(path)) return DeleteResult::AccessDenied;
    files_.remove(path);
    return DeleteResult::Deleted;
}

int FakePlatform::processorCount() const {
    if (throwingCalls.contains("processorCount")) throw std::runtime_error("processor count");
    return processorCount_;
}

FreeSpace FakePlatform::freeSpace(const QString& folder) const {
    // Recorded before the throw, so a test sees the request even when it fails.
    freeSpaceFolders.append(folder);
    if (throwingCalls.contains("freeSpace")) throw std::runtime_error("free space");
    if (real_) return real_->freeSpace(folder);
    return freeSpace_;
}

QList<DriveInfo> FakePlatform::drives() const {
    QList<DriveInfo> list;
    for (auto it = drives_.begin(); it != drives_.end(); ++it) list.append({it.key(), it->type});
    return list;
}

DriveType FakePlatform::driveType(const QString& drive) const {
    // A drive that was never added counts as a ready fixed one here, whereas listSubfolders
    // reports it as not ready.
    return drives_.value(drive, Drive{DriveType::Fixed, true}).type;
}

SubfolderListing FakePlatform::listSubfolders(const QString& folder) const {
    listedFolders.append(folder);
    // Runs before the folders are read, so a change made by the hook already shows in this
    // listing.
    if (beforeListing) beforeListing(folder);
    if (real_) return real_->listSubfolders(folder);
    const PathStyle style = currentStyle();
    const QString drive = style.driveOf(folder);
    const auto driveFound = drives_.constFind(drive);
    if (driveFound == drives_.constEnd() || !driveFound->ready)
        return {FolderListStatus::DriveNotReady, {}};
    const QString self = normalizedFolder(folder);
    if (!folders_.contains(self)) return {FolderListStatus::FolderNotFound, {}};
    SubfolderListing listing;
    for (const QString& f : folders_) {
        // Takes direct children only. The check against `self` keeps "/" out of its own listing,
        // since its parent is itself.
        if (f != self && parentOf(f) == self) listing.fullPaths.append(f);
    }
    // Sorting has to come before `hidden` is filled, because the two lists match index by index.
    std::sort(
        listing.fullPaths.begin(), listing.fullPaths.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Dot folders are hidden in either style here.
    for (const QString& path : listing.fullPaths)
        listing.hidden.append(style.lastComponent(path).startsWith(QLatin1Char('.')));
    return listing;
}

QStringList FakePlatform::listFiles(const QString& folder, const QString& extension) const {
    if (real_) return real_->listFiles(folder, extension);
    const QString self = normalizedFolder(folder);
    QStringList names;
    // An unknown folder simply yields an empty list; visitFiles is the call that tells it apart
    // from an empty one.
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (parentOf(it.key()) != self) continue;
        const QString name = currentStyle().lastComponent(it.key());
        if (name.endsWith(extension, Qt::CaseInsensitive) && !name.startsWith(QLatin1Char('.'))) {
            names.append(name);
        }
    }
    // The map's order puts "C.wav" before "b.wav"; this sort ignores case and puts "b.wav" first.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool FakePlatform::visitFiles(const QString& folder,
                              const std::function<bool(const QString& name)>& visit) const {
    if (real_) {
        return real_->visitFiles(folder, [&](const QString& name) {
            // Counted in the wrapper so that `visitedNames` also works on the real file system.
            ++visitedNames;
            return visit(name);
        });
    }
    const QString self = normalizedFolder(folder);
    if (!folders_.contains(self)) return false;
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (parentOf(it.key()) != self) continue;
        const QString name = currentStyle().lastComponent(it.key());
        if (name.startsWith(QLatin1Char('.'))) continue;
        ++visitedNames;
        // Stopping early still returns true, as false means the folder is unknown. The name that
        // ended the visit has been counted.
        if (!visit(name)) break;
    }
    return true;
}

ProcessHandle FakePlatform::startProcess(const ProcessRequest& request) {
    // Handles start at 1, so 0 can stand for a failed start, which leaves no record in
    // `processes_`.
    if (failEveryStart || failingPrograms.contains(request.program)) return 0;
    FakeProcess process;
    process.handle = nextHandle_++;
    process.request = request;
    processes_.append(process);
    return process.handle;
}

// The pointer leads into `processes_`, so don't keep it across a startProcess call, which may move
// the records.
FakePlatform::FakeProcess* FakePlatform::process(ProcessHandle handle) {
    for (FakeProcess& p : processes_) {
        if (p.handle == handle) return &p;
    }
    return nullptr;
}

QList<ProcessHandle> FakePlatform::runningHandles() const {
    QList<ProcessHandle> handles;
    for (const FakeProcess& p : processes_) {
        if (p.running) handles.append(p.handle);
    }
    return handles;
}

void FakePlatform::finishProcess(ProcessHandle handle, const QString& outputPath,
                                 quint64 outputBytes) {
    if (FakeProcess* p = process(handle)) p->running = false;
    // The process is marked as ended and its output added before the handlers run, so a handler
    // finds both in place.
    if (!outputPath.isEmpty()) addFile(outputPath, outputBytes);
    if (notifyProcessExits) {
        // Looping over a copy lets a handler subscribe or unsubscribe meanwhile. One removed
        // during the round is still called in it.
        const auto handlers = exitHandlers_;
        for (const auto& handler : handlers) handler(handle);
    }
}

int FakePlatform::subscribeProcessExits(std::function<void(ProcessHandle)> handler) {
    const int token = nextExitToken_++;
    exitHandlers_.insert(token, std::move(handler));
    return token;
}

bool FakePlatform::processRunning(ProcessHandle handle) {
    const FakeProcess* p = process(handle);
    return p && p->running;
}

void FakePlatform::terminateProcess(ProcessHandle handle) {
    // A process that has already ended keeps its own exit. No exit handler is called here,
    // whatever `notifyProcessExits` says.
    if (FakeProcess* p = process(handle); p && p->running) {
        p->running = false;
        p->terminated = true;
        p->exit = ProcessExit{true, 9, QStringLiteral("SIGKILL")};
    }
}

std::optional<ProcessExit> FakePlatform::processExit(ProcessHandle handle) const {
    for (const FakeProcess& p : processes_) {
        // A running process and an unknown handle both give no value.
        if (p.handle == handle && !p.running) return p.exit;
    }
    return std::nullopt;
}

QString FakePlatform::processErrorTail(ProcessHandle handle) const {
    for (const FakeProcess& p : processes_) {
        if (p.handle == handle) return p.errorTail;
    }
    return {};
}

// Keeps the record, so a test can still inspect the process after its release.
void FakePlatform::releaseProcess(ProcessHandle) {}

bool FakePlatform::openDocument(const QString& path) {
    openedDocuments.append(path);
    return openDocumentResult;
}

bool FakePlatform::playWav(const QString& path) {
    playedWavs.append(path);
    return playWavResult_;
}

MessageAnswer FakePlatform::showMessage(const QString& text, const QString& caption,
                                        MessageIcon icon, MessageButtons buttons) {
    messages.append(Message{text, caption, icon, buttons});
    // The next scripted answer is used whatever buttons the message has, so the script must follow
    // the order of the messages.
    if (!scriptedAnswers.empty()) {
        const MessageAnswer answer = scriptedAnswers.front();
        scriptedAnswers.pop_front();
        return answer;
    }
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

void FakePlatform::setBusyPointer(bool busy) {
    // Calls may nest: the depth returns to 0 once each true has been matched by a false.
    busyDepth += busy ? 1 : -1;
    ++busyCalls;
}

}  // namespace kw::test
