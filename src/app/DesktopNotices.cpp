/*
 * Turns the batch runner's signals into session bus messages. Display changes of a running batch
 * become launcher progress, and the end of a batch hides that progress and may send a
 * notification. The last percent sent is remembered between ticks, so that equal values are not
 * repeated, and is reset when a batch ends.
 */
#include "DesktopNotices.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <cmath>

#include "MainWindowLogic.h"

namespace kw {

DesktopNotices::DesktopNotices(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

void DesktopNotices::watch(MainWindowLogic& logic, std::function<bool()> windowActive) {
    BatchRunner& runner = logic.runner();
    // Display changes also arrive while no batch runs; without the check they would bring the
    // progress back after hideProgress.
    connect(&runner, &BatchRunner::displayChanged, this, [this, &runner] {
        if (runner.isRunning()) showProgress(BatchProgress(CountBatch(runner.model().jobs())));
    });
    connect(&runner, &BatchRunner::batchEnded, this, [this, &logic, windowActive] {
        hideProgress();
        // The progress is hidden before this return, so it goes even when no notification follows.
        // An empty windowActive counts as not active.
        if (windowActive && windowActive()) return;
        notify(BatchNoticeOf(CountBatch(logic.runner().model().jobs()), logic.language()));
    });
}

void DesktopNotices::showProgress(double fraction) {
    // One signal per percent: a tick every 100 ms would otherwise flood the bus.
    const int percent = static_cast<int>(std::floor(fraction * 100.0));
    // With 8 jobs, 3 ended give 0.375 and so 37; further ticks at 37 send nothing until a fourth
    // job makes it 50.
    if (percent == lastPercent_) return;
    lastPercent_ = percent;
    sendLauncherEntry(fraction, true);
}

void DesktopNotices::hideProgress() {
    // No fraction from 0 to 1 gives -1, so the next batch's first value is sent even if it is 0
    // percent.
    lastPercent_ = -1;
    sendLauncherEntry(1.0, false);
}

void DesktopNotices::sendLauncherEntry(double fraction, bool visible) {
    if (!bus_.isConnected()) return;
    QDBusMessage signal = QDBusMessage::createSignal(
        QStringLiteral("/org/kestrelwave/Kestrelwave/LauncherEntry"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), fraction);
    properties.insert(QStringLiteral("progress-visible"), visible);
    signal << QStringLiteral("application://%1.desktop").arg(QLatin1String(kDesktopEntry))
           << properties;
    bus_.send(signal);
}

void DesktopNotices::notify(const BatchNotice& notice) {
    if (!bus_.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QLatin1String(kDesktopEntry));
    // The argument types and their order must match the Notify signature: 0u replaces no earlier
    // notification, the empty list offers no actions, and -1 leaves the display time to the
    // service.
    call << QStringLiteral("Kestrelwave") << 0u << QStringLiteral("kestrelwave") << notice.summary
         << notice.body << QStringList() << hints << -1;
    // Sent without waiting: with no service the error answer is simply dropped.
    bus_.send(call);
}

}  // namespace kw
