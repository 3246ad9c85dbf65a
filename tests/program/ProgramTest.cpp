#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtEndian>
#include <csignal>
#include <functional>
#include <random>

#include "TempFolder.h"
#include "TestSystem.h"
#include "formats/CodecKind.h"

namespace kw {
namespace {

constexpr const char* kMainTitle = "Kestrelwave v2.6";
constexpr const char* kFinishedTitle = "Выполнено! - Kestrelwave v2.6";

QRect StoredFrame(const QByteArray& record) {
    const auto field = [&record](int offset) {
        return static_cast<int>(qFromLittleEndian<qint16>(record.constData() + offset));
    };
    return record.size() < 58 ? QRect() : QRect(field(50), field(52), field(54), field(56));
}

// The running processes whose parent is `pid`, from /proc.
QList<qint64> ChildrenOf(qint64 pid) {
    QList<qint64> children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 child = entry.toLongLong(&number);
        QFile stat("/proc/" + entry + "/stat");
        if (!number || !stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid ...": the name may hold blanks, so fields count from ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == pid) children << child;
    }
    return children;
}

// The built program in a portable folder of its own, run on a virtual X display and driven
// through its windows the way a user (and a window manager) would.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFile::exists("/usr/bin/Xvfb") || !QFile::exists("/usr/bin/python3")) {
            GTEST_SKIP() << "needs Xvfb and python3-xlib";
        }
        ASSERT_TRUE(folder.isValid());
        program = folder.filePath("kestrelwave");
        ASSERT_TRUE(
            QFile::copy(qEnvironmentVariable("KW_BUILD_DIR") + "/bin/kestrelwave", program));
        QDir(folder.path()).mkpath("codec");
        QDir(folder.path()).mkpath("run");
        QFile::setPermissions(folder.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (CoderTool tool : RequiredTools()) {
            QFile file(folder.filePath("codec/" + ToolFileName(tool, false)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
        }
        startDisplay();
    }

    void TearDown() override {
        for (QProcess* p : programs) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
            delete p;
        }
        if (windowManager.state() != QProcess::NotRunning) {
            windowManager.kill();
            windowManager.waitForFinished(10000);
        }
        // What the buses started (the launcher's own bus) is in their process groups.
        for (QProcess* bus : {&accessibilityBus, &sessionBus}) {
            if (bus->state() == QProcess::NotRunning) continue;
            test::killProcessGroup(*bus);
            bus->waitForFinished(10000);
        }
        if (xvfb.state() != QProcess::NotRunning) {
            xvfb.kill();
            xvfb.waitForFinished(10000);
        }
    }

    void startDisplay() {
        xvfb.start("/usr/bin/Xvfb",
                   {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
        ASSERT_TRUE(xvfb.waitForStarted(30000));
        QByteArray number;
        while (!number.contains('\n') && xvfb.waitForReadyRead(30000))
            number += xvfb.readAllStandardOutput();
        ASSERT_FALSE(number.trimmed().isEmpty()) << "Xvfb gave no display";
        display = ":" + QString::fromLatin1(number.trimmed());
    }

    // Openbox, as a desktop would run it; skipped where it is not installed.
    bool startWindowManager() {
        if (!QFile::exists("/usr/bin/openbox")) return false;
        windowManager.setProcessEnvironment(environment());
        windowManager.setStandardOutputFile(QProcess::nullDevice());
        windowManager.setStandardErrorFile(QProcess::nullDevice());
        windowManager.start("/usr/bin/openbox", {"--sm-disable"});
        return windowManager.waitForStarted(30000) && drive({"wm", "60"}).first == 0;
    }

    // A session bus with the accessibility bus, so that a11ydriver.py can drive the window
    // through its accessibility tree as a screen-reader user would; false (and nothing
    // started) where the tools are not installed.
    bool startAccessibilityBus() {
        for (const char* tool : {"/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher"}) {
            if (!QFile::exists(tool)) return false;
        }
        QProcess check;
        check.start("/usr/bin/python3", {"-c", "import pyatspi"});
        if (!check.waitForFinished(60000) || check.exitCode() != 0) return false;
        const QString address = folder.filePath("bus");
        startServer(sessionBus, "/usr/bin/dbus-daemon",
                    {"--session", "--nofork", "--address=unix:path=" + address});
        for (int i = 0; i < 600 && !QFile::exists(address); ++i) QThread::msleep(50);
        if (!QFile::exists(address)) return false;
        extraEnvironment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + address);
        extraEnvironment.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        startServer(accessibilityBus, "/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
        return accessibilityBus.state() == QProcess::Running;
    }

    void startServer(QProcess& server, const QString& path, const QStringList& arguments) {
        test::leadOwnProcessGroup(server);
        server.setProcessEnvironment(environment());
        server.setStandardOutputFile(QProcess::nullDevice());
        server.setStandardErrorFile(QProcess::nullDevice());
        server.start(path, arguments);
        server.waitForStarted(30000);
    }

    // Two tagged FLAC tracks with a cover, made by ffmpeg and metaflac; the test is skipped
    // where a tool the album or its batch needs is missing.
    static inline const QStringList kAlbumTitles = {"Группа крови", "Закрой за мной дверь"};
    void makeFlacAlbum(const QString& album) {
        for (const char* tool : {"flac", "metaflac", "lame", "ffmpeg", "ffprobe"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        ASSERT_NO_FATAL_FAILURE(useRealCoders());
        QDir().mkpath(album);
        const auto run = [](const QString& program, const QStringList& arguments) {
            QProcess p;
            p.start(program, arguments);
            return p.waitForFinished(120000) && p.exitCode() == 0;
        };
        ASSERT_TRUE(
            run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                           "color=red:s=64x64", "-frames:v", "1", folder.filePath("cover.jpg")}));
        for (int i = 0; i < kAlbumTitles.size(); ++i) {
            const QString flac = album + QString("/0%1.flac").arg(i + 1);
            ASSERT_TRUE(run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                       QString("sine=frequency=%1:duration=3").arg(300 + 100 * i),
                                       "-ac", "2", "-ar", "44100", flac}));
            ASSERT_TRUE(
                run("metaflac",
                    {"--remove-all-tags", "--set-tag=TITLE=" + kAlbumTitles[i],
                     "--set-tag=ARTIST=Кино", "--set-tag=ALBUM=Группа крови",
                     QString("--set-tag=TRACKNUMBER=%1").arg(i + 1), "--set-tag=TRACKTOTAL=2",
                     "--import-picture-from=" + folder.filePath("cover.jpg"), flac}));
        }
    }
    // Track i's tags and cover in an MP3 made from the album, as ffprobe reads them.
    static void expectAlbumTags(const QString& mp3, int i) {
        QProcess probe;
        probe.start("ffprobe", {"-v", "error", "-show_entries",
                                "format_tags=title,artist,album,track", "-show_entries",
                                "stream=codec_type", "-of", "default=noprint_wrappers=1", mp3});
        ASSERT_TRUE(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_TRUE(out.contains("TAG:title=" + kAlbumTitles[i])) << out.toStdString();
        EXPECT_TRUE(out.contains("TAG:artist=Кино")) << out.toStdString();
        EXPECT_TRUE(out.contains(QString("TAG:track=%1/2").arg(i + 1))) << out.toStdString();
        EXPECT_TRUE(out.contains("codec_type=video")) << "the cover: " << out.toStdString();
    }

    // Runs the accessibility driver; its exit code.
    int a11y(const QStringList& arguments) const {
        QProcess driver;
        driver.setProcessEnvironment(environment());
        driver.start("/usr/bin/python3", QStringList{qEnvironmentVariable("KW_SOURCE_DIR") +
                                                     "/tests/preview/a11ydriver.py"} +
                                             arguments);
        driver.waitForFinished(120000);
        return driver.exitStatus() == QProcess::NormalExit ? driver.exitCode() : -1;
    }

    // The built testcoder in codec/ under a coder's name, writing `bytes` bytes.
    void useTestCoder(const QString& tool, int bytes) {
        const QString coder = qEnvironmentVariable("KW_BUILD_DIR") + "/bin/testcoder";
        const QString target = folder.filePath("codec/" + tool);
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(coder, target));
        QFile::setPermissions(target, QFile::permissions(coder));
        QFile config(target + ".cfg");
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("bytes=%1\ndelay_ms=20\n").arg(bytes).toUtf8());
    }

