#pragma once

#include <QByteArray>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <memory>

#include "Platform.h"

namespace kw {

// The real services, built on QtCore. Window-system services (message boxes, the busy
// pointer, the beep, sound) are left to a subclass in the program; here they fall back to
// text on the error stream so that command-line tools can use this class directly.
class QtPlatform : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    PathStyle pathStyle() const override;
    QString programFolder() const override;
    bool acquireSingleInstance() override;

    std::optional<quint32> fileSizeByName(const QString& path) const override;
    bool fileExists(const QString& path) const override;
    DeleteResult deleteFile(const QString& path) override;

    int processorCount() const override;
    FreeSpace freeSpace(const QString& folder) const override;

    QList<DriveInfo> drives() const override;
    DriveType driveType(const QString& drive) const override;
    SubfolderListing listSubfolders(const QString& folder) const override;
    QStringList listFiles(const QString& folder, const QString& extension) const override;

    ProcessHandle startProcess(const ProcessRequest& request) override;
    bool processRunning(ProcessHandle handle) override;
    void terminateProcess(ProcessHandle handle) override;
    QString processErrorTail(ProcessHandle handle) const override;
    void releaseProcess(ProcessHandle handle) override;
    int subscribeProcessExits(std::function<void(ProcessHandle)> handler) override;
    void unsubscribeProcessExits(int token) override;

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
    struct Child {
        std::unique_ptr<QProcess> process;
        QByteArray errorTail;
    };
    void drainErrorStream(Child& child);
    void notifyExit(ProcessHandle handle);

    std::unique_ptr<QLockFile> instanceLock_;
#ifdef Q_OS_WIN
    // The instance mutex; it goes with the process, so nothing is left after a crash.
    std::shared_ptr<void> instanceMutex_;
#endif
    QHash<ProcessHandle, std::shared_ptr<Child>> children_;
    ProcessHandle nextHandle_ = 1;
    QHash<int, std::function<void(ProcessHandle)>> exitHandlers_;
    int nextExitToken_ = 1;
    // Context of the queued exit notices: a notice still queued when the platform goes is
    // dropped with it.
    std::unique_ptr<QObject> noticeContext_ = std::make_unique<QObject>();
};

// Operating-system specific pieces, one implementation file per system.
namespace native {
QString instanceLockPath();
DriveType driveTypeOf(const QString& drive, const QString& fileSystemType, const QString& device);
bool isRealFileSystem(const QString& fileSystemType);
void prepareProcess(QProcess& process, const ProcessRequest& request);
// The names of the regular files of a folder (links to files included), hidden and system
// files left out, in the order the system lists them; empty when it cannot be listed.
QStringList fileNamesOf(const QString& folder);
PathFlavour pathFlavour();
#ifdef Q_OS_WIN
// The Win32 forms of the services whose Qt form differs from the system's own.
FreeSpace diskFreeSpace(const QString& folder);
QList<DriveInfo> logicalDrives();
bool playSound(const QString& path);
void stopSound();
// A named mutex per user session; empty when another process holds it already.
std::shared_ptr<void> instanceMutex();
#endif
}  // namespace native

}  // namespace kw
