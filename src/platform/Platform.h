#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "PathStyle.h"
#include "ProgramLayout.h"

namespace kw {

// Free space of a drive as the three figures the free-space panel multiplies. On POSIX
// the bytes available are reported with one sector per cluster and one byte per sector.
struct FreeSpace {
    quint64 sectorsPerCluster = 0;
    quint64 bytesPerSector = 0;
    quint64 freeClusters = 0;
};

enum class DriveType { Fixed, Removable, CdRom };

struct DriveInfo {
    QString drive;  // "C:" on Windows, the mount point on POSIX
    DriveType type = DriveType::Fixed;
};

enum class FolderListStatus { Ok, DriveNotReady, FolderNotFound, OtherError };

// An entry of a folder as a walk over its subfolders sees it.
enum class FolderEntry { File, Subfolder, OtherDrive };

struct SubfolderListing {
    SubfolderListing() = default;
    SubfolderListing(FolderListStatus listed, QStringList paths = {})
        : status(listed), fullPaths(std::move(paths)) {}

    FolderListStatus status = FolderListStatus::Ok;
    QStringList fullPaths;  // in listing order
    // Beside fullPaths: whether the system marks the folder hidden (a dot name on POSIX,
    // the hidden or system attribute on Windows). Shorter than fullPaths when the rest are not.
    QList<bool> hidden;
    bool isHidden(qsizetype i) const { return i < hidden.size() && hidden[i]; }
};

enum class DeleteResult { Deleted, AccessDenied, Failed };

enum class MessageIcon { None, Information, Error };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

// How an ended process ended: its exit status, or the signal (POSIX) or unhandled exception
// (Windows) that ended it.
struct ProcessExit {
    bool crashed = false;
    int code = 0;       // the exit status; when crashed, the signal number or exception code
    QString crashName;  // "SIGKILL" and the like; may be empty
};

// Opaque token of a started process; 0 stands for "no process".
using ProcessHandle = quint64;

// What a started process finds in its environment. Coders get no variable at all; a preview
// player gets only what a sound client needs to reach the sound server (XDG_RUNTIME_DIR,
// PULSE_SERVER, PULSE_COOKIE, PIPEWIRE_RUNTIME_DIR, HOME), from the program's own
// environment where it has them.
enum class ProcessEnvironment { Empty, SoundClient };

// A process to start. On POSIX `program` runs directly with `arguments` (never through a
// shell); on Windows `commandLine` is passed to CreateProcess unchanged.
struct ProcessRequest {
    QString program;
    QStringList arguments;
    QString commandLine;
    ProcessEnvironment environment = ProcessEnvironment::Empty;
};

// The operating-system and window-system services the logic relies on. The program uses
// the real implementation; tests use FakePlatform with a clock and processes they drive.
class Platform {
public:
    virtual ~Platform() = default;

    virtual PathStyle pathStyle() const = 0;

    // The folder of the program's own file, with or without a final separator.
    virtual QString programFolder() const = 0;
    // Where the program, its coders, its help and its settings are (portable or installed).
    virtual ProgramLayout programLayout() const {
        return PortableLayout(pathStyle(), programFolder());
    }
    // Takes the per-user instance lock; false when another instance already holds it.
    virtual bool acquireSingleInstance() = 0;
    // Hands a start argument (an absolute path) to the running instance; true once it has
    // taken it. False when no instance answers, or the platform has no such channel.
    virtual bool passToRunningInstance(const QString& path) {
        (void)path;
        return false;
    }
    // From now on calls `handler`, from the event loop, with each path a later start hands
    // over. Only the instance that holds the lock listens.
    virtual void acceptStartArguments(std::function<void(const QString& path)> handler) {
        (void)handler;
    }

    // Found or not, and the low 32 bits of the size; nothing for a name that is not found.
    virtual std::optional<quint32> fileSizeByName(const QString& path) const = 0;
    virtual bool fileExists(const QString& path) const = 0;
    // When a file was last written, in milliseconds since 1970; nothing when it cannot be
    // told.
    virtual std::optional<qint64> modifiedTime(const QString& path) const {
        (void)path;
        return std::nullopt;
    }
    virtual DeleteResult deleteFile(const QString& path) = 0;
    // Moves a file to the desktop's trash (the freedesktop trash, the recycle bin), where the
    // user can restore it; false when it cannot go there, and then it stays where it is.
    virtual bool moveToTrash(const QString& path) = 0;
    // Gives a file a new name in the same folder in one step; false when `to` exists or the
    // rename fails, and then both names stay as they were.
    virtual bool renameFile(const QString& from, const QString& to) = 0;
    // Locks the file at `path` (made when missing) for as long as the result is kept; the file
    // goes with the result. The system lets the lock go when its process ends, however it ends
    // (a kill, a crash), and no process id is kept, so a dead holder's lock is free even when
    // its id now names a live process. Empty when another holder has it (another process, or
    // another lock in this one) or it cannot be made.
    virtual std::shared_ptr<void> holdFileLock(const QString& path) = 0;

    virtual int processorCount() const = 0;
    // All figures 0 after a failure.
    virtual FreeSpace freeSpace(const QString& folder) const = 0;

