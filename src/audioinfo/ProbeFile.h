#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstring>
#include <optional>

#include "platform/ReadOnlyFile.h"

namespace kw {

// The first bytes of a file, read with one call, and the file's length from the file
// system. The file is closed when this returns.
struct FilePrefix {
    QByteArray bytes;  // at most the bytes asked for; fewer for a short file
    quint64 length = 0;
};

std::optional<FilePrefix> ReadFilePrefix(const QString& path, qint64 maxBytes);

// The first and the last bytes of a file from one open (they overlap in a short file).
struct FileEnds {
    QByteArray head;
    QByteArray tail;
    quint64 tailOffset = 0;  // file offset of tail[0]
    quint64 length = 0;
};

std::optional<FileEnds> ReadFileEnds(const QString& path, qint64 headBytes, qint64 tailBytes);

// Byte-by-offset reading of a file through one fixed buffer, for scans that walk far into
// a file: each byte value is what a one-byte read at that offset would give, but the file
// is read in chunks. Memory use does not depend on the file's length. A read error ends
// the readable part of the file there. The file closes with the reader.
class BufferedFileReader {
public:
    static constexpr quint64 kChunkBytes = 64 * 1024;

    bool open(const QString& path);
    quint64 length() const { return length_; }
    // The byte at `offset`, or -1 at or past the end of the readable part.
    int byteAt(quint64 offset) {
        if (offset - start_ < filled_) return buffer_[offset - start_];
        return fill(offset);
    }
    // Up to `size` bytes from `offset` straight from the file, the buffer left as it is;
    // bytes read, -1 on an error.
    qint64 readAt(quint64 offset, char* into, qint64 size);

private:
    int fill(quint64 offset);
    int fail(quint64 readableEnd);

    ReadOnlyFile file_;
    quint64 length_ = 0;                             // from the file system
    quint64 end_ = 0;                                // end of the readable part
    quint64 start_ = 0;                              // offset of buffer_[0]
    quint64 filled_ = 0;                             // valid bytes in buffer_
    quint64 position_ = 0;                           // the file's read position
    std::array<unsigned char, kChunkBytes> buffer_;  // not cleared: only filled bytes are read
};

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
    return offset >= 0 && offset + size <= bytes.size() &&
           std::memcmp(bytes.constData() + offset, text, size) == 0;
}

}  // namespace kw
