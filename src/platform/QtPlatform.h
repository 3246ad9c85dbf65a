#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <memory>

#include "Platform.h"

namespace kw {

namespace native {
// One started child process. The program keeps at most 2 KiB of its error stream (the last
// lines) and lets the rest go, so a chatty child never blocks on a full pipe nor grows memory.
class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    // Zero-time check whether it still runs; reads what it wrote to its error stream meanwhile.
    virtual bool running() = 0;
    // Ends it at once and waits for it to be gone.
    virtual void kill() = 0;
    // How it ended; nothing while it runs.
    virtual std::optional<ProcessExit> exit() const = 0;
    virtual QByteArray errorTail() const = 0;
};
using ExitNotice = std::function<void()>;
// Starts a child without waiting: the environment of its kind, null standard input and output, the
// error stream kept as above. `onExit` is called from the event loop soon after it ended
// (where the system can tell). nullptr when it could not be started.
std::unique_ptr<ChildProcess> startChild(const ProcessRequest& request, ExitNotice onExit);
// The same through QProcess, for systems without a cheaper start.
std::unique_ptr<ChildProcess> startQProcessChild(const ProcessRequest& request, ExitNotice onExit);
// A child's environment: none for coders; for players, the sound-client variables that the
// program itself has.
QProcessEnvironment childEnvironment(ProcessEnvironment kind);
// Keeps the last `limit` bytes of a stream in `tail`.
void appendBounded(QByteArray& tail, const QByteArray& more, qsizetype limit);
}  // namespace native

// The real services, built on QtCore. Window-system services (message boxes, the busy
// pointer, the beep, sound) are left to a subclass in the program; here they fall back to
// text on the error stream so that command-line tools can use this class directly.
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    PathStyle pathStyle() const override;
    QString programFolder() const override;
    ProgramLayout programLayout() const override;
    bool acquireSingleInstance() override;

    std::optional<quint32> fileSizeByName(const QString& path) const override;
    bool fileExists(const QString& path) const override;
    std::optional<qint64> modifiedTime(const QString& path) const override;
    DeleteResult deleteFile(const QString& path) override;
    bool moveToTrash(const QString& path) override;
    bool renameFile(const QString& from, const QString& to) override;
    std::shared_ptr<void> holdFileLock(const QString& path) override;

    int processorCount() const override;
    FreeSpace freeSpace(const QString& folder) const override;

    QList<DriveInfo> drives() const override;
    QString homeFolder() const override;
    QString musicFolder() const override;
    QString spelledPath(const QString& path) const override;
    bool watchHoldsFolders() const override;
    DriveType driveType(const QString& drive) const override;
    SubfolderListing listSubfolders(const QString& folder) const override;
    QStringList listFiles(const QString& folder, const QString& extension) const override;
    bool visitFiles(const QString& folder,
                    const std::function<bool(const QString& name)>& visit) const override;
    bool visitEntries(
        const QString& folder,
        const std::function<bool(const QString& name, FolderEntry entry)>& visit) const override;
    QStringList filesBeginningWith(const QString& folder, const QString& prefix) const override;

    ProcessHandle startProcess(const ProcessRequest& request) override;
    bool processRunning(ProcessHandle handle) override;
    void terminateProcess(ProcessHandle handle) override;
    QString processErrorTail(ProcessHandle handle) const override;
    std::optional<ProcessExit> processExit(ProcessHandle handle) const override;
    void releaseProcess(ProcessHandle handle) override;
    int subscribeProcessExits(std::function<void(ProcessHandle)> handler) override;
    void unsubscribeProcessExits(int token) override;
    void watchEndRequests(std::function<void()> handler) override;

    double timeOfDay() const override;

    bool openDocument(const QString& path) override;
    void beep() override;
    bool playWav(const QString& path) override;
    void stopWav() override;
    MessageAnswer showMessage(const QString& text, const QString& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void setBusyPointer(bool busy) override;

    // How many bytes of a child's error stream are kept for processErrorTail.
    static constexpr qsizetype kErrorTailBytes = 2048;

private:
    void notifyExit(ProcessHandle handle);

    // What holds the single-instance lock, as the system keeps it.
    std::shared_ptr<void> instance_;
    // What watches for the system's requests to end.
    std::shared_ptr<void> endWatch_;
    QHash<ProcessHandle, std::shared_ptr<native::ChildProcess>> children_;
    ProcessHandle nextHandle_ = 1;
    QHash<int, std::function<void(ProcessHandle)>> exitHandlers_;
    int nextExitToken_ = 1;
    // Context of the queued exit notices: a notice still queued when the platform goes is
    // dropped with it.
    std::unique_ptr<QObject> noticeContext_ = std::make_unique<QObject>();
};

// Operating-system specific pieces, one implementation file per system.
namespace native {
// Holds the program's single-instance lock of this user until the result goes; empty when
// another process holds it.
std::shared_ptr<void> holdSingleInstance();
// The lock of Platform::holdFileLock: a lock the system holds on the open file itself.
std::shared_ptr<void> holdFileLock(const QString& path);
// The name of the local socket on which the instance that holds the lock takes the start
// arguments of later starts (a socket in the user's runtime folder, a named pipe on Windows).
QString instanceChannelName();
// Calls `handler` from the event loop whenever the system asks the program to end, as long as
// the result is kept; empty where the system has no such request.
std::shared_ptr<void> watchEndSignals(std::function<void()> handler);
FreeSpace freeSpaceOf(const QString& folder);
// The drives of the drive list, in their order.
QList<DriveInfo> driveList();
void prepareProcess(QProcess& process, const ProcessRequest& request);
// Calls `visit` with the names of the regular files of a folder (links to files included),
// hidden and system files left out (dot files too, unless `withDotFiles`), in the order the
// system lists them, until it returns false; false when the folder cannot be opened.
bool visitFileNames(const QString& folder, const std::function<bool(const QString&)>& visit,
                    bool withDotFiles = false);
// The same with the non-hidden subfolders besides, links to folders left out and mount
// points named as OtherDrive.
bool visitFolderEntries(const QString& folder,
                        const std::function<bool(const QString&, FolderEntry entry)>& visit);
// The names of a folder's subfolders (without "." and ".."), as the system lists them.
enum class FolderState { Readable, Unreadable, Missing };
FolderState subfolderNamesOf(const QString& folder, QStringList& names);
// Whether the system hides the subfolder `name` of `folder` from a file manager: a dot name
// on POSIX, the hidden or system attribute on Windows.
bool isHiddenFolder(const QString& folder, const QString& name);
// The user's music folder as the desktop names it (may not exist), without a final separator.
QString musicFolderPath();
// Platform::spelledPath and Platform::watchHoldsFolders.
QString spelledPath(const QString& path);
bool watchHoldsFolders();
// Moves a file to the user's trash (the freedesktop trash, the recycle bin); false, with the
// file left where it is, when it cannot go there.
bool moveToTrash(const QString& path);
// The size of a file that exists and is not a folder.
std::optional<quint64> fileSizeOf(const QString& path);
// Renames a file unless `to` exists; false when it exists or the rename fails.
bool renameWithoutReplacing(const QString& from, const QString& to);
PathFlavour pathFlavour();
// A readable name of the signal (POSIX) or exception code (Windows) that ended a process.
QString crashName(int code);
// WAV playback through the system's own sound call, where the system has one (Windows);
// elsewhere the program plays through Qt Multimedia and this fails.
bool playSound(const QString& path);
void stopSound();
}  // namespace native

}  // namespace kw
