/*
 * Gives the tests user ids, FIFOs, process groups and held child processes through POSIX calls.
 * Failures come back as false or 0 for the test to check, but a process that cannot become root
 * again is aborted.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdlib>

#include "TestSystem.h"

namespace kw::test {

bool runsAsRoot() { return ::geteuid() == 0; }

PermissionsApply::PermissionsApply() {
    if (::geteuid() != 0) return;
    constexpr uid_t kNobody = 65534;
    // The group goes first, as a process that is no longer root may not switch to it.
    ok_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    // Set even when a call failed, so the destructor also undoes a change that got half way.
    dropped_ = true;
}

PermissionsApply::~PermissionsApply() {
    if (!dropped_) return;
    // The reverse order: the user id brings back the right to change the group.
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
}

bool markHidden(const QString& path) {
    // cleanPath drops a final "/", after which fileName() would be empty.
    return QFileInfo(QDir::cleanPath(path)).fileName().startsWith(QLatin1Char('.'));
}

bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool releaseFifoReader(const QString& path) {
    // Without a reader this open fails at once instead of waiting for one.
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) return false;
    ::close(writer);
    return true;
}

void leadOwnProcessGroup(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

// A negative id means the whole group, which leadOwnProcessGroup must have set up before the
// start.
void killProcessGroup(const QProcess& process) { ::kill(-process.processId(), SIGKILL); }

qint64 forkHolding(const std::function<bool()>& hold) {
    int ready[2];
    if (::pipe(ready) != 0) return 0;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return 0;
    }
    if (child == 0) {
        ::close(ready[0]);
        const char held = hold() ? 1 : 0;
        (void)!::write(ready[1], &held, 1);
        // The child must not return into the test runner, or the tests would go on twice.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    pollfd answer{ready[0], POLLIN, 0};
    char held = 0;
    // The parent has closed its own writing end, so a child that dies early ends the wait with a
    // read of 0 bytes.
    const bool ok = ::poll(&answer, 1, 60000) == 1 && ::read(ready[0], &held, 1) == 1 && held;
    ::close(ready[0]);
    if (ok) return child;
    killChild(child);
    return 0;
}

void killChild(qint64 pid) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
}

}  // namespace kw::test
