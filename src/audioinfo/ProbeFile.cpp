#include "ProbeFile.h"

#include <QFile>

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

}  // namespace kw
