// kwbench a11yfill: the window's list fill of a folder of 300 WAV files in a program whose
// accessibility bridge is active (a virtual display, a private session bus with the
// accessibility bus, and a listener registered for every event, as a screen reader
// registers) against the same fill in a program without it. Each side runs in a process of
// its own, since Qt decides at start whether the bridge is on; the pairs alternate which
// side runs first. The ratio is what accessibility adds to a fill; the figure to keep is 1.5
// at most. A fill is timed up to the moment the event loop has handled what the fill queued,
// when the window answers again. The accessibility side also counts the events one fill
// hands to the bridge.
//
//   kwbench a11yfill [--pairs N] [--orca]   --orca: Orca itself as the listener
//
// Needs Xvfb, dbus-daemon, at-spi2-core and, for the listener, python3-pyatspi.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "app/MainWindowLogic.h"
#include "app/widgets/MainWindow.h"
#include "formats/CodecKind.h"
#include "platform/QtPlatform.h"

extern char** environ;

namespace kw::bench {
namespace {

constexpr int kFiles = 300;
constexpr int kFillsPerSide = 5;

// A process started in a process group of its own; a server is ended with its group.
class Process {
public:
    // Open descriptors are inherited: Xvfb tells its display's number through one.
    bool start(const std::vector<std::string>& command, bool quiet = true) {
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        if (quiet) {
            posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        }
        std::vector<char*> argv;
        for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid_, argv[0], &files, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        if (failed != 0) pid_ = 0;
        return pid_ > 0;
    }
    // The exit status; -1 when it did not end normally.
    int wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Process() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_ = 0;
};

bool WaitFor(const std::function<bool()>& done, int milliseconds = 30000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds) return false;
        QThread::msleep(20);
    }
    return true;
}

// The display, the buses, the listener and the music, shared by both sides.
struct Desktop {
    QTemporaryDir dir{benchBase() + "/kwbench-a11y-XXXXXX"};
    Process xvfb, sessionBus, accessibilityBus, listener;
    QByteArray display;
    QByteArray busAddress;

