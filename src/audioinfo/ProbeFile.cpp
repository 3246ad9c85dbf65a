#include "ProbeFile.h"

#include <QFile>
#include <algorithm>

namespace kw {

std::optional<FilePrefix> ReadFilePrefix(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    FilePrefix prefix;
    prefix.length = static_cast<quint64>(file.size());
    prefix.bytes.resize(maxBytes);
    qint64 filled = 0;
    while (filled < maxBytes) {
        const qint64 got = file.read(prefix.bytes.data() + filled, maxBytes - filled);
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += got;
    }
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

int BufferedFileReader::fill(quint64 offset) {
    if (offset >= end_ || !file_.isOpen()) return -1;
    filled_ = 0;
    start_ = offset;
    if (!file_.seek(static_cast<qint64>(offset))) return -1;
    const qint64 wanted = static_cast<qint64>(std::min<quint64>(kChunkBytes, end_ - offset));
    while (static_cast<qint64>(filled_) < wanted) {
        const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data()) + filled_,
                                      wanted - static_cast<qint64>(filled_));
        if (got <= 0) break;
        filled_ += static_cast<quint64>(got);
    }
    if (filled_ == 0) {
        end_ = offset;  // nothing more can be read: scans see the file end here
        return -1;
    }
    return buffer_[0];
}

}  // namespace kw