    // The system's real coders in the codec folder, in place of the set-up's empty stand-ins.
    void useRealCoders() {
        QDir(folder.filePath("codec")).removeRecursively();
        QProcess fill;
        fill.start("/bin/bash",
                   {qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder",
                    folder.filePath("codec")});
        ASSERT_TRUE(fill.waitForFinished(60000));
        ASSERT_EQ(fill.exitCode(), 0);
    }

    // The window's outer frame on the screen; an empty rectangle when it is not there.
    QRect frameOf(const QString& title) const {
        const auto [code, text] = drive({"frame", title});
        const QStringList v = text.split(' ');
        if (code != 0 || v.size() != 4) return {};
        return QRect(v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt());
    }

    // Polls the frame until `done` holds for it (generous time-out); returns the last seen.
    template <typename Done>
    QRect waitForFrame(const QString& title, Done done) const {
        QRect frame;
        for (int i = 0; i < 300; ++i) {
            frame = frameOf(title);
            if (done(frame)) break;
            QThread::msleep(50);
        }
        return frame;
    }

    // Starts the program, waits for its window, closes it and returns the record it wrote.
    QByteArray runOnce(const std::function<void()>& whileOpen = {}) {
        QProcess* p = startProgram();
        if (waitFor(kMainTitle).isEmpty()) return {};
        if (whileOpen) whileOpen();
        drive({"close", kMainTitle});
        p->waitForFinished(60000);
        return settings();
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("XDG_RUNTIME_DIR", folder.filePath("run"));
        env.insert("HOME", folder.path());
        for (const QString& name : extraEnvironment.keys())
            env.insert(name, extraEnvironment.value(name));
        return env;
    }

    QProcess* startProgram(const QStringList& arguments = {}) {
        auto* p = new QProcess;
        p->setProcessEnvironment(environment());
        p->setWorkingDirectory(folder.path());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        p->start(program, arguments);
        p->waitForStarted(60000);
        programs.append(p);
        return p;
    }

    // Runs the window driver; returns its exit code and what it printed.
    std::pair<int, QString> drive(const QStringList& arguments) const {
        QProcess driver;
        driver.setProcessEnvironment(environment());
        driver.start("/usr/bin/python3", QStringList{qEnvironmentVariable("KW_SOURCE_DIR") +
                                                     "/tests/program/xdriver.py"} +
                                             arguments);
        driver.waitForFinished(120000);
        return {driver.exitCode(), QString::fromUtf8(driver.readAllStandardOutput()).trimmed()};
    }

    QString waitFor(const QString& title, const QString& notId = "-1") const {
        const auto [code, id] = drive({"wait", title, "60", notId});
        return code == 0 ? id : QString();
    }

    QStringList titles() const { return drive({"titles"}).second.split('\n', Qt::SkipEmptyParts); }

