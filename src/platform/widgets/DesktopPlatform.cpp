#include "DesktopPlatform.h"

#include <QApplication>
#include <QMessageBox>

namespace kw {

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
