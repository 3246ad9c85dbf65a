#pragma once

#include <QByteArray>
#include <QString>
#include <cstring>
#include <optional>

namespace kw {

// The first bytes of a file, read with one call, and the file's length from the file
// system. The file is closed when this returns.
struct FilePrefix {
    QByteArray bytes;  // at most the bytes asked for; fewer for a short file
    quint64 length = 0;
};

std::optional<FilePrefix> ReadFilePrefix(const QString& path, qint64 maxBytes);

// Little-endian readers over a byte buffer; the caller checks the bounds first.
inline quint16 ReadLe16(const QByteArray& bytes, qsizetype offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return static_cast<quint16>(p[0] | (p[1] << 8));
}
inline quint32 ReadLe32(const QByteArray& bytes, qsizetype offset) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + offset;
    return static_cast<quint32>(p[0]) | (static_cast<quint32>(p[1]) << 8) |
           (static_cast<quint32>(p[2]) << 16) | (static_cast<quint32>(p[3]) << 24);
}
inline bool HasTextAt(const QByteArray& bytes, qsizetype offset, const char* text, qsizetype size) {
    return offset >= 0 && offset + size <= bytes.size() && std::memcmp(bytes.constData() + offset, text, size) == 0;
}

}  // namespace kw
