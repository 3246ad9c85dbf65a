#include <QProcess>
#include <QString>

#include "TestSystem.h"

namespace kw::test {

// Windows has no user whom file permissions leave out.
bool runsAsRoot() { return false; }

PermissionsApply::PermissionsApply() {}
PermissionsApply::~PermissionsApply() {}

bool makeFifo(const QString&) { return false; }

bool releaseFifoReader(const QString&) { return false; }

void leadOwnProcessGroup(QProcess&) {}

void killProcessGroup(const QProcess&) {}

qint64 forkHolding(const std::function<bool()>&) { return 0; }

void killChild(qint64) {}

}  // namespace kw::test
