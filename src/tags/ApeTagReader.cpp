/*
 * Finds an APEv2 footer at the end of a file and turns the items before it into a TagSet. The
 * footer gives the size and count, the size leads back to the first item, and a walk over the
 * items fills the fields and the cover. A file that won't open or a footer with an impossible size
 * gives nullopt; a file without a footer gives an empty set.
 */
#include "ApeTagReader.h"

#include <QtEndian>

#include "platform/ReadOnlyFile.h"

namespace kw {

namespace {

constexpr qint64 kFooterBytes = 32;
constexpr qint64 kId3v1Bytes = 128;

// Gives all the bytes or none: a read may return fewer than asked, so it loops, and a failure
// yields an empty array, which the caller's footer test rejects.
QByteArray readAt(ReadOnlyFile& file, quint64 offset, qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    if (!file.seek(offset)) return {};
    qint64 done = 0;
    while (done < size) {
        const qint64 got = file.read(bytes.data() + done, size - done);
        if (got <= 0) return {};
        done += got;
    }
    return bytes;
}

// APEv2 keys the other formats name otherwise.
QString fieldName(const QString& key) {
    const QString upper = key.toUpper();
    if (upper == "TRACK") return QStringLiteral("TRACKNUMBER");
    if (upper == "DISC") return QStringLiteral("DISCNUMBER");
    if (upper == "YEAR") return QStringLiteral("DATE");
    if (upper == "ALBUM ARTIST") return QStringLiteral("ALBUMARTIST");
    return upper;
}

}  // namespace

// Footer: "APETAGEX", version, size of the items and the footer, item count, flags, reserved.
// Item: value size, flags (bits 1-2: 0 text, 1 binary), key, a zero byte, value.
std::optional<TagSet> ReadApeTag(const QString& path) {
    ReadOnlyFile file;
    if (!file.open(path)) return std::nullopt;
    const quint64 length = file.length().value_or(0);
    TagSet tags;
    for (const qint64 end : {qint64(0), kId3v1Bytes}) {
        // The lengths are unsigned, so the subtraction below would wrap round on a file this
        // short.
        if (length < quint64(kFooterBytes + end)) continue;
        // In a file of 1000 bytes the footer is looked for at 968, then at 840.
        const quint64 footerAt = length - end - kFooterBytes;
        const QByteArray footer = readAt(file, footerAt, kFooterBytes);
        if (!footer.startsWith("APETAGEX")) continue;
        const quint32 size = qFromLittleEndian<quint32>(footer.constData() + 12);
        const quint32 count = qFromLittleEndian<quint32>(footer.constData() + 16);
        if (size < kFooterBytes || size > footerAt + kFooterBytes) return std::nullopt;
        // Checked before the items are read, so an oversized tag costs no memory; the set comes
        // back with only the skipped entry.
        if (size > kMaxTagBytes || count > kMaxTagFields) {
            tags.skipped.append({TagBlock::Ape, size, count > kMaxTagFields ? count : 0});
            return tags;
        }
        // With the footer at 968 and a size of 232, the items are the 200 bytes from 768.
        const QByteArray items = readAt(file, footerAt + kFooterBytes - size, size - kFooterBytes);
        qsizetype at = 0;
        for (quint32 i = 0; i < count && at + 8 < items.size(); ++i) {
            const quint32 valueSize = qFromLittleEndian<quint32>(items.constData() + at);
            const quint32 flags = qFromLittleEndian<quint32>(items.constData() + at + 4);
            const qsizetype keyEnd = items.indexOf('\0', at + 8);
            // An item running past the data ends the walk, and the items read before it are kept.
            if (keyEnd < 0 || valueSize > quint64(items.size() - keyEnd - 1)) break;
            const QString key = QString::fromLatin1(items.mid(at + 8, keyEnd - at - 8));
            const QByteArray value = items.mid(keyEnd + 1, valueSize);
            // Moved on before the item is judged, so that the continue below cannot stay on the
            // same item.
            at = keyEnd + 1 + valueSize;
            const quint32 type = (flags >> 1) & 3;
            if (type == 1 && key.compare("Cover Art (Front)", Qt::CaseInsensitive) == 0) {
                // The value is a description, a zero byte and then the image.
                const qsizetype zero = value.indexOf('\0');
                if (zero < 0) continue;
                const QByteArray image = value.mid(zero + 1);
                tags.cover = CoverArt{image,
                                      image.startsWith("\x89PNG") ? QStringLiteral("image/png")
                                                                  : QStringLiteral("image/jpeg"),
                                      QString::fromUtf8(value.left(zero))};
            } else if (type == 0) {
                // One text item can hold several values with zero bytes between them; each becomes
                // its own entry.
                tags.fields.insert(fieldName(key),
                                   QString::fromUtf8(value).split(QLatin1Char('\0')));
            }
        }
        SplitNumberFields(tags.fields);
        return tags;
    }
    return tags;  // a file without a tag has none to carry
}

}  // namespace kw
