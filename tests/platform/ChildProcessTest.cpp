#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSet>
#include <QThread>
#include <QTimer>

#include "platform/QtPlatform.h"

#ifdef Q_OS_UNIX
#include <signal.h>
#endif

namespace kw {
namespace {

#ifdef Q_OS_UNIX

ProcessRequest shell(const QString& script) {
    return {QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, {}};
}

// A started child shares the program's memory until its exec: it must not inherit what the
// starting thread blocks or the program ignores, and the thread's own mask stays as it was.
TEST(ChildProcess, AChildStartsWithNoSignalBlockedOrIgnoredAndTheMaskStaysAsItWas) {
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
    sigset_t blocked, mask, after;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &mask), 0);

    QtPlatform platform;
    // exec keeps the shell's own dispositions, which are the ones the child was given.
    const ProcessHandle handle = platform.startProcess(
        shell(QStringLiteral("exec grep -E '^Sig(Blk|Ign):' /proc/self/status >&2")));
    ::pthread_sigmask(SIG_SETMASK, nullptr, &after);
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::sigaction(SIGPIPE, &before, nullptr);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(sigismember(&after, SIGUSR1), 1);
    EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&mask, SIGTERM));

    const QDeadlineTimer deadline(60000);
    while (platform.processRunning(handle) && !deadline.hasExpired()) QThread::msleep(5);
    ASSERT_FALSE(platform.processRunning(handle));
    EXPECT_EQ(platform.processErrorTail(handle),
              "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000");
}

// Many children at once, each writing more than a pipe holds to its error stream: none
// blocks, each end reaches the exit handler without a poll, with that child's own status and
// the last lines it wrote.
TEST(ChildProcess, ManyChattyChildrenEachEndWithTheirOwnStatusAndTail) {
    constexpr int kChildren = 12;
    QtPlatform platform;
    QSet<ProcessHandle> ended;
    QEventLoop loop;
    platform.subscribeProcessExits([&](ProcessHandle handle) {
        ended.insert(handle);
        if (ended.size() == kChildren) loop.quit();
    });
    QList<ProcessHandle> handles;
    for (int i = 0; i < kChildren; ++i) {
        const ProcessHandle handle = platform.startProcess(
            shell(QStringLiteral("head -c 200000 /dev/zero | tr '\\0' x >&2; echo >&2; "
                                 "echo last of %1 >&2; exit %1")
                      .arg(i + 1)));
        ASSERT_NE(handle, 0u);
        handles << handle;
    }
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(ended.size(), kChildren);
    for (int i = 0; i < kChildren; ++i) {
        const ProcessHandle handle = handles[i];
        ASSERT_TRUE(ended.contains(handle)) << i;
        const std::optional<ProcessExit> exit = platform.processExit(handle);
        ASSERT_TRUE(exit.has_value()) << i;
        EXPECT_FALSE(exit->crashed) << i;
        EXPECT_EQ(exit->code, i + 1);
        EXPECT_TRUE(
            platform.processErrorTail(handle).endsWith(QStringLiteral("last of %1").arg(i + 1)))
            << i;
        platform.releaseProcess(handle);
    }
}

#endif

}  // namespace
}  // namespace kw
