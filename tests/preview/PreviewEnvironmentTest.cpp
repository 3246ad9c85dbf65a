/*
 * Starts a real child process through QtPlatform and checks which environment variables reach it
 * for two kinds of ProcessEnvironment. The child prints its environment to the error stream, and
 * EnvironmentOf reduces that to a sorted list of names.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include "platform/QtPlatform.h"

namespace kw {
namespace {

// What a child finds in its environment, as it writes it to its error stream.
QStringList EnvironmentOf(ProcessEnvironment kind) {
    QtPlatform platform;
    ProcessRequest request;
    request.program = QStringLiteral("/usr/bin/env");
    // The inner sh is there for the redirection: processErrorTail hands back the error stream,
    // while env writes to standard output.
    request.arguments = {QStringLiteral("/bin/sh"), QStringLiteral("-c"),
                         QStringLiteral("env >&2")};
    request.environment = kind;
    const ProcessHandle handle = platform.startProcess(request);
    // Handle 0 means the start failed; this text then makes the comparison fail with a readable
    // reason.
    if (handle == 0) return {QStringLiteral("not started")};
    QElapsedTimer clock;
    clock.start();
    while (platform.processRunning(handle) && clock.elapsed() < 60000) QThread::msleep(10);
    QStringList names;
    for (const QString& line : platform.processErrorTail(handle).split('\n', Qt::SkipEmptyParts)) {
        names << line.section('=', 0, 0);
    }
    names.removeAll(QStringLiteral("PWD"));  // the shell sets its own
    names.removeAll(QStringLiteral("SHLVL"));
    names.removeAll(QStringLiteral("_"));
    names.sort();
    return names;
}

TEST(PreviewEnvironment, PlayersGetOnlyWhatASoundClientNeedsAndCodersNothing) {
    qputenv("PULSE_SERVER", "unix:/nowhere/native");
    qputenv("XDG_RUNTIME_DIR", "/nowhere");
    // Stands for any variable a player has no use for; it must be missing from both lists.
    qputenv("KW_UNRELATED", "1");
    // Removed in case the machine sets them, as they could otherwise turn up in the expected list.
    qunsetenv("PULSE_COOKIE");
    qunsetenv("PIPEWIRE_RUNTIME_DIR");
    qputenv("HOME", "/home/someone");
    EXPECT_EQ(EnvironmentOf(ProcessEnvironment::SoundClient),
              QStringList({"HOME", "PULSE_SERVER", "XDG_RUNTIME_DIR"}));
    EXPECT_EQ(EnvironmentOf(ProcessEnvironment::Empty), QStringList());
}

}  // namespace
}  // namespace kw
