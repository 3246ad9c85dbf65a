#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>
#include <functional>

class QProcess;
class QString;

namespace kw::test {

// The system the tests run on. What the tests need of it that differs between systems is in
// TestSystemPosix.cpp or TestSystemWindows.cpp.
#ifdef Q_OS_WIN
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Whether file permissions leave this process out (root on POSIX systems).
bool runsAsRoot();
// While it lives, file permissions apply to this process: run as root it acts as the user
// "nobody" (its effective ids only, so it is root again afterwards). Files it should reach
// must be readable by others. Nothing on Windows.
class PermissionsApply {
public:
    PermissionsApply();
    ~PermissionsApply();
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;
    // False when the ids could not be changed.
    bool ok() const { return ok_; }

private:
    bool dropped_ = false;
    bool ok_ = true;
};

// Gives a file or folder the mark that hides it from a file manager: the hidden attribute on
// Windows; on POSIX its dot name is the mark, and this does nothing. False when it failed.
bool markHidden(const QString& path);
// Makes a FIFO at `path`; false where the system has none (Windows).
bool makeFifo(const QString& path);
// Opens the FIFO at `path` for writing without blocking and closes it again, which releases
// a reader blocked in opening it; whether there was such a reader.
bool releaseFifoReader(const QString& path);
// Makes `process`, when it starts, the leader of a process group of its own, so that
// killProcessGroup also ends what it starts. Nothing where the system has no such groups.
void leadOwnProcessGroup(QProcess& process);
void killProcessGroup(const QProcess& process);
// Runs `hold` in a child process of this one, which then stays until it is killed: the
// child's process id once `hold` returned true there, 0 when it did not (or on Windows,
// which has no such children). What `hold` takes lives in the child only.
qint64 forkHolding(const std::function<bool()>& hold);
// Ends such a child at once (SIGKILL) and waits for it to be gone.
void killChild(qint64 pid);

}  // namespace kw::test

// Skips the rest of a test on Windows, for cases that hold for POSIX systems only. Written
// as gtest writes its own, so that an `else` after it cannot pair with its `if`.
#define KW_SKIP_ON_WINDOWS(reason) \
    if (!::kw::test::kWindows) {   \
    } else                         \
        GTEST_SKIP() << reason
