#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>
#include <memory>

#include "platform/Platform.h"
#include "platform/QtPlatform.h"

namespace kw::test {

// A platform for logic tests: a clock the test advances, processes that run until the
// test ends them, recorded message boxes with scripted answers, and either an in-memory
// file system (the default, any path style) or the real one (useRealFileSystem()).
class FakePlatform : public Platform {
public:
    explicit FakePlatform(PathFlavour flavour = PathFlavour::Windows);

    // --- set-up --------------------------------------------------------------------
    void useRealFileSystem() { real_ = std::make_unique<QtPlatform>(); }
    void setMountPoints(QStringList mounts) { mounts_ = std::move(mounts); }
    void setProgramFolder(QString folder) { programFolder_ = std::move(folder); }
    void setHomeFolder(QString folder) { homeFolder_ = std::move(folder); }
    void setMusicFolder(QString folder) { musicFolder_ = std::move(folder); }
    void setAnotherInstanceRunning(bool running) { anotherInstance_ = running; }
    void setProcessorCount(int count) { processorCount_ = count; }
    void setFreeSpace(FreeSpace space) { freeSpace_ = space; }
    // Calls that throw, to fail the handlers that make them: "freeSpace", "processorCount".
    QSet<QString> throwingCalls;
    mutable QStringList freeSpaceFolders;
    void addDrive(const QString& drive, DriveType type = DriveType::Fixed, bool ready = true);
    void setDriveReady(const QString& drive, bool ready);
    // In-memory files and folders; parents are created as needed.
    void addFolder(const QString& path);
    void removeFolder(const QString& path);
    void addFile(const QString& path, quint64 size = 1);
    void setReadOnly(const QString& path, bool readOnly = true);
    void removeFile(const QString& path);
    quint64 fileSize(const QString& path) const { return files_.value(path); }
    bool hasFile(const QString& path) const { return files_.contains(path); }
    void setPlayWavResult(bool result) { playWavResult_ = result; }
    // In-memory files that cannot go to the trash, and the files that went, in order.
    QSet<QString> untrashable;
    // How many times a file was looked up by name (fileSizeByName and fileExists).
    mutable int fileLookups = 0;
    // How many times the mount table was read (pathStyle), which the real platform does.
    mutable int pathStyleReads = 0;
    QStringList trashed;

    // --- clock ---------------------------------------------------------------------
    void setTimeOfDay(double seconds) { now_ = seconds; }
    // Moves the clock on, wrapping at midnight.
    void advance(double seconds);
    // Each read of the clock moves it on by `seconds` afterwards, as time passes while the
    // program works.
    void setClockStep(double seconds) { clockStep_ = seconds; }

    // --- processes -----------------------------------------------------------------
    struct FakeProcess {
        ProcessHandle handle = 0;
        ProcessRequest request;
        bool running = true;
        bool terminated = false;
        QString errorTail;
        ProcessExit exit;  // how it ends; set before finishProcess
    };
    // Programs (full paths) whose start fails.
    QSet<QString> failingPrograms;
    bool failEveryStart = false;
    const QList<FakeProcess>& processes() const { return processes_; }
    FakeProcess* process(ProcessHandle handle);
    QList<ProcessHandle> runningHandles() const;
    // Ends a process; writes an output file of `outputBytes` to `outputPath` when given.
    // With notifyProcessExits the exit handlers hear of it at once.
    void finishProcess(ProcessHandle handle, const QString& outputPath = {},
                       quint64 outputBytes = 0);
    bool notifyProcessExits = false;

    // --- recorded window-system calls ------------------------------------------------
    struct Message {
        QString text;
        QString caption;
        MessageIcon icon;
        MessageButtons buttons;
    };
    QList<Message> messages;
    std::deque<MessageAnswer> scriptedAnswers;  // taken front first; Ok/No when empty
    int busyDepth = 0;
    int busyCalls = 0;
    int beeps = 0;
    QStringList openedDocuments;
    bool openDocumentResult = true;  // false: the system has no viewer
    QStringList playedWavs;
    int wavStops = 0;
    // Every folder given to listSubfolders, in call order.
    mutable QStringList listedFolders;
    // Runs before each listSubfolders answer, with its folder: a test changes the folders
    // between two listings here.
    std::function<void(const QString& folder)> beforeListing;

