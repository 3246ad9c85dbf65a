#include "ProbeFile.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kw {

// A standard stream without its own buffer: one open, one read of the prefix, one seek to the
// end for the length and one close, fewer calls into the system than a QFile needs.
std::optional<FilePrefix> ReadFilePrefix(const QString& path, qint64 maxBytes) {
    std::ifstream file;
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(std::filesystem::path(path.toStdU16String()), std::ios::binary);
    if (!file.is_open()) return std::nullopt;
    FilePrefix prefix;
    prefix.bytes.resize(maxBytes);
    file.read(prefix.bytes.data(), maxBytes);
    const std::streamsize filled = file.gcount();
    if (file.bad()) return std::nullopt;
    file.clear();
    const std::streamoff length = file.rdbuf()->pubseekoff(0, std::ios::end, std::ios::in);
    if (length < 0) return std::nullopt;
    prefix.length = static_cast<quint64>(length);
    prefix.bytes.resize(filled);
    return prefix;
}

bool BufferedFileReader::open(const QString& path) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    length_ = static_cast<quint64>(file_.size());
    end_ = length_;
    return true;
}

// Reads the chunk that holds `offset`, from a chunk boundary: a forward scan then reads the
// file sequentially and never needs a seek.
int BufferedFileReader::fill(quint64 offset) {
    if (offset >= end_ || !file_.isOpen()) return -1;
    const quint64 start = offset - offset % kChunkBytes;
    filled_ = 0;
    start_ = start;
    if (position_ != start) {
        if (!file_.seek(static_cast<qint64>(start))) return fail(start);
        position_ = start;
    }
    const qint64 wanted = static_cast<qint64>(std::min<quint64>(kChunkBytes, end_ - start));
    while (static_cast<qint64>(filled_) < wanted) {
        const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data()) + filled_,
                                      wanted - static_cast<qint64>(filled_));
        if (got <= 0) break;
        filled_ += static_cast<quint64>(got);
    }
    position_ += filled_;
    if (offset - start_ >= filled_) return fail(start_ + filled_);
    return buffer_[offset - start_];
}

// Nothing more can be read: scans see the file end here.
int BufferedFileReader::fail(quint64 readableEnd) {
    end_ = std::min(end_, readableEnd);
    position_ = ~quint64(0);
    return -1;
}

}  // namespace kw
