#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
    ok_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    dropped_ = true;
}

PermissionsApply::~PermissionsApply() {
    if (!dropped_) return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
}

bool markHidden(const QString& path) {
    return QFileInfo(QDir::cleanPath(path)).fileName().startsWith(QLatin1Char('.'));
}

bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool releaseFifoReader(const QString& path) {
    const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (writer < 0) return false;
    ::close(writer);
    return true;
}

void leadOwnProcessGroup(QProcess& process) {
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

void killProcessGroup(const QProcess& process) { ::kill(-process.processId(), SIGKILL); }

}  // namespace kw::test