    bool start() {
        for (const char* tool :
             {"/usr/bin/Xvfb", "/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher"}) {
            if (QFile::exists(tool)) continue;
            std::fprintf(stderr, "a11yfill: needs %s (Xvfb, dbus-daemon, at-spi2-core)\n", tool);
            return false;
        }
        int pipe[2];
        if (::pipe(pipe) != 0) return false;
        const bool started = xvfb.start({"/usr/bin/Xvfb", "-displayfd", std::to_string(pipe[1]),
                                         "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        ::close(pipe[1]);
        std::string number;
        char c = 0;
        while (started && ::read(pipe[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipe[0]);
        if (number.empty()) return false;
        display = QByteArray(":") + number.c_str();
        const QByteArray bus = QFile::encodeName(dir.filePath("bus"));
        busAddress = "unix:path=" + bus;
        qputenv("DISPLAY", display);
        qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        qputenv("HOME", QFile::encodeName(dir.path()));
        if (!sessionBus.start({"/usr/bin/dbus-daemon", "--session", "--nofork",
                               "--address=" + busAddress.toStdString()}) ||
            !WaitFor([&] { return QFile::exists(dir.filePath("bus")); })) {
            return false;
        }
        return accessibilityBus.start({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"});
    }

    // A stand-in for a screen reader: registered for every object, window and focus event,
    // so that the bridge sends each one, and reading the name of each event's source back;
    // or Orca itself.
    bool startListener(bool orca) {
        if (orca) {
            if (!QFile::exists("/usr/bin/orca")) return false;
            const bool started = listener.start({"/usr/bin/orca", "--replace"});
            QThread::sleep(5);
            return started;
        }
        if (!QFile::exists("/usr/bin/python3")) return false;
        const QString script = dir.filePath("listener.py");
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(
            "import sys, pyatspi\n"
            "def heard(event):\n"
            "    try:\n"
            "        event.source.name\n"
            "    except Exception:\n"
            "        pass\n"
            "pyatspi.Registry.registerEventListener(heard, 'object', 'window', 'focus')\n"
            "open(sys.argv[1], 'w').close()\n"
            "pyatspi.Registry.start()\n");
        file.close();
        const QString ready = dir.filePath("listening");
        return listener.start({"/usr/bin/python3", script.toStdString(), ready.toStdString()}) &&
               WaitFor([&] { return QFile::exists(ready); });
    }

    // A portable program folder with stand-ins for the required coders, and the music.
    void writeFiles() const {
        const QString program = dir.filePath("program/");
        QDir().mkpath(program + "codec");
        for (CoderTool tool : RequiredTools()) {
            QFile coder(program + "codec/" + ToolFileName(tool, false));
            if (coder.open(QIODevice::WriteOnly)) coder.write("#!/bin/sh\n");
        }
        QDir().mkpath(music());
        for (int i = 0; i < kFiles; ++i) {
            const quint32 data = 44100 * 4 * static_cast<quint32>(1 + i % 5);
            writeBenchFile(music() + QStringLiteral("Track %1.wav").arg(i, 3, 10, QLatin1Char('0')),
                           wavHeader(2, 44100, 16, data));
        }
    }
    QString program() const { return dir.filePath("program/"); }
    QString music() const { return dir.filePath("music/"); }
};

// Lets the event loop handle what is queued: events, the bridge's D-Bus traffic, paints.
void Settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int accessibilityEvents = 0;
void CountAccessibilityEvent(QAccessibleEvent*) { ++accessibilityEvents; }

// One side in a process of its own: the real window, a warm-up fill, then timed fills; writes
// "seconds events active" to the result file.
int RunSide(int argc, char** argv, const QString& program, const QString& music,
            const QString& result) {
    QApplication app(argc, argv);
    QtPlatform platform;
    ProgramPaths paths;
    paths.ProgramFolder = program;
    paths.ToolFolder = program + "codec/";
    paths.HelpFile = program + "help/rus/index.htm";
    paths.SettingsFolder = program;
    MainWindowLogic logic(platform, paths);
    MainWindow window(logic);
    logic.start();
    window.show();
    WaitFor([&] {
        Settle();
        return window.windowHandle() && window.windowHandle()->isExposed();
    });
    window.activateWindow();
    if (QWidget* list = window.findChild<QWidget*>(QStringLiteral("lstMain"))) list->setFocus();
    Settle();
    const auto fill = [&] {
        logic.fileList().setBrowseFolder(music);
        logic.fileList().FillFileList();
        Settle();
    };
    fill();
    std::vector<double> times;
    for (int i = 0; i < kFillsPerSide; ++i) {
        QElapsedTimer clock;
        clock.start();
        fill();
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
    }
    // The events one fill hands to the bridge, counted in place of sending them.
    const bool active = QAccessible::isActive();
    QAccessible::installUpdateHandler(&CountAccessibilityEvent);
    fill();
    QAccessible::installUpdateHandler(nullptr);
    QFile out(result);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(QByteArray::number(median(times)) + ' ' + QByteArray::number(accessibilityEvents) +
              ' ' + QByteArray::number(active ? 1 : 0));
    return 0;
}

struct SideResult {
    double seconds = 0;
    int events = 0;
    bool active = false;
};

// Runs this program again as one side; the accessibility side sees the buses, the other none.
bool RunChild(const Desktop& desktop, bool accessible, SideResult& result) {
    const QString file = desktop.dir.filePath(accessible ? "on" : "off");
    QFile::remove(file);
    if (accessible) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", desktop.busAddress);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    } else {
        // Unset, the address would be found through the display, where the buses announce
        // themselves.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                "unix:path=" + QFile::encodeName(desktop.dir.filePath("no-bus")));
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    Process child;
    const bool ran =
        child.start({"/proc/self/exe", "a11yfill", "--side", desktop.program().toStdString(),
                     desktop.music().toStdString(), file.toStdString()},
                    false) &&
        child.wait() == 0;
    qputenv("DBUS_SESSION_BUS_ADDRESS", desktop.busAddress);
    QFile in(file);
    if (!ran || !in.open(QIODevice::ReadOnly)) return false;
    const QList<QByteArray> fields = in.readAll().split(' ');
    if (fields.size() != 3) return false;
    result = {fields[0].toDouble(), fields[1].toInt(), fields[2] == "1"};
    return true;
}

int RunAccessibleFill(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--side") == 0) {
        return RunSide(1, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                       QString::fromLocal8Bit(argv[4]));
    }
    // A side never starts sides of its own.
    if (qEnvironmentVariableIsSet("KW_A11YFILL_SIDE")) return 2;
    qputenv("KW_A11YFILL_SIDE", "1");
    int pairs = 7;
    bool orca = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--pairs") == 0 && i + 1 < argc) pairs = std::atoi(argv[++i]);
        if (std::strcmp(argv[i], "--orca") == 0) orca = true;
    }
    Desktop desktop;
    if (!desktop.start()) return 1;
    desktop.writeFiles();
    const bool listening = desktop.startListener(orca);
    std::printf("listener: %s\n", listening ? (orca ? "Orca" : "every event") : "none");

    std::vector<double> ratios, onTimes, offTimes;
    SideResult on, off;
    for (int pair = 0; pair < pairs; ++pair) {
        const bool onFirst = pair % 2 == 0;
        if (!RunChild(desktop, onFirst, onFirst ? on : off) ||
            !RunChild(desktop, !onFirst, onFirst ? off : on)) {
            std::fprintf(stderr, "a11yfill: a side did not run\n");
            return 1;
        }
        if (!on.active || off.active) {
            std::fprintf(stderr, "a11yfill: the bridge was %s where it should be %s\n",
                         on.active ? "on" : "off", on.active ? "off" : "on");
            return 1;
        }
        ratios.push_back(on.seconds / off.seconds);
        onTimes.push_back(on.seconds);
        offTimes.push_back(off.seconds);
    }
    PairedResult result;
    result.ratio = median(ratios);
    result.lowest = *std::min_element(ratios.begin(), ratios.end());
    result.highest = *std::max_element(ratios.begin(), ratios.end());
    result.ours = median(onTimes);
    result.base = median(offTimes);
    result.pairs = pairs;
    PrintPaired("fill of 300 files, accessibility on / off", result);
    std::printf("accessibility events of one fill: %d\n", on.events);
    return 0;
}

KW_BENCH_GUI_SUITE("a11yfill", RunAccessibleFill);

}  // namespace
}  // namespace kw::bench
