#include "DesktopPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#ifdef Q_OS_WIN
#include <QDir>
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace kw {

bool DesktopPlatform::openDocument(const QString& path) {
#ifdef Q_OS_WIN
    // The associated viewer, maximized.
    const QString native = QDir::toNativeSeparators(path);
    const auto* file = reinterpret_cast<const wchar_t*>(native.utf16());
    const HINSTANCE result =
        ShellExecuteW(nullptr, L"open", file, nullptr, nullptr, SW_SHOWMAXIMIZED);
    return reinterpret_cast<INT_PTR>(result) > 32;
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopPlatform::beep() { QApplication::beep(); }

MessageAnswer DesktopPlatform::showMessage(const QString& text, const QString& caption, MessageIcon icon,
                                           MessageButtons buttons) {
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Error         ? QMessageBox::Critical
                                      : icon == MessageIcon::Information ? QMessageBox::Information
                                                                         : QMessageBox::NoIcon;
    const auto boxButtons =
        buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(boxIcon, caption, text, boxButtons, dialogParent_);
    // A message shown while the busy pointer is up still gets the normal pointer.
    const bool busy = busyDepth_ > 0;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void DesktopPlatform::setBusyPointer(bool busy) {
    if (busy) {
        if (busyDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace kw