    QByteArray settings() const {
        QFile file(folder.filePath("kstrlwav.cfg"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeSettings(const QByteArray& bytes) const {
        QFile file(folder.filePath("kstrlwav.cfg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    QString screen = "1280x1024x24";
    QTemporaryDir folder;
    QString program;
    QProcessEnvironment extraEnvironment;
    QProcess xvfb;
    QProcess windowManager;
    QProcess sessionBus;
    QProcess accessibilityBus;
    QString display;
    QList<QProcess*> programs;
};

TEST_F(ProgramRun, StartsWithItsToolsPresentAndWritesItsSettingsWhenClosed) {
    QProcess* p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_FALSE(titles().contains("Kestrelwave")) << "no message box at a normal start";
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    const QByteArray record = settings();
    ASSERT_EQ(record.size(), 10310);
    // Defaults, tab 1, English.
    EXPECT_EQ(record.left(18).toHex(' '), "01 00 00 01 40 03 00 46 40 00 01 3c 00 03 03 01 05 02");
    EXPECT_NE(record.mid(54, 4), QByteArray(4, '\0')) << "the window's size is stored";
    EXPECT_TRUE(record.mid(70, 1024).trimmed().startsWith("/")) << "the last folder is stored";
}

// A first start opens the desktop's music folder, named by XDG_MUSIC_DIR, and a close keeps
// it as the last folder.
TEST_F(ProgramRun, AFirstStartOpensTheMusicFolder) {
    const QString music = folder.filePath("Music Library");
    ASSERT_TRUE(QDir().mkpath(music + "/Artist/Album"));
    extraEnvironment.insert("XDG_MUSIC_DIR", music);
    const QByteArray record = runOnce();
    ASSERT_EQ(record.size(), 10310);
    EXPECT_EQ(record.mid(70, 1024).trimmed(), (music + "/").toUtf8());
}

TEST_F(ProgramRun, LoadsAValidSettingsFileAndIgnoresOneOfAnotherSize) {
    QByteArray record(10310, '\0');
    record[0] = 2;                                           // the lossless tab
    record[1] = 1;                                           // Russian
    record[16] = 8;                                          // Flac level 8
    record.replace(54, 4, QByteArray::fromHex("20035802"));  // 800 x 600
    record.replace(70, 1, "/");
    writeSettings(record);
    QProcess* p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    QByteArray saved = settings();
    EXPECT_EQ(saved[0], 2);
    EXPECT_EQ(saved[1], 1) << "still Russian when it closes";
    EXPECT_EQ(saved[16], 8);

    writeSettings(record + QByteArray(1, '\0'));  // 10311 bytes: not a settings file
    p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    saved = settings();
    ASSERT_EQ(saved.size(), 10310) << "the save cuts the file to the record";
    EXPECT_EQ(saved.left(2).toHex(), "0100") << "defaults and English";
    EXPECT_EQ(saved[16], 5);
}

TEST_F(ProgramRun, MissingToolsGiveOneMessageEachAndNoWindow) {
    QFile::remove(folder.filePath("codec/mppdec"));
    QFile(folder.filePath("codec/oggdec")).resize(0);  // a zero-length tool counts as missing
    QProcess* p = startProgram();
    const QString first = waitFor("Kestrelwave");
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(drive({"enter", "Kestrelwave"}).first, 0);
    const QString second = waitFor("Kestrelwave", first);
    ASSERT_FALSE(second.isEmpty()) << "a second message for the second missing tool";
    EXPECT_EQ(drive({"enter", "Kestrelwave"}).first, 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_NE(p->exitCode(), 0);
    EXPECT_FALSE(titles().contains(kMainTitle));
}

TEST_F(ProgramRun, SecondInstanceShowsItsMessageAndLeavesTheFirstRunning) {
    QProcess* first = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    QProcess* second = startProgram();
    ASSERT_FALSE(waitFor("Kestrelwave").isEmpty());
    EXPECT_EQ(drive({"enter", "Kestrelwave"}).first, 0);
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    EXPECT_TRUE(first->waitForFinished(60000));
}

// A maximised exit leaves zero window fields; the next start still loads everything else
// and writes it back.
TEST_F(ProgramRun, ZeroWindowFieldsStillLoadTheLanguageFolderAndOptions) {
    ASSERT_TRUE(QDir(folder.path()).mkpath("music"));
    const QString music = folder.filePath("music") + "/";
    QByteArray record(10310, '\0');
    record[0] = 2;   // the lossless tab
    record[1] = 1;   // Russian
    record[16] = 8;  // Flac level 8
    record.replace(70, music.toUtf8().size(), music.toUtf8());
    record.replace(70 + music.toUtf8().size(), 1024 - music.toUtf8().size(),
                   QByteArray(1024 - music.toUtf8().size(), ' '));
    writeSettings(record);
    QRect shown;
    const QByteArray saved = runOnce(
        [&] { shown = waitForFrame(kMainTitle, [](const QRect& f) { return !f.isEmpty(); }); });
    ASSERT_EQ(saved.size(), 10310);
    EXPECT_EQ(saved.left(50).toHex(' '), record.left(50).toHex(' '))
        << "tab, language and options come back";
    EXPECT_EQ(saved.mid(70, 1024).trimmed(), music.toUtf8()) << "the stored folder was listed";
    EXPECT_GE(shown.width(), 800);
    EXPECT_LE(shown.right(), 1280) << "on the screen";
    EXPECT_LE(shown.bottom(), 1024);
    EXPECT_EQ(StoredFrame(saved).size(), shown.size()) << "the frame it opened with is stored";
}

// The stored placement is the outer frame: five close and start cycles under a real window
// manager leave it unchanged to the pixel, and the frame on the screen is the stored one.
TEST_F(ProgramRun, RestartsUnderAWindowManagerKeepTheFrameToThePixel) {
    if (!startWindowManager()) GTEST_SKIP() << "needs openbox";
    QByteArray record(10310, '\0');
    record.replace(50, 8, QByteArray::fromHex("64005000e803f802"));  // 100, 80, 1000 x 760
    record.replace(70, 1, "/");
    writeSettings(record);
    const QRect stored(100, 80, 1000, 760);
    for (int cycle = 1; cycle <= 5; ++cycle) {
        QRect shown;
        const QByteArray saved = runOnce(
            [&] { shown = waitForFrame(kMainTitle, [&](const QRect& f) { return f == stored; }); });
        EXPECT_EQ(shown, stored) << "cycle " << cycle;
        EXPECT_EQ(StoredFrame(saved), stored) << "cycle " << cycle;
    }
}

TEST_F(ProgramRun, WithoutAWindowManagerASmallerSizeComesBack) {
    runOnce([&] {
        ASSERT_FALSE(
            waitForFrame(kMainTitle, [](const QRect& f) { return !f.isEmpty(); }).isEmpty());
        ASSERT_EQ(drive({"resize", kMainTitle, "500", "400"}).first, 0);
        const QRect back = waitForFrame(
            kMainTitle, [](const QRect& f) { return f.width() >= 800 && f.height() >= 600; });
        EXPECT_GE(back.width(), 800);
        EXPECT_GE(back.height(), 600);
    });
}

// The program as `cmake --install` lays it out: its coders in lib/kestrelwave/codec, its
// settings in the user's configuration folder, since it cannot write beside itself.
TEST_F(ProgramRun, InstalledProgramKeepsItsSettingsInTheUserConfigFolderAndStaysSingle) {
    const QString prefix = folder.filePath("usr");
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start("cmake", {"--install", qEnvironmentVariable("KW_BUILD_DIR"), "--prefix", prefix});
    ASSERT_TRUE(install.waitForFinished(300000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    program = prefix + "/bin/kestrelwave";
    extraEnvironment.insert("XDG_CONFIG_HOME", folder.filePath("config"));

    QProcess* first = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_FALSE(titles().contains("Kestrelwave")) << "the installed coders are found";
    QProcess* second = startProgram();
    ASSERT_FALSE(waitFor("Kestrelwave").isEmpty()) << "a second start is refused";
    EXPECT_EQ(drive({"enter", "Kestrelwave"}).first, 0);
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(first->waitForFinished(60000));

    EXPECT_EQ(QFileInfo(folder.filePath("config/kestrelwave/kstrlwav.cfg")).size(), 10310);
    EXPECT_FALSE(QFile::exists(prefix + "/bin/kstrlwav.cfg"));
}

// The help page in the program's folder, opened through xdg-open as on a desktop without a
// session of its own: by `browser`, which /bin/false makes fail, so the program's own help
// window shows it. False when the page could not be copied.
bool OpenHelpThrough(const QString& browser, const QTemporaryDir& folder,
                     QProcessEnvironment& env) {
    QDir(folder.path()).mkpath("help/rus");
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID"}) {
        env.insert(name, "");
    }
    env.insert("XDG_DATA_DIRS", folder.filePath("no-applications"));
    env.insert("BROWSER", browser);
    return QFile::copy(qEnvironmentVariable("KW_SOURCE_DIR") + "/help/rus/index.htm",
                       folder.filePath("help/rus/index.htm"));
}

// Help goes through xdg-open, as on a desktop without a session of its own: to $BROWSER when
// that works, else to the program's own help window.
TEST_F(ProgramRun, HelpGoesToTheSystemBrowserOrElseToTheProgramsOwnWindow) {
    const QString page = folder.filePath("help/rus/index.htm");
    const QString browser = folder.filePath("browser");
    const QString opened = folder.filePath("opened");
    {
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(("#!/bin/sh\nprintf '%s' \"$1\" > '" + opened + "'\n").toUtf8());
    }
    QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(OpenHelpThrough(browser, folder, extraEnvironment));

    QProcess* p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_EQ(drive({"key", kMainTitle, "F1"}).first, 0);
    QFile record(opened);
    for (int i = 0; i < 1200 && !record.exists(); ++i) QThread::msleep(50);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly)) << "the browser was not started";
    EXPECT_EQ(QString::fromUtf8(record.readAll()), page);
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_FALSE(titles().contains("Kestrelwave Help"));

    extraEnvironment.insert("BROWSER", "/bin/false");  // xdg-open finds no browser at all
    p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_EQ(drive({"key", kMainTitle, "F1"}).first, 0);
    EXPECT_FALSE(waitFor("Kestrelwave Help").isEmpty())
        << "no help window; windows: " << titles().join(", ").toStdString();
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(p->waitForFinished(60000));
}

TEST_F(ProgramRun, AFolderOnTheCommandLineIsOpenedInsteadOfTheStoredOne) {
    QDir(folder.path()).mkpath("Music/Rock");
    QFile wav(folder.filePath("Music/Rock/a.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.close();
    for (const QString& argument :
         {folder.filePath("Music/Rock"), folder.filePath("Music/Rock/a.wav")}) {
        QFile::remove(folder.filePath("kstrlwav.cfg"));  // without an argument: the drive's root
        QProcess* p = startProgram({argument});
        ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
        EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(QString::fromUtf8(settings().mid(70, 1024).trimmed()),
                  folder.filePath("Music/Rock/"))
            << argument.toStdString();
    }
}

// A FLAC album with its tags and cover, converted to MP3 by a user's two clicks (All files,
// then the Mp3 button) in the built window with the system's real coders: one batch, tagged
// MP3s beside the FLACs, nothing else left in the folder.
TEST_F(ProgramRun, AFlacAlbumBecomesTaggedMp3sInOneBatch) {
    const QString album = folder.filePath("Music/Кино - Группа крови");
    ASSERT_NO_FATAL_FAILURE(makeFlacAlbum(album));
    if (IsSkipped()) return;
    startProgram({album + "/01.flac"});
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    ASSERT_EQ(drive({"click", kMainTitle, "207", "30"}).first, 0);  // All files
    ASSERT_EQ(drive({"click", kMainTitle, "25", "30"}).first, 0);   // the Mp3 encoder button
    ASSERT_FALSE(waitFor(QString::fromUtf8("Выполнено! - ") + kMainTitle).isEmpty())
        << "the batch ends";
    QStringList files = QDir(album).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, (QStringList{"01.flac", "01.mp3", "02.flac", "02.mp3"}));
    for (int i = 0; i < kAlbumTitles.size(); ++i) {
        const QString mp3 = album + QString("/0%1.mp3").arg(i + 1);
        ASSERT_NO_FATAL_FAILURE(expectAlbumTags(mp3, i));
    }
}

// The same album into a folder of its own, named by its tags: the Output tab is set through
// the accessibility tree as a screen-reader user would, the folders are made, and the
// album's folder keeps only its FLACs.
TEST_F(ProgramRun, AFlacAlbumGoesIntoAnOutputFolderNamedByItsTags) {
    if (!startAccessibilityBus()) GTEST_SKIP() << "needs dbus-daemon, at-spi2-core and pyatspi";
    const QString album = folder.filePath("Music/album");
    ASSERT_NO_FATAL_FAILURE(makeFlacAlbum(album));
    if (IsSkipped()) return;
    const QString phone = folder.filePath("Phone");
    startProgram({album + "/01.flac"});
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    ASSERT_EQ(a11y({"click", "page tab", "Output"}), 0);
    ASSERT_EQ(a11y({"click", "check box", "Next to the source files"}), 0);
    ASSERT_EQ(a11y({"set-text", "text", "Output folder", phone}), 0);
    ASSERT_EQ(a11y({"set-text", "text", "File name pattern", "%artist%/%album%/%track% %title%"}),
              0);
    const QString folders = phone + "/Кино/Группа крови/";
    EXPECT_EQ(a11y({"find", "label", "Example: Кино/Группа крови/01 Группа крови.mp3"}), 0)
        << "the example names the first listed file";
    ASSERT_EQ(a11y({"click", "check box", "All files"}), 0);
    ASSERT_EQ(a11y({"click", "push button", "Mp3"}), 0);
    ASSERT_FALSE(waitFor(kFinishedTitle).isEmpty()) << "the batch ends";
    EXPECT_EQ(QDir(folders).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"01 Группа крови.mp3", "02 Закрой за мной дверь.mp3"}));
    EXPECT_EQ(QDir(album).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"01.flac", "02.flac"}));
    for (int i = 0; i < kAlbumTitles.size(); ++i) {
        const QString mp3 = folders + QString("0%1 ").arg(i + 1) + kAlbumTitles[i] + ".mp3";
        ASSERT_NO_FATAL_FAILURE(expectAlbumTags(mp3, i));
    }
}

// The coders a batch of this program started are ended with the test, whatever it found.
class ChildGuard {
public:
    explicit ChildGuard(qint64 pid) : pid_(pid) {}
    ~ChildGuard() {
        for (qint64 child : ChildrenOf(pid_)) ::kill(static_cast<pid_t>(child), SIGKILL);
    }

private:
    qint64 pid_;
};

// With a batch shown, Tab and Space across the whole window reach only the conversion area:
// no covered encode button, filter or player starts a coder over the running batch.
TEST_F(ProgramRun, KeysCannotReachTheControlsUnderTheConversionArea) {
    const QString testcoder = qEnvironmentVariable("KW_BUILD_DIR") + "/bin/testcoder";
    if (!QFileInfo(testcoder).isExecutable()) GTEST_SKIP() << "testcoder is not built";
    for (CoderTool tool : CodingTools()) {
        const QString name = folder.filePath("codec/" + ToolFileName(tool, false));
        QFile::remove(name);
        ASSERT_TRUE(QFile::copy(testcoder, name));
    }
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // The batch's MP3 coder runs until it is ended; any other coder would run a minute.
    write("codec/lame.cfg", "mode=hang\n");
    write("codec/testcoder.cfg", "delay_ms=60000\n");
    QDir(folder.path()).mkpath("music");
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        QByteArray wav = "RIFF" + QByteArray::fromHex("24100000") + "WAVEfmt " +
                         QByteArray::fromHex("100000000100020044ac000010b102000400100064617461") +
                         QByteArray::fromHex("00100000") + QByteArray(4096, '\0');
        write(QString("music/") + name, wav);
    }
    QByteArray record(10310, '\0');
    const QByteArray music = QFile::encodeName(folder.filePath("music/"));
    record.replace(70, 1024, music + QByteArray(1024 - music.size(), ' '));
    writeSettings(record);

    QProcess* p = startProgram();
    const QString window = "id:" + waitFor(kMainTitle);
    ASSERT_NE(window, "id:");
    const ChildGuard guard(p->processId());
    const QRect frame = waitForFrame(kMainTitle, [](const QRect& f) { return !f.isEmpty(); });
    // Row 1 checked with the keyboard, then toolbar button 1 (Mp3) at the top left.
    ASSERT_EQ(drive({"click", kMainTitle, QString::number(frame.width() * 2 / 3),
                     QString::number(frame.height() / 2)})
                  .first,
              0);
    ASSERT_EQ(drive({"keys", kMainTitle, "Home", "space"}).first, 0);
    ASSERT_EQ(drive({"click", kMainTitle, "14", "20"}).first, 0);  // the title changes
    for (int i = 0; i < 600 && ChildrenOf(p->processId()).isEmpty(); ++i) QThread::msleep(50);
    ASSERT_EQ(ChildrenOf(p->processId()).size(), 1) << "the batch's coder runs";

    QStringList keys;
    for (int i = 0; i < 40; ++i)
        keys << "Tab"
             << "space";
    ASSERT_EQ(drive(QStringList{"keys", window} + keys).first, 0);
    EXPECT_EQ(ChildrenOf(p->processId()).size(), 1) << "no coder started under the area";
    EXPECT_EQ(QDir(folder.filePath("music")).entryList(QDir::Files).join(' ').toStdString(),
              "a.wav b.wav c.wav")
        << "no output: the hanging coder writes none";
}

// A laptop's screen, under a window manager.
class LaptopScreenRun : public ProgramRun {
protected:
    LaptopScreenRun() { screen = "1366x768x24"; }
};

// The first window opens inside the screen, its status bar in view, unless the window's
// minimum is larger than the screen: then at the minimum, from the top. The help window opens
// inside the screen too.
TEST_F(LaptopScreenRun, TheFirstWindowAndTheHelpWindowOpenInsideTheScreen) {
    if (!startWindowManager()) GTEST_SKIP() << "needs openbox";
    ASSERT_TRUE(OpenHelpThrough("/bin/false", folder, extraEnvironment));
    const QRect room(0, 0, 1366, 768);
    QProcess* p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    const QRect shown = waitForFrame(kMainTitle, [&](const QRect& f) { return room.contains(f); });
    ASSERT_FALSE(shown.isEmpty());
    // The window's minimum, as a resize far below it brings back.
    ASSERT_EQ(drive({"resize", kMainTitle, "300", "300"}).first, 0);
    const QRect minimum =
        waitForFrame(kMainTitle, [&](const QRect& f) { return f.size() != shown.size(); });
    EXPECT_GE(shown.top(), 0);
    EXPECT_GE(shown.left(), 0);
    EXPECT_LE(shown.top() + shown.height(), std::max(room.height(), minimum.height()))
        << shown.height() << " high, the minimum " << minimum.height();
    EXPECT_LE(shown.left() + shown.width(), std::max(room.width(), minimum.width()));

    EXPECT_EQ(drive({"key", kMainTitle, "F1"}).first, 0);
    ASSERT_FALSE(waitFor("Kestrelwave Help").isEmpty());
    const QRect help =
        waitForFrame("Kestrelwave Help", [&](const QRect& f) { return room.contains(f); });
    EXPECT_TRUE(room.contains(help))
        << help.left() << "," << help.top() << " " << help.width() << " x " << help.height();
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(p->waitForFinished(60000));
}

// A batch that replaces a file, on a desktop where ~/.local/share does not exist yet: the old
// file goes to the trash in the data folder, which is made private, and no trash folders
// appear beside the program (its current folder), where the folder tree would show them.
TEST_F(ProgramRun, AReplacedFileGoesToTheTrashInTheDataFolderEvenWhenItIsMissing) {
    if (!startAccessibilityBus()) GTEST_SKIP() << "needs dbus-daemon, at-spi2-core and pyatspi";
    if (QStandardPaths::findExecutable("lame").isEmpty()) GTEST_SKIP() << "lame is not installed";
    // The real encoder: an output is checked against its source before it replaces a file.
    ASSERT_NO_FATAL_FAILURE(useRealCoders());
    const QString music = QDir(folder.path()).filePath("music");
    QDir().mkpath(music);
    QFile wav(music + "/song.wav");
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(test::MakeWav(2, 44100, 16, 176400));
    wav.close();
    QFile old(music + "/song.mp3");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the MP3 of an earlier batch");
    old.close();
    extraEnvironment.insert("XDG_DATA_HOME", "");  // unset: ~/.local/share
    ASSERT_FALSE(QFile::exists(folder.filePath(".local")));

    QProcess* p = startProgram({music});
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    ASSERT_EQ(a11y({"click", "check box", "All files"}), 0);
    ASSERT_EQ(a11y({"click", "push button", "Mp3"}), 0);
    ASSERT_FALSE(waitFor(kFinishedTitle).isEmpty()) << "the batch did not end";

    QFile trashed(folder.filePath(".local/share/Trash/files/song.mp3"));
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly)) << "the old MP3 is not in the trash";
    EXPECT_EQ(trashed.readAll(), "the MP3 of an earlier batch");
    EXPECT_GT(QFileInfo(music + "/song.mp3").size(), 512) << "the new MP3 took its place";
    for (const char* made : {".local", ".local/share", ".local/share/Trash"}) {
        EXPECT_EQ(QFile::permissions(folder.filePath(made)) &
                      ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
            << made << " is the user's alone";
    }
    for (const char* stray : {"files", "info"})
        EXPECT_FALSE(QFile::exists(folder.filePath(stray))) << stray << " beside the program";

    ASSERT_EQ(a11y({"press", "push button", "Close"}), 0);
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty()) << "Close hides the conversion area";
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    EXPECT_TRUE(p->waitForFinished(60000));
}

