/*
 * Copies a run of sample frames from one WAV file into a new one without decoding them. readLayout
 * walks the chunks for the format, the frame size and the place of the samples; CutWav uses these
 * to turn frame numbers into byte offsets, writes a new header and copies block by block. The
 * range and size checks come before the target is opened, because opening empties it. Once it is
 * open, failures go through `fail`, which removes it.
 */
#include "WavCut.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

#include "platform/ReadOnlyFile.h"

namespace kw {

namespace {

constexpr qint64 kCopyBlock = 1 << 20;
constexpr int kMaxChunks = 64;
constexpr quint32 kMaxFormatBytes = 1024;

struct WavLayout {
    QByteArray format;  // the "fmt " chunk's body
    quint64 dataOffset = 0;
    quint64 dataBytes = 0;
    quint16 blockAlign = 0;
};

bool readExactly(ReadOnlyFile& file, char* into, qint64 size) {
    while (size > 0) {
        // A read may deliver less than was asked, hence the loop; reaching the end of the file
        // early fails just like an error.
        const qint64 got = file.read(into, size);
        if (got <= 0) return false;
        into += got;
        size -= got;
    }
    return true;
}

// The first "fmt " and "data" chunks wherever they stand; a "data" size past the end of the
// file (a stream writer's 0xFFFFFFFF) is taken as far as the file goes.
std::optional<WavLayout> readLayout(ReadOnlyFile& file, quint64 length) {
    char riff[12];
    if (!readExactly(file, riff, 12) || memcmp(riff, "RIFF", 4) != 0 ||
        memcmp(riff + 8, "WAVE", 4) != 0)
        return std::nullopt;
    WavLayout layout;
    quint64 offset = 12;
    for (int i = 0; i < kMaxChunks && offset + 8 <= length; ++i) {
        char header[8];
        if (!file.seek(offset) || !readExactly(file, header, 8)) return std::nullopt;
        const quint32 size = qFromLittleEndian<quint32>(header + 4);
        const quint64 body = offset + 8;
        if (memcmp(header, "fmt ", 4) == 0 && layout.format.isEmpty()) {
            // 16 bytes are enough to hold the block align read at offset 12 below. The upper limit
            // bounds the allocation, as the size comes from the file.
            if (size < 16 || size > kMaxFormatBytes) return std::nullopt;
            layout.format.resize(size);
            if (!readExactly(file, layout.format.data(), size)) return std::nullopt;
            layout.blockAlign = qFromLittleEndian<quint16>(layout.format.constData() + 12);
        } else if (memcmp(header, "data", 4) == 0) {
            if (layout.format.isEmpty()) return std::nullopt;
            layout.dataOffset = body;
            // The loop condition keeps `body` within `length`, so the subtraction cannot wrap.
            layout.dataBytes = std::min<quint64>(size, length - body);
            return layout;
        }
        // Chunks start at even offsets: a body at 20 of 17 bytes leads to 38.
        offset = body + size + (size & 1);
    }
    return std::nullopt;
}

QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

}  // namespace

QString CutWav(const QString& source, qint64 start, std::optional<qint64> end,
               const QString& target) {
    ReadOnlyFile in;
    if (!in.open(source)) return QStringLiteral("the image cannot be opened");
    const std::optional<WavLayout> layout = readLayout(in, in.length().value_or(0));
    if (!layout || layout->blockAlign == 0)
        return QStringLiteral("the image is no WAV file this program can cut");
    // The division drops an unfinished last frame: 1003 bytes in frames of 4 are 250 frames.
    const quint64 frames = layout->dataBytes / layout->blockAlign;
    const quint64 first = static_cast<quint64>(std::max<qint64>(start, 0));
    // Of 1000 frames, the range 588 to 2000 leaves 412. A negative end becomes 0 and fails the
    // next check.
    const quint64 last =
        std::min<quint64>(frames, end ? static_cast<quint64>(std::max<qint64>(*end, 0)) : frames);
    if (first >= last) return QStringLiteral("the track lies past the end of the image");
    const quint64 bytes = (last - first) * layout->blockAlign;
    const quint64 headerBytes = 12 + 8 + layout->format.size() + 8;
    if (headerBytes + bytes > 0xFFFFFFFFULL) return QStringLiteral("the track is too long for WAV");

    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("the track's file cannot be written");
    const auto fail = [&out](const char* why) {
        out.close();
        out.remove();
        return QString::fromLatin1(why);
    };
    // The RIFF size leaves out its own first 8 bytes but counts the pad byte, which the "data"
    // size does not. With a 16-byte format and 3 bytes of samples the header is 44 bytes, so this
    // is 36 + 3 + 1 = 40. The limit checked above keeps the sum within 32 bits.
    const quint32 riffSize = static_cast<quint32>(headerBytes - 8 + bytes + (bytes & 1));
    QByteArray header = "RIFF" + le32(riffSize) + "WAVEfmt " +
                        le32(static_cast<quint32>(layout->format.size())) + layout->format +
                        "data" + le32(static_cast<quint32>(bytes));
    if (out.write(header) != header.size()) return fail("the track's file cannot be written");
    if (!in.seek(layout->dataOffset + first * layout->blockAlign))
        return fail("the image cannot be read");
    QByteArray block(static_cast<qsizetype>(std::min<quint64>(kCopyBlock, bytes)), '\0');
    for (quint64 left = bytes; left > 0;) {
        const qint64 size = static_cast<qint64>(std::min<quint64>(left, kCopyBlock));
        if (!readExactly(in, block.data(), size)) return fail("the image cannot be read");
        if (out.write(block.constData(), size) != size)
            return fail("the track's file cannot be written");
        left -= static_cast<quint64>(size);
    }
    if ((bytes & 1) && out.write("\0", 1) != 1) return fail("the track's file cannot be written");
    // QFile buffers its writes, so a full disk may show only here.
    if (!out.flush()) return fail("the track's file cannot be written");
    return {};
}

}  // namespace kw
