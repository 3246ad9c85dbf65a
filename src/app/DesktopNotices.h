#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>

#include "BatchNotice.h"

namespace kw {

class MainWindowLogic;

// Tells the desktop about a batch through the session bus: the progress on the program's
// taskbar entry (the launcher-entry signal that docks and task managers read) and, when a
// batch ends while the window is not active, a notification with its counts. Without a bus
// or a notification service nothing happens; nothing here waits for an answer.
class DesktopNotices : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDesktopEntry = "org.kestrelwave.Kestrelwave";

    explicit DesktopNotices(QDBusConnection bus, QObject* parent = nullptr);

    // Follows the window's batches; windowActive says whether the user is looking at it.
    void watch(MainWindowLogic& logic, std::function<bool()> windowActive);

    void showProgress(double fraction);
    void hideProgress();
    void notify(const BatchNotice& notice);

private:
    void sendLauncherEntry(double fraction, bool visible);

    QDBusConnection bus_;
    int lastPercent_ = -1;
};

}  // namespace kw