    // --- Platform ----------------------------------------------------------------------
    PathStyle pathStyle() const override;
    QString programFolder() const override { return programFolder_; }
    bool acquireSingleInstance() override { return !anotherInstance_; }
    std::optional<quint32> fileSizeByName(const QString& path) const override;
    bool fileExists(const QString& path) const override;
    // The real file's time; in-memory files have none.
    std::optional<qint64> modifiedTime(const QString& path) const override {
        return real_ ? real_->modifiedTime(path) : std::nullopt;
    }
    DeleteResult deleteFile(const QString& path) override;
    bool moveToTrash(const QString& path) override;
    bool renameFile(const QString& from, const QString& to) override;
    // In-memory files that cannot be renamed, and the renames made, "from -> to".
    QSet<QString> unrenamable;
    QStringList renamed;
    // On the real file system always: a batch's journal and its lock are in the real
    // settings folder.
    std::shared_ptr<void> holdFileLock(const QString& path) override;
    int processorCount() const override;
    FreeSpace freeSpace(const QString& folder) const override;
    QList<DriveInfo> drives() const override;
    QString homeFolder() const override { return homeFolder_; }
    QString musicFolder() const override { return musicFolder_; }
    QString spelledPath(const QString& path) const override {
        return real_ ? real_->spelledPath(path) : path;
    }
    bool watchHoldsFolders() const override { return real_ && real_->watchHoldsFolders(); }
    DriveType driveType(const QString& drive) const override;
    SubfolderListing listSubfolders(const QString& folder) const override;
    QStringList listFiles(const QString& folder, const QString& extension) const override;
    bool visitFiles(const QString& folder,
                    const std::function<bool(const QString& name)>& visit) const override;
    bool visitEntries(
        const QString& folder,
        const std::function<bool(const QString& name, FolderEntry entry)>& visit) const override {
        return real_ ? real_->visitEntries(folder, visit) : Platform::visitEntries(folder, visit);
    }
    // How many names visitFiles handed out, over all calls.
    mutable int visitedNames = 0;
    ProcessHandle startProcess(const ProcessRequest& request) override;
    bool processRunning(ProcessHandle handle) override;
    void terminateProcess(ProcessHandle handle) override;
    QString processErrorTail(ProcessHandle handle) const override;
    std::optional<ProcessExit> processExit(ProcessHandle handle) const override;
    void releaseProcess(ProcessHandle handle) override;
    int subscribeProcessExits(std::function<void(ProcessHandle)> handler) override;
    void unsubscribeProcessExits(int token) override { exitHandlers_.remove(token); }
    double timeOfDay() const override;
    bool openDocument(const QString& path) override;
    void beep() override { ++beeps; }
    bool playWav(const QString& path) override;
    void stopWav() override { ++wavStops; }
    MessageAnswer showMessage(const QString& text, const QString& caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void setBusyPointer(bool busy) override;

private:
    QString homeFolder_;
    QString musicFolder_;
    QString parentOf(const QString& path) const;
    QString normalizedFolder(const QString& folder) const;
    PathStyle currentStyle() const;  // pathStyle without counting a read

    PathFlavour flavour_;
    std::unique_ptr<QtPlatform> real_;
    QStringList mounts_;
    QString programFolder_;
    bool anotherInstance_ = false;
    int processorCount_ = 4;
    FreeSpace freeSpace_{8, 512, 10000};
    struct Drive {
        DriveType type;
        bool ready;
    };
    QMap<QString, Drive> drives_;
    QList<QString> folders_;  // in creation order
    QMap<QString, quint64> files_;
    QSet<QString> readOnly_;
    mutable double now_ = 36000.0;
    double clockStep_ = 0;
    QList<FakeProcess> processes_;
    ProcessHandle nextHandle_ = 1;
    QMap<int, std::function<void(ProcessHandle)>> exitHandlers_;
    int nextExitToken_ = 1;
    bool playWavResult_ = true;
};

}  // namespace kw::test
