#include "AnsiCodePage.h"

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace kw {

#ifdef Q_OS_WIN

QByteArray ToAnsiCodePage(QStringView text) {
    if (text.isEmpty()) return {};
    const auto* from = reinterpret_cast<const wchar_t*>(text.utf16());
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, length, nullptr, 0,
                                         nullptr, nullptr);
    QByteArray bytes(size, Qt::Uninitialized);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, from, length, bytes.data(), size, nullptr,
                        nullptr);
    return bytes;
}

QString FromAnsiCodePage(QByteArrayView bytes) {
    if (bytes.isEmpty()) return {};
    const int length = static_cast<int>(bytes.size());
    const int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
    QString text(size, Qt::Uninitialized);
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, reinterpret_cast<wchar_t*>(text.data()),
                        size);
    return text;
}

bool HasAnsiCodePage() { return true; }

#else

QByteArray ToAnsiCodePage(QStringView text) { return text.toUtf8(); }
QString FromAnsiCodePage(QByteArrayView bytes) { return QString::fromUtf8(bytes); }
bool HasAnsiCodePage() { return false; }

#endif

}  // namespace kw
