/*
 * Runs whole Flac batches through the window logic and checks what reaches the desktop over D-Bus:
 * one closing notification with its counts, and the progress shown in the taskbar. Two connections
 * go to a private dbus-daemon, one for the receiving service and one for the program side, so each
 * message passes through the daemon as it would on a desktop. Both ends live in the test's own
 * thread, so nothing is received unless the event loop runs, which is why the tests wait by
 * pumping events. A test that expects a notification has to offer the service before its batch
 * starts.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QVariantMap>

#include "../e2e/ConversionE2E.h"
#include "app/DesktopNotices.h"
#include "app/MainWindowLogic.h"

namespace kw {

// A notification service as a desktop runs one, on the test's own session bus; it also
// listens to the taskbar's launcher-entry signal.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Notice {
        QString app, icon, summary, body;
        QVariantMap hints;
    };
    QList<Notice> notices;
    QList<QVariantMap> launcherUpdates;
    QStringList launcherApps;

public Q_SLOTS:
    QString Ping() { return QStringLiteral("pong"); }
    // The id returned is the length of the list after the append, so the first notice gets 1 and
    // none gets 0, which the protocol does not use as an id.
    uint Notify(const QString& app, uint, const QString& icon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int) {
        notices.append({app, icon, summary, body, hints});
        return static_cast<uint>(notices.size());
    }
    void launcherEntryUpdate(const QString& app, const QVariantMap& properties) {
        launcherApps.append(app);
        launcherUpdates.append(properties);
    }
};

namespace {

using namespace test;

// Pumps the event loop until the condition holds or the deadline passes. The condition is asked
// once more at the end, so it may be called many times and must have no side effects.
bool waitUntil(const std::function<bool()>& done, int deadlineMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < deadlineMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A batch of the real window logic with testcoder copies in its codec folder, on a private
// session bus (dbus-daemon) with the notification service above.
class BatchNotices : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestCoderPath().isEmpty()) GTEST_SKIP() << "testcoder is not built";
        // Without forking the daemon stays the direct child of this QProcess, so killing the
        // process in TearDown ends the bus. The address goes to descriptor 1, standard output,
        // where the loop below reads it.
        bus.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(bus.waitForStarted(30000)) << "needs dbus-daemon";
        QByteArray address;
        // The address can arrive in pieces, so reading goes on until its line end. If the daemon
        // exits or stays silent for 30 seconds the wait fails, the loop ends, and the assertion
        // below catches an empty address.
        while (!address.contains('\n') && bus.waitForReadyRead(30000))
            address += bus.readAllStandardOutput();
        ASSERT_FALSE(address.trimmed().isEmpty());
        // The connection names must match those that TearDown disconnects.
        serviceBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(address.trimmed()), "kw-service"));
        programBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(address.trimmed()), "kw-program"));
        ASSERT_TRUE(serviceBus->isConnected() && programBus->isConnected());
        // The empty service and path match any sender and any object, so the signal is heard
        // wherever the program emits it from. The slot's parameter types have to fit the signal's
        // string and property map.
        ASSERT_TRUE(serviceBus->connect({}, {}, "com.canonical.Unity.LauncherEntry", "Update",
                                        &service, SLOT(launcherEntryUpdate(QString, QVariantMap))));
    }
    // This runs after a skipped or failed SetUp too, so each part is taken down only if it was
    // reached.
    void TearDown() override {
        if (serviceBus) QDBusConnection::disconnectFromBus("kw-service");
        if (programBus) QDBusConnection::disconnectFromBus("kw-program");
        if (bus.state() != QProcess::NotRunning) {
            bus.kill();
            bus.waitForFinished(10000);
        }
    }
    // The object is registered before the bus name, so a caller that sees the name also finds the
    // object. A failed assertion leaves only this helper, not the calling test.
    void offerService() {
        ASSERT_TRUE(serviceBus->registerObject("/org/freedesktop/Notifications", &service,
                                               QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(serviceBus->registerService("org.freedesktop.Notifications"));
    }

    // Runs a Flac batch of the given WAV files (a name with "broken" fails) to its end.
    void runBatch(MainWindowLogic& logic, const QStringList& names) {
        for (const QString& name : names) folder.writeNoiseWav(name, 0.05);
        ASSERT_TRUE(folder.addTestCoders(
            {"lame", "madplay", "mppenc", "mppdec", "oggenc2", "oggdec", "flac"}));
        folder.writeCoderConfig("fail_if=broken\nbytes=3000\ndelay_ms=20\n");
        logic.setStartRequest(StartRequest{folder.musicFolder(), {}, 0});
        logic.runner().setFinisher({});  // the stand-in coders write no audio
        // The files and the coder configuration must be in place by now: start() lists the music
        // folder named in the start request, and the count below confirms that each WAV was found.
        logic.start();
        ASSERT_EQ(logic.fileList().model().count(), names.size());
        logic.toolbar().setPressed(ToolbarState::kAllFiles, true);
        logic.tbMain_ButtonClick(2);
        ASSERT_TRUE(waitUntil([&] { return logic.runner().display().cmbEncodeEnabled[1]; }))
            << "the batch ends";
    }

    ProgramPaths paths() const {
        const QString top = folder.musicFolder().chopped(6);  // the folder that holds music/
        return ProgramPaths{top, folder.codecFolder(), top + "help/rus/index.htm", top};
    }

    QProcess bus;
    std::unique_ptr<QDBusConnection> serviceBus;
    std::unique_ptr<QDBusConnection> programBus;
    NotificationService service;
    PortableFolder folder;
    QtPlatform platform;
};

TEST_F(BatchNotices, ABatchEndingInTheBackgroundNotifiesItsCountsAndTheTaskbarFollows) {
    offerService();
    MainWindowLogic logic(platform, paths());
    DesktopNotices notices(*programBus);
    // The callback tells whether the user is looking at the window; false stands for a window in
    // the background.
    notices.watch(logic, [] { return false; });
    runBatch(logic, {"a.wav", "b.wav", "broken.wav"});

    // The batch can end before its message has passed through the daemon, so the arrival needs a
    // wait of its own.
    ASSERT_TRUE(waitUntil([&] { return !service.notices.isEmpty(); })) << "no notification arrived";
    const auto& notice = service.notices.first();
    EXPECT_EQ(notice.app, "Kestrelwave");
    EXPECT_EQ(notice.icon, "kestrelwave");
    EXPECT_EQ(notice.summary, "Kestrelwave: batch finished");
    EXPECT_EQ(notice.body, "2 converted, 1 failed");
    EXPECT_EQ(notice.hints.value("desktop-entry").toString(), "org.kestrelwave.Kestrelwave");

    ASSERT_TRUE(waitUntil([&] {
        return !service.launcherUpdates.isEmpty() &&
               !service.launcherUpdates.last().value("progress-visible").toBool();
    })) << "the taskbar's progress is taken away at the end";
    EXPECT_EQ(service.launcherApps.first(), "application://org.kestrelwave.Kestrelwave.desktop");
    ASSERT_GE(service.launcherUpdates.size(), 2) << "the progress is shown while the batch runs";
    // Starting below zero lets a first progress of 0 pass the comparison.
    double last = -1;
    for (const QVariantMap& update :
         service.launcherUpdates.mid(0, service.launcherUpdates.size() - 1)) {
        EXPECT_TRUE(update.value("progress-visible").toBool());
        EXPECT_GE(update.value("progress").toDouble(), last) << "progress only grows";
        last = update.value("progress").toDouble();
    }
    EXPECT_EQ(service.notices.size(), 1);
}

TEST_F(BatchNotices, AWindowTheUserIsLookingAtGetsNoNotification) {
    offerService();
    MainWindowLogic logic(platform, paths());
    DesktopNotices notices(*programBus);
    notices.watch(logic, [] { return true; });
    runBatch(logic, {"a.wav"});
    // Messages of one connection arrive in order: once this answer is back, a notification
    // sent at the batch's end would have arrived too.
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        "org.freedesktop.Notifications", "Ping");
    // BlockWithGui keeps events running during the call. Ping is answered by a slot in this same
    // thread, so a plain blocking call would wait for an answer that could not be given.
    EXPECT_EQ(programBus->call(ping, QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(service.notices.isEmpty());
    EXPECT_FALSE(service.launcherUpdates.isEmpty());
}

// offerService() is left out, so nobody owns the notification name on the bus and the batch must
// reach its normal end regardless.
TEST_F(BatchNotices, WithoutANotificationServiceTheBatchEndsAsUsual) {
    MainWindowLogic logic(platform, paths());
    DesktopNotices notices(*programBus);
    notices.watch(logic, [] { return false; });
    runBatch(logic, {"a.wav", "b.wav"});
    EXPECT_EQ(CountBatch(logic.runner().model().jobs()).converted, 2);
    EXPECT_EQ(logic.title(), QString::fromUtf8("Выполнено! - Kestrelwave v2.6"));
}

}  // namespace
}  // namespace kw

#include "DesktopNoticesTest.moc"