    virtual QList<DriveInfo> drives() const = 0;
    // The user's home folder and music folder (XDG_MUSIC_DIR, "My Music"), without a final
    // separator; "" where the platform has none.
    virtual QString homeFolder() const { return {}; }
    virtual QString musicFolder() const { return {}; }
    // A whole path as the file system spells it, so it matches the tree's names: on Windows
    // the drive letter in capitals and each existing name in its stored case and long form
    // ("c:\MUSIC\ROCK~1" gives "C:\Music\Rock Live"); what does not exist stays as given.
    virtual QString spelledPath(const QString& path) const { return path; }
    // Whether a file-system watch (QFileSystemWatcher) holds the watched folders open, so that
    // while watched they and the folders above them cannot be renamed, and a removal waits
    // for the watch to end (Windows); then a program lists the folders again instead.
    virtual bool watchHoldsFolders() const { return false; }
    virtual DriveType driveType(const QString& drive) const = 0;
    // Subfolders of a folder as full paths. A folder that exists but cannot be read lists
    // as empty with status Ok.
    virtual SubfolderListing listSubfolders(const QString& folder) const = 0;
    // Names (without folder) of the non-hidden files whose name ends with `extension`
    // (".wav") without regard to case, sorted by name without regard to case.
    virtual QStringList listFiles(const QString& folder, const QString& extension) const = 0;
    // Calls `visit` with the name of each non-hidden regular file of a folder (links to
    // files included), in the order the system lists them, until it returns false. False
    // when the folder cannot be opened. Names keep bytes that are not UTF-8 (NativeName.h).
    virtual bool visitFiles(const QString& folder,
                            const std::function<bool(const QString& name)>& visit) const {
        for (const QString& name : listFiles(folder, QString())) {
            if (!visit(name)) break;
        }
        return true;
    }
    // Calls `visit` with each entry of a folder a walk over its subfolders needs, in the order
    // the system lists them, until it returns false: the files visitFiles gives, and the
    // non-hidden subfolders. A link to a folder is no subfolder, so that no walk goes round a
    // loop; a subfolder on another file system than the folder's (a mount point) comes as
    // OtherDrive. False when the folder cannot be opened.
    virtual bool visitEntries(
        const QString& folder,
        const std::function<bool(const QString& name, FolderEntry entry)>& visit) const {
        bool more = true;
        if (!visitFiles(folder,
                        [&](const QString& name) { return more = visit(name, FolderEntry::File); }))
            return false;
        const PathStyle style = pathStyle();
        for (const QString& path : listSubfolders(folder).fullPaths) {
            const QString name = style.lastComponent(path);
            if (!more) break;
            if (!name.startsWith(QLatin1Char('.'))) more = visit(name, FolderEntry::Subfolder);
        }
        return true;
    }

    // Names of the regular files of a folder that begin with `prefix`, hidden ones too: the
    // work files a batch left behind (".kw-…").
    virtual QStringList filesBeginningWith(const QString& folder, const QString& prefix) const {
        QStringList names;
        visitFiles(folder, [&](const QString& name) {
            if (name.startsWith(prefix)) names.append(name);
            return true;
        });
        return names;
    }

    // Starts without waiting; 0 when the process could not be started. The child gets the
    // request's environment and null standard input; its output never reaches the terminal.
    virtual ProcessHandle startProcess(const ProcessRequest& request) = 0;
    // Zero-time check: false when the process has ended or the handle is 0 or unknown.
    virtual bool processRunning(ProcessHandle handle) = 0;
    virtual void terminateProcess(ProcessHandle handle) = 0;
    // The last lines the process wrote to its error stream (kept with a small bound).
    virtual QString processErrorTail(ProcessHandle handle) const = 0;
    // How the process ended; nothing while it runs or for a handle that is 0 or unknown.
    virtual std::optional<ProcessExit> processExit(ProcessHandle handle) const = 0;
    // Forgets a handle whose process has ended; a running process is left running.
    virtual void releaseProcess(ProcessHandle handle) = 0;
    // Asks to be told, from the event loop on the UI thread (never from inside a platform
    // call), soon after a process started here has ended, so a caller need not wait for its
    // next poll. Returns a token for unsubscribeProcessExits, or 0 when this platform gives
    // no such notice (polling with processRunning works either way).
    virtual int subscribeProcessExits(std::function<void(ProcessHandle)> handler) {
        (void)handler;
        return 0;
    }
    virtual void unsubscribeProcessExits(int token) { (void)token; }

    // Calls `handler` from the event loop on the UI thread when the system asks the program
    // to end (SIGTERM, SIGHUP or SIGINT on POSIX systems); the handler then ends the program.
    // Where the system asks in no such way, nothing.
    virtual void watchEndRequests(std::function<void()> handler) { (void)handler; }

    // Seconds since local midnight, with fractions.
    virtual double timeOfDay() const = 0;

    virtual bool openDocument(const QString& path) = 0;
    // Opens a document with the system's viewer; calls noViewer (later, from the event loop,
    // where the answer comes late) when there is none or it fails.
    virtual void openDocumentOr(const QString& path, std::function<void()> noViewer) {
        if (!openDocument(path)) noViewer();
    }
    virtual void beep() = 0;

    // Asynchronous WAV playback; true when the sound started.
    virtual bool playWav(const QString& path) = 0;
    virtual void stopWav() = 0;

    // Window-system services the logic asks for.
    virtual MessageAnswer showMessage(const QString& text, const QString& caption, MessageIcon icon,
                                      MessageButtons buttons) = 0;
    virtual void setBusyPointer(bool busy) = 0;
};

// Shows the busy pointer for the lifetime of the object, also when a handler fails.
class BusyPointer {
public:
    explicit BusyPointer(Platform& platform) : platform_(platform) {
        platform_.setBusyPointer(true);
    }
    ~BusyPointer() { platform_.setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Platform& platform_;
};

}  // namespace kw
