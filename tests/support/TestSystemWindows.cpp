/*
 * Answers the same calls on Windows, where only hiding a file does real work; the others do
 * nothing or report that there is no such thing.
 */
#include <qt_windows.h>

#include <QDir>
#include <QProcess>
#include <QString>

#include "TestSystem.h"

namespace kw::test {

// Windows has no user whom file permissions leave out.
bool runsAsRoot() { return false; }

// ok() stays true, so a caller carries on as if the change had worked.
PermissionsApply::PermissionsApply() {}
PermissionsApply::~PermissionsApply() {}

bool markHidden(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const auto* name = reinterpret_cast<LPCWSTR>(native.utf16());
    const DWORD attributes = GetFileAttributesW(name);
    // The hidden bit is added to the attributes already there, so a read-only file stays
    // read-only. A missing path fails at the first call.
    return attributes != INVALID_FILE_ATTRIBUTES &&
           SetFileAttributesW(name, attributes | FILE_ATTRIBUTE_HIDDEN);
}

bool makeFifo(const QString&) { return false; }

bool releaseFifoReader(const QString&) { return false; }

void leadOwnProcessGroup(QProcess&) {}

void killProcessGroup(const QProcess&) {}

qint64 forkHolding(const std::function<bool()>&) { return 0; }

void killChild(qint64) {}

}  // namespace kw::test