// A new user's way to Opus: the Mp3 button's menu, All files, the button; first the WAV
// filter's file, then the lossless filter's FLAC, which is decoded on the way. Both outputs
// are real Opus files of the source's length.
TEST_F(ProgramRun, AWavAndAFlacBecomeOpusFilesThroughTheWindow) {
    if (!startAccessibilityBus()) GTEST_SKIP() << "needs dbus-daemon, at-spi2-core and pyatspi";
    for (const char* tool : {"opusenc", "opusdec", "flac", "ffmpeg", "ffprobe"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(useRealCoders());
    const QString music = QDir(folder.path()).filePath("music");
    QDir().mkpath(music);
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        return p.waitForFinished(120000) && p.exitCode() == 0;
    };
    for (const char* name : {"song.wav", "album.flac"}) {
        ASSERT_TRUE(run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                   "sine=frequency=440:duration=3", "-ac", "2", "-ar", "44100",
                                   music + "/" + name}));
    }
    QProcess* p = startProgram({music});
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    ASSERT_EQ(a11y({"menu", "Mp3", "Opus"}), 0);
    ASSERT_EQ(a11y({"click", "check box", "All files"}), 0);
    ASSERT_EQ(a11y({"click", "push button", "Opus"}), 0);
    ASSERT_FALSE(waitFor(kFinishedTitle).isEmpty()) << "the WAV batch did not end";
    ASSERT_EQ(a11y({"press", "push button", "Close"}), 0);
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    ASSERT_EQ(a11y({"click", "check box", "Lossless"}), 0);
    ASSERT_EQ(a11y({"click", "push button", "Opus"}), 0);
    ASSERT_FALSE(waitFor(kFinishedTitle).isEmpty()) << "the FLAC batch did not end";
    ASSERT_EQ(a11y({"press", "push button", "Close"}), 0);
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    EXPECT_TRUE(p->waitForFinished(60000));

    EXPECT_EQ(QDir(music).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"album.flac", "album.opus", "song.opus", "song.wav"}));
    for (const char* name : {"song.opus", "album.opus"}) {
        QProcess probe;
        probe.start("ffprobe",
                    {"-v", "error", "-show_entries", "stream=codec_name,channels", "-show_entries",
                     "format=duration", "-of", "default=noprint_wrappers=1", music + "/" + name});
        ASSERT_TRUE(probe.waitForFinished(60000));
        const QString out = QString::fromUtf8(probe.readAllStandardOutput());
        EXPECT_TRUE(out.contains("codec_name=opus")) << name << ": " << out.toStdString();
        EXPECT_TRUE(out.contains("channels=2")) << name << ": " << out.toStdString();
        const double seconds =
            QRegularExpression("duration=([0-9.]+)").match(out).captured(1).toDouble();
        EXPECT_NEAR(seconds, 3.0, 0.1) << name;
    }
    const QByteArray ini = [&] {
        QFile file(folder.filePath("kestrelwave.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(ini.contains("LossyTarget=Opus\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("[Opus]\nBitrate=128\n")) << ini.toStdString();
}

// A second start with a folder or a file hands it to the running window, which opens it and
// comes to the front, also when minimised; the second start ends at once, without a message.
TEST_F(ProgramRun, ASecondStartWithAFileHandsItToTheRunningWindow) {
    const bool windowManager = startWindowManager();
    QDir(folder.path()).mkpath("Music/Rock");
    QFile wav(folder.filePath("Music/Rock/a.wav"));
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(test::MakeWav(2, 44100, 16, 17640));
    wav.close();
    QProcess* first = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    if (windowManager) {
        ASSERT_EQ(drive({"iconify", kMainTitle}).first, 0);
    }

    // Relative to the second start's own folder.
    QProcess* second = startProgram({"Music/Rock/a.wav"});
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(titles().contains("Kestrelwave")) << "no message";
    if (windowManager) {
        EXPECT_EQ(drive({"active", kMainTitle, "30"}).first, 0)
            << "the window is not in front; windows: " << titles().join(", ").toStdString();
    }
    ASSERT_EQ(first->state(), QProcess::Running);
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(settings().mid(70, 1024).trimmed()), folder.filePath("Music/Rock/"))
        << "the running window listed the file's folder";
}

