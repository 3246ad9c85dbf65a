#pragma once

#include <QByteArray>
#include <QString>

namespace kw {

// File names on POSIX are bytes, and not every byte string is UTF-8. A QString holds any of
// them without loss: valid UTF-8 decodes as usual, and each byte of an invalid sequence
// becomes the lone surrogate U+DC80 + (byte - 0x80), which encoding turns back into that
// byte. Every name the program gives to the system goes through EncodeNativeName.
QString DecodeNativeName(const char* bytes, qsizetype size);
inline QString DecodeNativeName(const QByteArray& bytes) {
    return DecodeNativeName(bytes.constData(), bytes.size());
}
QByteArray EncodeNativeName(const QString& name);

// The name as the user sees it: every byte that was not UTF-8 shows as U+FFFD.
QString DisplayName(const QString& name);
// True when the name holds a byte that was not UTF-8.
bool HasEscapedBytes(const QString& name);

// The lone surrogate that stands for one byte that was not UTF-8, and back.
inline constexpr char16_t kEscapedByteBase = 0xDC00;
inline bool IsEscapedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

}  // namespace kw
