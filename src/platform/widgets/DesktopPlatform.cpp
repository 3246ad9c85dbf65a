/*
 * Hands a start path from one program instance to another over a local socket, and shows message
 * boxes and the busy pointer. The sending side blocks until it is answered or a wait runs out; the
 * listening side works from signals in the event loop. The message box and the busy pointer share
 * a depth counter, so that a box can cover the wait pointer and leave it in place afterwards.
 */
#include "DesktopPlatform.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>

namespace kw {

void DesktopPlatform::beep() { QApplication::beep(); }

// The channel carries one line of UTF-8, the path, and answers "ok" once it has it.
namespace {
constexpr int kChannelWaitMs = 10000;
// Longer than any path; more is no start argument.
constexpr qint64 kMaxPathBytes = 64 * 1024;
}  // namespace

// True only after the full answer has come back. The time limit holds for each wait separately, so
// the call can block longer than kChannelWaitMs in total.
bool DesktopPlatform::passToRunningInstance(const QString& path) {
    QLocalSocket socket;
    socket.connectToServer(native::instanceChannelName());
    if (!socket.waitForConnected(kChannelWaitMs)) return false;
    socket.write(path.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kChannelWaitMs)) return false;
    QByteArray answer;
    // The answer may come in pieces; a closed connection or a timeout also ends the loop, and the
    // comparison below then fails.
    while (!answer.contains('\n') && socket.waitForReadyRead(kChannelWaitMs))
        answer += socket.readAll();
    return answer == "ok\n";
}

void DesktopPlatform::acceptStartArguments(std::function<void(const QString& path)> handler) {
    const QString name = native::instanceChannelName();
    // A socket that a crashed run left behind; the lock says that no instance uses it.
    QLocalServer::removeServer(name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) return;
    QLocalServer* listening = server.get();
    // The server is also the context object, so the connection goes when it is destroyed and the
    // raw pointer is not used after that.
    QObject::connect(listening, &QLocalServer::newConnection, listening, [listening, handler] {
        while (QLocalSocket* socket = listening->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, handler] {
                // readyRead can come before the whole line is there. The bytes stay buffered until
                // the newline arrives, and a sender that passes the limit without one is cut off.
                if (!socket->canReadLine()) {
                    if (socket->bytesAvailable() > kMaxPathBytes) socket->abort();
                    return;
                }
                QByteArray line = socket->readLine(kMaxPathBytes);
                line.chop(1);
                // Answered before the handler runs, so a slow handler does not use up the sender's
                // waiting time.
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                handler(QString::fromUtf8(line));
            });
        }
    });
    // Moving the pointer leaves the server at the same address, so the captured one stays valid.
    channel_ = std::move(server);
}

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
    // Override cursors form a stack: the arrow lies over the wait pointer until it is popped. The
    // flag is taken before exec, whose event loop may change busyDepth_, so push and pop stay
    // paired.
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy) QApplication::restoreOverrideCursor();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    // Whatever is not Yes counts as No.
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

// Calls nest: after true, true, false the wait pointer is still up, and the second false removes
// it. A surplus false is ignored.
void DesktopPlatform::setBusyPointer(bool busy) {
    if (busy) {
        if (busyDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (busyDepth_ > 0 && --busyDepth_ == 0) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace kw
