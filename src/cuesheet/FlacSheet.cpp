/*
 * Finds a cue sheet within a FLAC file by stepping from one metadata block header to the next.
 * ReadFlacSheet asks a Reader for each header, and for a body only when its type and size qualify;
 * the Reader answers from a buffered start of the file or by seeking. A CUESHEET comment ends the
 * walk at once, while the first readable cue sheet block is held until the walk is over, since a
 * comment may still follow it. Both parsers check lengths taken from the file against the block's
 * size before using them.
 */
#include "FlacSheet.h"

#include <QByteArray>

#include "platform/ReadOnlyFile.h"

namespace kw {

namespace {

// One read of the file's start holds the metadata of most files; a block beyond it (after
// a large picture) is read where it stands.
constexpr qint64 kPrefixBytes = 4 * 1024;
// Bounds the walk in a file where no header carries the last-block flag.
constexpr int kMaxBlocks = 256;
// A comment or cue sheet block larger than this is no sheet anybody wrote.
constexpr quint32 kMaxBlockBytes = 1024 * 1024;
constexpr int kVorbisComment = 4;
constexpr int kCueSheetBlock = 5;
constexpr int kCueSheetTrackBytes = 36;
constexpr int kCueSheetIndexBytes = 12;
constexpr int kCueSheetHeaderBytes = 396;

class Reader {
public:
    bool open(const QString& path) {
        if (!file_.open(path)) return false;
        // An unknown length counts as 0, which leaves the prefix empty, so that every request for
        // one or more bytes fails.
        length_ = file_.length().value_or(0);
        prefix_.resize(static_cast<qsizetype>(std::min<quint64>(kPrefixBytes, length_)));
        const qint64 got = file_.read(prefix_.data(), prefix_.size());
        if (got < 0) return false;
        prefix_.resize(got);
        return true;
    }
    // Gives exactly `size` bytes or nothing, never a shorter piece. The room left is found by
    // subtracting from the length once `offset` is known to lie below it, so the unsigned
    // difference cannot wrap.
    std::optional<QByteArray> bytesAt(quint64 offset, quint32 size) {
        if (offset + size <= static_cast<quint64>(prefix_.size()))
            return prefix_.mid(static_cast<qsizetype>(offset), size);
        if (offset >= length_ || length_ - offset < size) return std::nullopt;
        QByteArray bytes(size, '\0');
        if (!file_.seek(offset) || file_.read(bytes.data(), size) != size) return std::nullopt;
        return bytes;
    }

private:
    ReadOnlyFile file_;
    quint64 length_ = 0;
    QByteArray prefix_;
};

// Reads at most 4 bytes, most significant first: 00 01 02 gives 258. The caller makes sure that
// they lie within `b`.
quint32 be(const QByteArray& b, qsizetype at, int bytes) {
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(b[at + i]);
    return value;
}

quint64 be64(const QByteArray& b, qsizetype at) {
    return (static_cast<quint64>(be(b, at, 4)) << 32) | be(b, at + 4, 4);
}

quint32 le32(const QByteArray& b, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(b[at + i]);
    return value;
}

// The value of the first CUESHEET=... of a Vorbis comment block; nothing without one.
std::optional<QString> cueSheetComment(const QByteArray& block) {
    if (block.size() < 8) return std::nullopt;
    // The vendor text comes first, after its own length: with 32 bytes of it, the count stands at
    // 36 and the first entry's length at 40. The sum is made in 64 bits, since a length near 2^32
    // would wrap in 32 and pass the check below.
    quint64 at = 4 + static_cast<quint64>(le32(block, 0));
    if (at + 4 > static_cast<quint64>(block.size())) return std::nullopt;
    const quint32 count = le32(block, static_cast<qsizetype>(at));
    at += 4;
    const QByteArrayView name("CUESHEET=");
    for (quint32 i = 0; i < count && at + 4 <= static_cast<quint64>(block.size()); ++i) {
        const quint64 size = le32(block, static_cast<qsizetype>(at));
        at += 4;
        // An entry that runs past the block leaves no known place for the next one, so the search
        // ends here.
        if (at + size > static_cast<quint64>(block.size())) return std::nullopt;
        const QByteArrayView entry(block.constData() + at, static_cast<qsizetype>(size));
        if (entry.size() >= name.size() &&
            entry.first(name.size()).compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(entry.sliced(name.size()));
        at += size;
    }
    return std::nullopt;
}

// The tracks of a CUESHEET block, their index offsets counted from the track's.
std::optional<CueSheet> cueSheetBlock(const QByteArray& block, const QString& imageName) {
    if (block.size() < kCueSheetHeaderBytes) return std::nullopt;
    CueSheet sheet;
    sheet.files.append({imageName, QStringLiteral("WAVE"), 0});
    sheet.catalog = QString::fromLatin1(block.first(128).constData()).trimmed();
    const int count = static_cast<unsigned char>(block[395]);
    qsizetype at = kCueSheetHeaderBytes;
    for (int t = 0; t < count; ++t) {
        if (at + kCueSheetTrackBytes > block.size()) break;
        const quint64 offset = be64(block, at);
        const int number = static_cast<unsigned char>(block[at + 8]);
        const int indexCount = static_cast<unsigned char>(block[at + 35]);
        // Taken from the declared count, not from the records present: in a block cut short, the
        // last record read is not mistaken for the lead-out.
        const bool lastTrack = t == count - 1;
        CueTrack track;
        track.number = number;
        track.type =
            (block[at + 21] & 0x80) != 0 ? QStringLiteral("DATA") : QStringLiteral("AUDIO");
        track.isrc = QString::fromLatin1(block.mid(at + 9, 12).constData(),
                                         qstrnlen(block.constData() + at + 9, 12));
        at += kCueSheetTrackBytes;
        for (int i = 0; i < indexCount && at + kCueSheetIndexBytes <= block.size(); ++i) {
            const quint64 indexOffset = be64(block, at);
            const int indexNumber = static_cast<unsigned char>(block[at + 8]);
            // Moved on before the check below can skip this index; otherwise the next round would
            // read the same record again.
            at += kCueSheetIndexBytes;
            // Offsets beyond 2^62 samples are no positions of any file.
            if (offset > (quint64(1) << 62) || indexOffset > (quint64(1) << 62)) continue;
            // With the track at 1000 and its index at 588, the index stands at sample 1588. File 0
            // is the single entry put in `files` above.
            const CueIndex index{0, 0, static_cast<qint64>(offset + indexOffset)};
            if (indexNumber == 0 && !track.index00) track.index00 = index;
            if (indexNumber == 1 && !track.index01) track.index01 = index;
        }
        // The lead-out (170 on a CD, 255 elsewhere) only marks where the audio ends.
        if (!(lastTrack && (number == 170 || number == 255))) sheet.tracks.append(track);
    }
    // A block without tracks still gives a sheet, so the caller keeps it and looks at no later cue
    // sheet block.
    if (sheet.tracks.isEmpty()) sheet.notes.append({CueNote::Kind::NoTracks, 0, 0, {}, {}});
    return sheet;
}

}  // namespace

std::optional<CueSheet> ReadFlacSheet(const QString& path, const QString& imageName) {
    Reader reader;
    if (!reader.open(path)) return std::nullopt;
    const auto magic = reader.bytesAt(0, 4);
    if (!magic || *magic != "fLaC") return std::nullopt;
    std::optional<CueSheet> fromBlock;
    quint64 offset = 4;
    for (int i = 0; i < kMaxBlocks; ++i) {
        const auto header = reader.bytesAt(offset, 4);
        // The metadata ends early here; a sheet already taken from a block is still returned.
        if (!header) break;
        const bool last = (static_cast<unsigned char>((*header)[0]) & 0x80) != 0;
        const int type = static_cast<unsigned char>((*header)[0]) & 0x7F;
        const quint32 size = be(*header, 1, 3);
        offset += 4;
        if ((type == kVorbisComment || type == kCueSheetBlock) && size <= kMaxBlockBytes) {
            if (const auto body = reader.bytesAt(offset, size)) {
                if (type == kVorbisComment) {
                    // The comment's text has the titles: it wins over the block.
                    if (const auto text = cueSheetComment(*body))
                        return ParseCueSheet(*text, imageName);
                } else if (!fromBlock) {
                    fromBlock = cueSheetBlock(*body, imageName);
                }
            }
        }
        // `offset` already stands past the header, so the body's size alone leads to the next one,
        // whether the body was read, refused or too large.
        offset += size;
        if (last) break;
    }
    return fromBlock;
}

}  // namespace kw
