#pragma once

#include <QByteArray>
#include <QList>

#include "TempFolder.h"

namespace kw::test {

// FLAC metadata written byte by byte: enough of a file for the probe and the sheet reader.
inline QByteArray BigEndian(quint64 value, int bytes) {
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

inline QByteArray FlacBlock(int type, const QByteArray& body, bool last = false) {
    return static_cast<char>((last ? 0x80 : 0) | type) +
           BigEndian(static_cast<quint64>(body.size()), 3) + body;
}

// "fLaC" and its STREAMINFO block (16-bit samples).
inline QByteArray FlacHead(quint32 rate, int channels, quint64 samples) {
    const QByteArray sizes = BigEndian(4096, 2) + BigEndian(4096, 2) + BigEndian(0, 6);
    const quint64 packed = (static_cast<quint64>(rate) << 44) |
                           (static_cast<quint64>(channels - 1) << 41) |
                           (static_cast<quint64>(15) << 36) | samples;
    return "fLaC" + FlacBlock(0, sizes + BigEndian(packed, 8) + QByteArray(16, '\0'));
}

// A VORBIS_COMMENT block of "NAME=value" entries.
inline QByteArray FlacComment(const QList<QByteArray>& entries) {
    QByteArray body = le32(6) + "vendor" + le32(static_cast<quint32>(entries.size()));
    for (const QByteArray& e : entries) body += le32(static_cast<quint32>(e.size())) + e;
    return FlacBlock(4, body);
}

inline QByteArray FlacEnd() { return FlacBlock(1, QByteArray(8, '\0'), true); }

}  // namespace kw::test