// The pressed filter and a chosen target come back after a restart; the system ending the
// program (SIGTERM, as at a logout) saves them and the record as a close would.
TEST_F(ProgramRun, ASignalToEndSavesWhatACloseSavesAndARestartBringsItBack) {
    if (!startAccessibilityBus()) GTEST_SKIP() << "needs dbus-daemon, at-spi2-core and pyatspi";
    ASSERT_NO_FATAL_FAILURE(useTestCoder("wavpack", 4096));
    QProcess* p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    ASSERT_EQ(a11y({"menu", "Flac", "Wavpack"}), 0);
    ASSERT_EQ(a11y({"click", "check box", "Ogg"}), 0);
    ASSERT_EQ(a11y({"checked", "check box", "Ogg"}), 0);
    p->terminate();
    ASSERT_TRUE(p->waitForFinished(60000));
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(settings().size(), 10310) << "the record is written";
    QFile second(folder.filePath("kestrelwave.ini"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly)) << "the second settings file is written";
    const QByteArray text = second.readAll();
    EXPECT_TRUE(text.contains("Filter=Ogg\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("LosslessTarget=Wavpack\n")) << text.toStdString();

    p = startProgram();
    ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
    EXPECT_EQ(a11y({"checked", "check box", "Ogg"}), 0) << "the Ogg filter is pressed again";
    EXPECT_EQ(a11y({"find", "push button", "Wavpack"}), 0) << "button 2 writes Wavpack again";
    EXPECT_EQ(drive({"close", kMainTitle}).first, 0);
    EXPECT_TRUE(p->waitForFinished(60000));
}

// The portable folder scripts/build lays out: its help page finds every picture and page it
// refers to beside it, as the source folder and the package have them.
TEST(PortableFolder, HoldsEveryFileTheHelpPageRefersTo) {
    const QString help = qEnvironmentVariable("KW_BUILD_DIR") + "/kestrelwave/help/rus/";
    QFile page(help + "index.htm");
    if (!page.exists()) GTEST_SKIP() << "no portable folder yet: scripts/build lays it out";
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    // Local references only: no scheme, no mere anchor.
    const QRegularExpression reference(R"((?:src|href)\s*=\s*"([^"#:]+)(?:#[^"]*)?")",
                                       QRegularExpression::CaseInsensitiveOption);
    QStringList files;
    for (const auto& match : reference.globalMatch(QString::fromUtf8(page.readAll())))
        files << QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    ASSERT_FALSE(files.isEmpty()) << "the page shows its pictures";
    for (const QString& file : files)
        EXPECT_TRUE(QFileInfo(help + file).isFile()) << file.toStdString() << " is missing";
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// The processes of a process group that still run (a zombie has ended), from /proc.
int LiveProcessesOfGroup(qint64 group) {
    int live = 0;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // "pid (name) state ppid pgrp ...": the name may hold blanks, so fields count from ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == group && fields[0] != "Z") ++live;
    }
    return live;
}

// The seconds of audio a decoder finds in a file (8 kHz mono), and its title tag.
std::pair<double, QString> PlayedSecondsAndTitle(const QString& path) {
    QProcess decode;
    decode.start("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "s16le", "-ac", "1", "-ar",
                            "8000", "-"});
    decode.waitForFinished(120000);
    const double seconds = decode.readAllStandardOutput().size() / 16000.0;
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-show_entries", "format_tags=title", "-of",
                            "default=noprint_wrappers=1:nokey=1", path});
    probe.waitForFinished(120000);
    return {seconds, QString::fromUtf8(probe.readAllStandardOutput()).trimmed()};
}

