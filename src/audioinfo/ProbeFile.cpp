/*
 * Reads parts of files in two ways. The free functions open a file, copy its start or both ends
 * and close it on return. The buffered reader keeps its file open and serves single bytes from one
 * chunk, refilled when a requested offset lies outside it; its tracked read position decides
 * whether a refill must seek first.
 */
#include "ProbeFile.h"

#include <algorithm>

namespace kw {

std::optional<FilePrefix> ReadFilePrefix(const QString& path, qint64 maxBytes) {
    ReadOnlyFile file;
    if (!file.open(path)) return std::nullopt;
    const auto length = file.length();
    if (!length) return std::nullopt;
    FilePrefix prefix;
    prefix.length = *length;
    prefix.bytes.resize(
        static_cast<qsizetype>(std::min<quint64>(static_cast<quint64>(maxBytes), *length)));
    const qint64 filled = file.read(prefix.bytes.data(), prefix.bytes.size());
    if (filled < 0) return std::nullopt;
    prefix.bytes.resize(filled);
    return prefix;
}

std::optional<FileEnds> ReadFileEnds(const QString& path, qint64 headBytes, qint64 tailBytes) {
    ReadOnlyFile file;
    if (!file.open(path)) return std::nullopt;
    const auto length = file.length();
    if (!length) return std::nullopt;
    FileEnds ends;
    ends.length = *length;
    ends.head.resize(
        static_cast<qsizetype>(std::min<quint64>(static_cast<quint64>(headBytes), *length)));
    const qint64 filled = file.read(ends.head.data(), ends.head.size());
    if (filled < 0) return std::nullopt;
    ends.head.resize(filled);
    // Clamped so a file shorter than the requested tail starts at 0: with 8192 bytes wanted, a
    // 5000-byte file gives offset 0 and a 20000-byte one 11808.
    ends.tailOffset = *length - std::min<quint64>(*length, static_cast<quint64>(tailBytes));
    ends.tail.resize(static_cast<qsizetype>(*length - ends.tailOffset));
    if (!ends.tail.isEmpty()) {
        if (!file.seek(ends.tailOffset)) return std::nullopt;
        const qint64 got = file.read(ends.tail.data(), ends.tail.size());
        // Unlike a failed head read, a failed tail read still returns a result, with an empty
        // tail.
        ends.tail.resize(std::max<qint64>(got, 0));
    }
    return ends;
}

bool BufferedFileReader::open(const QString& path) {
    if (!file_.open(path)) return false;
    const auto length = file_.length();
    if (!length) return false;
    length_ = *length;
    end_ = length_;
    return true;
}

// Reads the chunk that holds `offset`, from a chunk boundary: a forward scan then reads the
// file sequentially and never needs a seek.
int BufferedFileReader::fill(quint64 offset) {
    if (offset >= end_ || !file_.isOpen()) return -1;
    // Offset 70000, for example, loads the chunk that starts at 65536.
    const quint64 start = offset - offset % kChunkBytes;
    // Emptied before the seek, so that a failure leaves no old bytes for byteAt to return under
    // the new start.
    filled_ = 0;
    start_ = start;
    if (position_ != start) {
        if (!file_.seek(start)) return fail(start);
        position_ = start;
    }
    const qint64 wanted = static_cast<qint64>(std::min<quint64>(kChunkBytes, end_ - start));
    while (static_cast<qint64>(filled_) < wanted) {
        const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data()) + filled_,
                                      wanted - static_cast<qint64>(filled_));
        // A read may deliver less than asked, so the loop goes on until the chunk is full; end of
        // file and error both stop it.
        if (got <= 0) break;
        filled_ += static_cast<quint64>(got);
    }
    position_ += filled_;
    if (offset - start_ >= filled_) return fail(start_ + filled_);
    return buffer_[offset - start_];
}

qint64 BufferedFileReader::readAt(quint64 offset, char* into, qint64 size) {
    if (!file_.isOpen() || !file_.seek(offset)) return -1;
    // No chunk starts at this value, since chunk starts are multiples of the chunk size.
    position_ = ~quint64(0);  // the next fill seeks back to its chunk
    return file_.read(into, size);
}

// Nothing more can be read: scans see the file end here.
int BufferedFileReader::fail(quint64 readableEnd) {
    // The end only ever moves down, so later requests at or past it return -1 without touching the
    // file.
    end_ = std::min(end_, readableEnd);
    position_ = ~quint64(0);
    return -1;
}

}  // namespace kw
