/*
 * Provides the desktop services that need a window system: opening documents, the beep, message
 * boxes and the busy pointer. Opening has two forms, one that reports at once and one that calls
 * back when no viewer was found, which outside Windows may happen after the call has returned.
 * Message boxes and the busy pointer share the depth counter, so a box shown during busy work can
 * put its own pointer on top and take it off again.
 */
#include "DesktopPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>
#include <memory>
#ifdef Q_OS_WIN
#include <qt_windows.h>
#include <shellapi.h>

#include <QDir>
#endif

namespace kw {

bool DesktopPlatform::openDocument(const QString& path) {
#ifdef Q_OS_WIN
    // The associated viewer, maximized.
    const QString native = QDir::toNativeSeparators(path);
    // The pointer refers to the buffer of the string above, which must therefore live until the
    // call is over.
    const auto* file = reinterpret_cast<const wchar_t*>(native.utf16());
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", file, nullptr, nullptr, SW_SHOWMAXIMIZED);
    // ShellExecuteW reports success by a value greater than 32; smaller ones are error codes.
    return reinterpret_cast<INT_PTR>(result) > 32;
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopPlatform::openDocumentOr(const QString& path, std::function<void()> noViewer) {
#ifdef Q_OS_WIN
    if (!openDocument(path)) noViewer();
#else
    // QDesktopServices only knows whether xdg-open started; its exit status says whether a
    // viewer was found, so the opener is watched here. It keeps the program's environment,
    // which holds the desktop session it needs.
    auto* opener = new QProcess;
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({path});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // Both handlers below hold their own copy of the answer function; the shared flag lets only
    // the first answer count, so noViewer runs at most once.
    auto answered = std::make_shared<bool>(false);
    const auto answer = [opener, answered, noViewer](bool found) {
        if (*answered) return;
        *answered = true;
        opener->deleteLater();
        if (!found) noViewer();
    };
    QObject::connect(opener, &QProcess::finished, opener,
                     [answer](int code, QProcess::ExitStatus status) {
                         answer(status == QProcess::NormalExit && code == 0);
                     });
    // A process that fails to start never emits finished, so that case is answered here. A crash
    // does emit it and is caught above by the exit status.
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [answer](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) answer(false);
                     });
    opener->start();
#endif
}

void DesktopPlatform::beep() { QApplication::beep(); }

MessageAnswer DesktopPlatform::showMessage(const QString& text, const QString& caption,
                                           MessageIcon icon, MessageButtons buttons) {
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Error         ? QMessageBox::Critical
                                      : icon == MessageIcon::Information ? QMessageBox::Information
                                                                         : QMessageBox::NoIcon;
    const auto boxButtons = buttons == MessageButtons::YesNo
                                ? QMessageBox::Yes | QMessageBox::No
                                : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(boxIcon, caption, text, boxButtons, dialogParent_);
    // A message shown while the busy pointer is up still gets the normal pointer.
    const bool busy = busyDepth_ > 0;
    // Override cursors form a stack: the arrow covers the wait cursor and the restore uncovers it.
    // The state is read once before exec(), whose event loop could change the depth, so push and
    // pop stay paired.
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    // Any result other than Yes counts as No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

// Calls nest: after true, true, false the depth is 1 and the wait cursor stays until one more
// false. A false without a matching true is ignored, so it cannot remove another cursor.
void DesktopPlatform::setBusyPointer(bool busy) {
    if (busy) {
        if (busyDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace kw