// kill -9 at 20 moments of a real batch of FLACs to tagged MP3s (decoding, encoding, the
// tags, the old outputs to the trash and the renames): every next start removes what the
// killed batch left in its folder, and every file that carries an output's name is whole.
TEST_F(ProgramRun, AKilledBatchLeavesNothingBehindAfterTheNextStart) {
    KW_SKIP_ON_WINDOWS("kills the program by its POSIX signal");
    for (const char* tool : {"flac", "lame", "ffmpeg", "ffprobe"}) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    }
    ASSERT_NO_FATAL_FAILURE(useRealCoders());
    const QString music = folder.filePath("Music");
    QDir().mkpath(music);
    constexpr int kFiles = 16;
    constexpr double kSeconds = 3;
    for (int i = 1; i <= kFiles; ++i) {
        QProcess make;
        make.start("ffmpeg",
                   {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                    QString("sine=frequency=%1:duration=%2").arg(200 + 20 * i).arg(kSeconds), "-ac",
                    "2", "-ar", "44100", "-metadata", QString("title=Track %1").arg(i),
                    music + QString("/%1.flac").arg(i, 2, 10, QChar('0'))});
        ASSERT_TRUE(make.waitForFinished(120000) && make.exitCode() == 0);
    }
    const QString first = music + "/01.flac";
    const auto startBatch = [&] {
        QProcess* p = new QProcess;
        test::leadOwnProcessGroup(*p);
        p->setProcessEnvironment(environment());
        p->setWorkingDirectory(folder.path());
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        p->start(program, {first});
        p->waitForStarted(60000);
        programs.append(p);
        EXPECT_FALSE(waitFor(kMainTitle).isEmpty());
        EXPECT_EQ(drive({"click", kMainTitle, "207", "30"}).first, 0);  // All files
        EXPECT_EQ(drive({"click", kMainTitle, "25", "30"}).first, 0);   // the Mp3 button
        return p;
    };
    // A first batch leaves outputs for the later ones to replace (through the trash).
    QProcess* whole = startBatch();
    ASSERT_FALSE(waitFor(QString::fromUtf8("Выполнено! - ") + kMainTitle).isEmpty());
    whole->kill();  // the ended batch's area stays until it is closed
    ASSERT_TRUE(whole->waitForFinished(60000));

    // Each kill falls after a random number of this batch's outputs took their names (never
    // all of them) and a random moment more, so it lands inside the batch at any speed.
    int leftByKills = 0;
    std::mt19937 random(28);
    std::uniform_int_distribution<int> outputsBefore(0, kFiles - 1);
    std::uniform_int_distribution<int> moment(0, 300);
    for (int kill = 0; kill < 20; ++kill) {
        SCOPED_TRACE(kill);
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        QProcess* p = startBatch();
        const qint64 group = p->processId();
        const int outputs = outputsBefore(random);
        const auto renamed = [&] {
            const QFileInfoList files = QDir(music).entryInfoList({"*.mp3"}, QDir::Files);
            return std::count_if(files.begin(), files.end(),
                                 [&](const QFileInfo& f) { return f.lastModified() > started; });
        };
        for (int i = 0; i < 2400 && renamed() < outputs; ++i) QThread::msleep(25);
        QThread::msleep(static_cast<unsigned long>(moment(random)));
        ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
        ASSERT_TRUE(p->waitForFinished(60000));
        // The coders it started go on to their ends, as they would after a crash.
        for (int i = 0; i < 1200 && LiveProcessesOfGroup(group) > 0; ++i) QThread::msleep(50);
        ASSERT_EQ(LiveProcessesOfGroup(group), 0);
        if (!QDir(music).entryList({".kw-*"}, QDir::Files | QDir::Hidden).isEmpty()) ++leftByKills;

        QProcess* next = startProgram({first});
        ASSERT_FALSE(waitFor(kMainTitle).isEmpty());
        const QStringList left = QDir(music).entryList({".kw-*"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{}) << "left by the kill";
        for (const QString& name : QDir(music).entryList({"*.mp3"}, QDir::Files)) {
            const auto [seconds, title] = PlayedSecondsAndTitle(music + "/" + name);
            EXPECT_GE(seconds, kSeconds - 0.05) << name.toStdString();
            EXPECT_EQ(title, "Track " + QString::number(name.left(2).toInt()))
                << name.toStdString();
        }
        const QStringList journals =
            QDir(folder.path()).entryList({"kestrelwave-work-*"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(journals.join(' ').toStdString(), "");
        drive({"close", kMainTitle});
        ASSERT_TRUE(next->waitForFinished(60000));
    }
    // The moments fall inside a batch, so kills leave work files for the start to remove; how
    // many depends on the machine's speed, but never none.
    EXPECT_GE(leftByKills, 1);
}

}  // namespace
}  // namespace kw

