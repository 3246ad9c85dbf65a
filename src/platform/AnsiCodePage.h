#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace kw {

// The system's ANSI code page: the text of the Win32 "A" calls. A character the code page
// lacks becomes "?", never a look-alike letter (which could name another file). POSIX
// systems have no such code page; there both directions are UTF-8.
QByteArray ToAnsiCodePage(QStringView text);
QString FromAnsiCodePage(QByteArrayView bytes);
// Whether the system has an ANSI code page of its own (Windows).
bool HasAnsiCodePage();

}  // namespace kw
