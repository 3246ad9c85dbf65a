#include <QApplication>
#include <QIcon>
#include <QSessionManager>

#include "app/MainWindowLogic.h"
#include "app/Startup.h"
#include "app/widgets/MainWindow.h"
#include "platform/widgets/DesktopPlatform.h"
#ifdef KW_DESKTOP_NOTICES
#include "app/DesktopNotices.h"
#endif

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kw::kProgramName));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kestrelwave.Kestrelwave"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1/kestrelwave.png").arg(size));
    QApplication::setWindowIcon(icon);
    kw::DesktopPlatform platform;
    const kw::ProgramPaths paths = kw::ProgramPathsOf(platform);
    const std::optional<kw::StartRequest> request =
        kw::StartRequestOf(QApplication::arguments().mid(1), platform.pathStyle());
    // A later start with a folder or file hands it to the running instance, which opens it.
    if (request && platform.passToRunningInstance(request->folder + request->fileName)) return 0;
    if (!kw::PassStartupChecks(platform, paths)) return 1;

    kw::MainWindowLogic logic(platform, paths);
    logic.setStartRequest(request);
    kw::MainWindow window(logic);
    platform.setDialogParent(&window);
#ifdef KW_DESKTOP_NOTICES
    kw::DesktopNotices notices(QDBusConnection::sessionBus());
    notices.watch(logic, [&window] { return window.isActiveWindow(); });
#endif
    logic.start();
    // The system ends the program: what a close would save is saved, then it ends at once.
    platform.watchEndRequests([&logic] {
        logic.saveForSessionEnd();
        QCoreApplication::exit(0);
    });
    // A logout: the session manager ends the program next, or the logout is cancelled and the
    // program runs on.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &logic,
                     [&logic](QSessionManager&) { logic.saveForSessionEnd(); });
    platform.acceptStartArguments([&logic](const QString& path) { logic.openHandedOver(path); });
    window.show();
    return QApplication::exec();
}