namespace kw {
namespace {

// Busy loops on every core and a few more, ended with the guard whatever the test found.
class CpuHog {
public:
    explicit CpuHog(int loops) {
        for (int i = 0; i < loops; ++i) {
            auto* loop = new QProcess;
            loop->start("/bin/sh", {"-c", "while :; do :; done"});
            loops_.append(loop);
        }
    }
    ~CpuHog() {
        for (QProcess* loop : loops_) {
            loop->kill();
            loop->waitForFinished(10000);
            delete loop;
        }
    }

private:
    QList<QProcess*> loops_;
};

// One close request, as a window manager sends it for the frame's close button, ends a freshly
// started program, also while every core is busy: 30 starts in a row, each ended by a single
// request within 5 s.
TEST_F(ProgramRun, OneCloseRequestEndsAFreshWindowEvenUnderLoad) {
    KW_SKIP_ON_WINDOWS("busy loops through /bin/sh");
    startWindowManager();  // as on a desktop, where there is one
    const CpuHog hog(QThread::idealThreadCount() + 5);
    for (int run = 0; run < 30; ++run) {
        SCOPED_TRACE(run);
        QProcess* p = startProgram();
        const QString id = waitFor(kMainTitle);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_EQ(drive({"close-once", "id:" + id}).first, 0);
        ASSERT_TRUE(p->waitForFinished(5000)) << "one close request did not end the program";
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    }
}

}  // namespace
}  // namespace kw
