/*
 * Plays a test tone through the built program's real window and measures what reaches a private
 * PulseAudio server. SetUp fills a temporary folder with a copy of the program, its coders and the
 * tone in four formats, then starts the X display, the session bus and last the accessibility bus,
 * which needs the session bus. A test that wants sound starts the server before the program,
 * presses buttons through a11y(), waits for window titles through xdriver() and judges the samples
 * from record() with PeakOf(). The servers, the program and the drivers take their settings from
 * environment(), and TearDown ends what still runs.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <cmath>

#include "TestSystem.h"

namespace kw {
namespace {

// The window's title while nothing plays. The tests take its absence as playing and its return as
// stopped.
constexpr const char* kMainTitle = "Kestrelwave v2.6";
constexpr int kRate = 44100;

bool Installed(const char* path) { return QFile::exists(QString::fromLatin1(path)); }

// Six seconds of a 440 Hz tone at half scale, 16-bit stereo.
QByteArray ToneWav() {
    // 44100 * 6 = 264,600 frames of 4 bytes give 1,058,400 bytes of samples.
    const int frames = kRate * 6;
    QByteArray data(frames * 4, '\0');
    for (int i = 0; i < frames; ++i) {
        const auto sample = static_cast<qint16>(16384 * std::sin(2 * M_PI * 440.0 * i / kRate));
        // Both channels get the same sample: the left at byte 0 of the frame, the right at byte 2.
        qToLittleEndian(sample, data.data() + i * 4);
        qToLittleEndian(sample, data.data() + i * 4 + 2);
    }
    QByteArray wav = "RIFF";
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // The RIFF size counts what follows it: 36 header bytes plus the samples, here 1,058,436. The
    // byte rate is 44100 * 4 = 176,400.
    wav += le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(kRate) +
           le32(kRate * 4) + le16(4) + le16(16) + "data" + le32(data.size()) + data;
    return wav;
}

// The largest sample of signed 16-bit little-endian audio, from `fromByte` on.
int PeakOf(const QByteArray& raw, qsizetype fromByte = 0) {
    int peak = 0;
    // Clearing the lowest bit keeps an odd start on a sample boundary, and a lone last byte is
    // left out. Empty input, or a start past the end, gives a peak of 0.
    for (qsizetype at = fromByte & ~qsizetype(1); at + 1 < raw.size(); at += 2) {
        // Widened to int before abs, so that -32768 gives 32768, which a qint16 cannot hold.
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(raw.constData() + at))));
    }
    return peak;
}

// The built program on a virtual display with its own session bus and accessibility bus,
// and, when asked, its own PulseAudio server whose only output is a null sink. The program
// is driven through its accessibility tree and the pointer, as a user would drive it; what
// reaches the sound server is recorded from the sink's monitor.
class PreviewSound : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here returns before any server is started and the test body is not run, but
        // TearDown is, so it has to cope with processes that never started.
        for (const char* tool :
             {"/usr/bin/Xvfb", "/usr/bin/python3", "/usr/bin/pulseaudio", "/usr/bin/parec",
              "/usr/bin/pactl", "/usr/bin/dbus-daemon", "/usr/libexec/at-spi-bus-launcher",
              "/usr/bin/lame", "/usr/bin/oggenc", "/usr/bin/flac", "/usr/bin/ffplay",
              "/usr/bin/ogg123"}) {
            if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        }
        QProcess check;
        check.start("/usr/bin/python3", {"-c", "import pyatspi"});
        if (!check.waitForFinished(60000) || check.exitCode() != 0)
            GTEST_SKIP() << "needs python3-pyatspi";
        ASSERT_TRUE(dir.isValid());
        for (const char* sub : {"prog/codec", "music", "run", "sound"})
            QDir(dir.path()).mkpath(sub);
        // A runtime directory has to belong to its user alone, so the rights are cut to the
        // owner's.
        QFile::setPermissions(dir.filePath("run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(dir.filePath("sound"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The copy looks for its codec folder and writes its settings file beside itself, so both
        // stay inside the temporary folder.
        program = dir.filePath("prog/kestrelwave");
        ASSERT_TRUE(
            QFile::copy(qEnvironmentVariable("KW_BUILD_DIR") + "/bin/kestrelwave", program));
        ASSERT_EQ(run(qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder",
                      {dir.filePath("prog/codec")}),
                  0);
        music = dir.filePath("music");
        QFile wav(music + "/tone.wav");
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
        wav.write(ToneWav());
        // The close writes out what QFile still buffers; the encoders below are other processes
        // and read the file from disk.
        wav.close();
        ASSERT_EQ(run("/usr/bin/lame", {"--quiet", music + "/tone.wav", music + "/tone.mp3"}), 0);
        ASSERT_EQ(run("/usr/bin/oggenc", {"-Q", "-o", music + "/tone.ogg", music + "/tone.wav"}),
                  0);
        ASSERT_EQ(run("/usr/bin/flac", {"-s", "-o", music + "/tone.flac", music + "/tone.wav"}), 0);
        // With -displayfd 1 Xvfb picks a free display number and prints it on its standard output,
        // so parallel runs do not compete for a fixed one.
        startBackground(xvfb, "/usr/bin/Xvfb",
                        {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        QByteArray number;
        // The number may arrive in pieces, so only the line's end shows that it is complete: "99"
        // and a newline become ":99".
        while (!number.contains('\n') && xvfb.waitForReadyRead(30000))
            number += xvfb.readAllStandardOutput();
        ASSERT_FALSE(number.trimmed().isEmpty()) << "Xvfb gave no display";
        display = ":" + QString::fromLatin1(number.trimmed());
        startBackground(bus, "/usr/bin/dbus-daemon",
                        {"--session", "--nofork", "--address=unix:path=" + dir.filePath("bus")});
        // The socket file shows that the bus is listening; the launcher started next connects to
        // it.
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(dir.filePath("bus")); }));
        startBackground(a11yBus, "/usr/libexec/at-spi-bus-launcher", {"--launch-immediately"});
    }

    void TearDown() override {
        // What the servers started (the accessibility bus the launcher or the session bus
        // starts outlives them) is in their process groups.
        for (QProcess* p : {&pulse, &a11yBus, &bus, &xvfb}) {
            // A process that was never started has no process id, hence no group to end.
            if (p->state() != QProcess::NotRunning) test::killProcessGroup(*p);
        }
        for (QProcess* p : {&programProcess, &pulse, &a11yBus, &bus, &xvfb}) {
            // The program leads no group of its own, so it is ended here. The wait also collects
            // the servers' exits before the QProcess members are destroyed.
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }

    // Built afresh at each call, because `display` is empty until Xvfb has reported its number;
    // what is started later gets the real one.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("bus"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
        env.insert("HOME", dir.path());
        // Inherited values could lead a client to the desktop's own sound session instead of the
        // test's.
        env.remove("PULSE_COOKIE");
        env.remove("PIPEWIRE_RUNTIME_DIR");
        // Without the test's server this names a socket that does not exist.
        env.insert("PULSE_SERVER", "unix:" + dir.filePath("sound/native"));
        return env;
    }

    // Each server leads a process group of its own, which the tear-down ends whole.
    void startBackground(QProcess& process, const QString& path, const QStringList& arguments) {
        test::leadOwnProcessGroup(process);
        process.setProcessEnvironment(environment());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(path, arguments);
        ASSERT_TRUE(process.waitForStarted(30000)) << path.toStdString();
    }

    // Runs a tool to its end and returns its exit code. A failed start, a crash or more than 120 s
    // gives -1, so comparing with 0 covers every kind of failure.
    int run(const QString& path, const QStringList& arguments, QByteArray* output = nullptr) const {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);  // the drivers' notes
        process.start(path, arguments);
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (output) *output = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The condition is checked before the clock, so one that already holds succeeds at once. A
    // slow condition is not interrupted and can overrun the limit by its own length.
    template <typename Condition>
    static bool waitUntil(Condition condition, int milliseconds = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > milliseconds) return false;
            QThread::msleep(50);
        }
        return true;
    }

    // -n skips the default start script, so the server has just the two modules named here, and an
    // idle time of -1 keeps it running while no client is connected. The socket path has to match
    // PULSE_SERVER in environment(), through which pactl asks until the server answers.
    void startSoundServer() {
        startBackground(pulse, "/usr/bin/pulseaudio",
                        {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "-L",
                         "module-null-sink sink_name=kwtest", "-L",
                         "module-native-protocol-unix socket=" + dir.filePath("sound/native") +
                             " auth-anonymous=1"});
        ASSERT_TRUE(waitUntil([&] { return run("/usr/bin/pactl", {"info"}) == 0; }))
            << "the sound server did not come up";
    }

    // Starts the program once to write its settings, points them at the music folder, and
    // starts it again there.
    void startProgramInMusicFolder() {
        startProgram();
        ASSERT_EQ(xdriver({"close", kMainTitle}), 0);
        // The settings file is read only after the process has ended, when the program can no
        // longer write it.
        ASSERT_TRUE(programProcess.waitForFinished(60000));
        QFile record(dir.filePath("prog/kstrlwav.cfg"));
        ASSERT_TRUE(record.open(QIODevice::ReadWrite));
        QByteArray bytes = record.readAll();
        ASSERT_EQ(bytes.size(), 10310);
        const QByteArray folder = QFile::encodeName(music);
        // The folder field is 1024 bytes at offset 70, filled up with blanks. Replacing exactly
        // 1024 bytes keeps the record at 10310: a path of 30 bytes gets 994 blanks.
        bytes.replace(70, 1024, folder + QByteArray(1024 - folder.size(), ' '));
        // readAll() left the position at the end, where a write would append a second record.
        record.seek(0);
        record.write(bytes);
        record.close();
        startProgram();
    }

    // Used again for a second start, so the earlier run must have finished: a QProcess that is
    // still running refuses to start. Returns once the idle title is shown.
    void startProgram() {
        programProcess.setProcessEnvironment(environment());
        programProcess.setWorkingDirectory(dir.path());
        programProcess.setStandardOutputFile(QProcess::nullDevice());
        programProcess.setStandardErrorFile(QProcess::nullDevice());
        programProcess.start(program, {});
        ASSERT_TRUE(programProcess.waitForStarted(60000));
        ASSERT_EQ(xdriver({"wait", kMainTitle, "60"}), 0);
    }

    int xdriver(const QStringList& arguments) const {
        return run("/usr/bin/python3", QStringList{qEnvironmentVariable("KW_SOURCE_DIR") +
                                                   "/tests/program/xdriver.py"} +
                                           arguments);
    }
    int a11y(const QStringList& arguments) const {
        return run("/usr/bin/python3", QStringList{qEnvironmentVariable("KW_SOURCE_DIR") +
                                                   "/tests/preview/a11ydriver.py"} +
                                           arguments);
    }

    // Chooses the filter, selects the file's row and presses Play.
    void play(const QString& filter, const QString& file) {
        // The filter comes first, because the file's row has to be listed before it can be
        // clicked.
        ASSERT_EQ(a11y({"click", "check box", filter}), 0);
        ASSERT_EQ(a11y({"click-cell", file}), 0) << "no row " << file.toStdString();
        ASSERT_EQ(a11y({"press", "push button", "Play"}), 0);
    }

    // The plain title gives way to the playing one.
    bool playingTitleShown() const { return xdriver({"gone", kMainTitle, "30"}) == 0; }

    bool titleShows(const QString& title, int seconds = 30) const {
        return xdriver({"wait", title, QString::number(seconds)}) == 0;
    }

    // What the null sink plays during the next `seconds`.
    QByteArray record(double seconds) const {
        QProcess parec;
        parec.setProcessEnvironment(environment());
        parec.start("/usr/bin/parec", {"-d", "kwtest.monitor", "--format=s16le", "--rate=44100",
                                       "--channels=2", "--latency-msec=20"});
        if (!parec.waitForStarted(30000)) return {};
        QByteArray raw;
        // Rounded to whole frames before the factor 4: 1.5 s is 66,150 frames or 264,600 bytes.
        // The result can be longer, as the last read is kept whole, or shorter if the limits below
        // end the loop.
        const qsizetype wanted = static_cast<qsizetype>(seconds * kRate) * 4;
        QElapsedTimer clock;
        clock.start();
        // Each wait may take 30 s and the loop starts no new one after 60 s, so a silent or dead
        // recorder cannot hang the test.
        while (raw.size() < wanted && clock.elapsed() < 60000 && parec.waitForReadyRead(30000)) {
            raw += parec.readAllStandardOutput();
        }
        parec.kill();
        parec.waitForFinished(10000);
        return raw;
    }

    // Processes anywhere on the machine whose command line names a file of the music folder.
    QStringList playersOfMusic() const {
        QStringList found;
        QDirIterator procs("/proc", QDir::Dirs | QDir::NoDotAndDotDot);
        while (procs.hasNext()) {
            const QString path = procs.next();
            QFile cmdline(path + "/cmdline");
            // A process can end between the listing and the open, and some entries of /proc are no
            // processes at all; both are passed over.
            if (!cmdline.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = cmdline.readAll();
            // The kernel separates the arguments with zero bytes, which become blanks for the
            // failure message. The temporary folder's unique path keeps other programs' files from
            // matching.
            if (line.contains(QFile::encodeName(music + "/tone.")))
                found << QString::fromLocal8Bit(line).replace('\0', ' ');
        }
        // The set-up's encoders name the same files on their command lines and are not players.
        found.removeIf([](const QString& line) {
            return line.startsWith("/usr/bin/lame") || line.contains("oggenc") ||
                   line.startsWith("/usr/bin/flac");
        });
        return found;
    }

    // Declared before the processes and so destroyed after them: the folder is removed when
    // nothing started from it is left.
    QTemporaryDir dir;
    QString program;
    QString music;
    QString display;
    QProcess xvfb, bus, a11yBus, pulse, programProcess;
};

// Both limits are absolute 16-bit sample values, as PeakOf() returns them. 3000 is under a fifth
// of the tone's peak, which leaves room for losses in coding and volume.
constexpr int kAudible = 3000;  // the tone peaks at 16384
constexpr int kSilent = 8;

TEST_F(PreviewSound, PlayReachesTheSoundServerAndStopSilencesItWithinHalfASecond) {
    startSoundServer();
    startProgramInMusicFolder();
    struct Row {
        const char* filter;
        const char* file;
    };
    for (const Row& row : {Row{"Wav", "tone.wav"}, Row{"Mp3", "tone.mp3"}, Row{"Ogg", "tone.ogg"},
                           Row{"Lossless", "tone.flac"}}) {
        SCOPED_TRACE(row.file);
        play(row.filter, row.file);
        ASSERT_TRUE(playingTitleShown()) << "the title never named the playing file";
        // Recorded only after the title has changed, so the wait for the start is not part of the
        // 1.5 s.
        const QByteArray playing = record(1.5);
        EXPECT_GT(PeakOf(playing), kAudible) << "nothing audible reached the sound server";
        ASSERT_EQ(a11y({"press", "push button", "Stop"}), 0);
        ASSERT_TRUE(titleShows(kMainTitle));
        const QByteArray after = record(1.0);
        // 88,200 bytes are the half second that is allowed to sound on. Without more than that
        // PeakOf() would have nothing to look at and return 0, and the silence check would pass on
        // no evidence.
        ASSERT_GT(after.size(), kRate * 4 / 2);
        EXPECT_LE(PeakOf(after, kRate * 4 / 2), kSilent)
            << "still sounding half a second after Stop";
        EXPECT_TRUE(playersOfMusic().isEmpty()) << playersOfMusic().join('\n').toStdString();
    }
}

// Uses compressed files because their players show up as processes of their own. Each wait for a
// player to appear comes before the action that should end it; otherwise an empty list would prove
// nothing.
TEST_F(PreviewSound, NoPlayerOutlivesARefillOrTheWindow) {
    startSoundServer();
    startProgramInMusicFolder();
    play("Ogg", "tone.ogg");
    ASSERT_TRUE(waitUntil([&] { return !playersOfMusic().isEmpty(); }));
    ASSERT_EQ(a11y({"click", "check box", "Mp3"}), 0);  // a refill
    EXPECT_TRUE(waitUntil([&] { return playersOfMusic().isEmpty(); }, 5000));
    EXPECT_TRUE(titleShows(kMainTitle));

    // Not play(), which would click the Mp3 check box a second time.
    ASSERT_EQ(a11y({"click-cell", "tone.mp3"}), 0);
    ASSERT_EQ(a11y({"press", "push button", "Play"}), 0);
    ASSERT_TRUE(waitUntil([&] { return !playersOfMusic().isEmpty(); }));
    ASSERT_TRUE(playingTitleShown());
    ASSERT_EQ(a11y({"close"}), 0);
    ASSERT_TRUE(programProcess.waitForFinished(60000));
    // No waiting here: the players have to be gone by the time the program itself has ended.
    EXPECT_TRUE(playersOfMusic().isEmpty()) << playersOfMusic().join('\n').toStdString();
    EXPECT_LE(PeakOf(record(0.5)), kSilent);
}

// startSoundServer() is left out on purpose, so PULSE_SERVER names a socket that nobody listens
// on.
TEST_F(PreviewSound, WithoutASoundServerAWavStartFailsAndThePlayerStaysIdle) {
    startProgramInMusicFolder();
    play("Wav", "tone.wav");
    // A start that had succeeded would name the file in the title at its first tick.
    EXPECT_FALSE(titleShows("tone.wav (0:00:06) - Kestrelwave v2.6", 3));
    // The 3 s wait above has already passed, so one second is enough to see that the idle title is
    // still there.
    EXPECT_TRUE(titleShows(kMainTitle, 1));
    EXPECT_EQ(a11y({"find", "label", "0:00:00"}), 0) << "the elapsed time stays at zero";
}

}  // namespace
}  // namespace kw
