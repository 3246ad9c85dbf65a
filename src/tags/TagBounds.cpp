#include "TagBounds.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/ReadOnlyFile.h"

namespace kw {

namespace {

// Reads a file through a small window, so that walking thousands of frame headers or Ogg
// pages costs one read per few kilobytes, and never more than the headers of a large block.
class Window {
public:
    bool open(const QString& path) {
        if (!file_.open(path)) return false;
        length_ = static_cast<qint64>(file_.length().value_or(0));
        return true;
    }
    qint64 length() const { return length_; }
    // `size` bytes at `offset`, valid until the next call; nothing past the end.
    const uchar* at(qint64 offset, qint64 size) {
        if (offset < 0 || size < 0 || offset + size > length_) return nullptr;
        if (offset < start_ || offset + size > start_ + buffer_.size()) {
            const qint64 want = std::min(std::max(size, kWindowBytes), length_ - offset);
            buffer_.resize(want);
            start_ = -1;
            if (!file_.seek(static_cast<quint64>(offset))) return nullptr;
            qint64 done = 0;
            while (done < want) {
                const qint64 got = file_.read(buffer_.data() + done, want - done);
                if (got <= 0) return nullptr;
                done += got;
            }
            start_ = offset;
        }
        return reinterpret_cast<const uchar*>(buffer_.constData()) + (offset - start_);
    }

private:
    static constexpr qint64 kWindowBytes = 4096;
    ReadOnlyFile file_;
    qint64 length_ = 0;
    QByteArray buffer_;
    qint64 start_ = -1;
};

qint64 be24(const uchar* p) { return (qint64(p[0]) << 16) | (qint64(p[1]) << 8) | p[2]; }
qint64 be32(const uchar* p) { return qFromBigEndian<quint32>(p); }
qint64 le32(const uchar* p) { return qFromLittleEndian<quint32>(p); }
qint64 syncsafe(const uchar* p) {
    return (qint64(p[0] & 0x7f) << 21) | (qint64(p[1] & 0x7f) << 14) | (qint64(p[2] & 0x7f) << 7) |
           (p[3] & 0x7f);
}

// A change to the file as the tag reader sees it: `length` bytes from `at` give way to
// `bytes`.
struct Edit {
    qint64 at = 0;
    qint64 length = 0;
    QByteArray bytes;
};

QList<FileSpan> spansOf(QList<Edit> edits, qint64 fileLength) {
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    QList<FileSpan> spans;
    qint64 pos = 0;
    for (const Edit& e : edits) {
        if (e.at < pos) continue;  // within an edit already made
        if (e.at > pos) spans.append({pos, e.at - pos, {}});
        if (!e.bytes.isEmpty()) spans.append({-1, e.bytes.size(), e.bytes});
        pos = std::min(fileLength, e.at + e.length);
    }
    if (pos < fileLength) spans.append({pos, fileLength - pos, {}});
    return spans;
}

// ---- ID3v2 -----------------------------------------------------------------------------

struct Id3v2Extent {
    qint64 stored = 0;  // header, frames, padding and footer
    qint64 bytes = 0;   // the same with compressed frames as inflated
    qint64 frames = 0;  // counted only within the size limit
};

// TagLib inflates a compressed frame whole, whatever size the frame declares; zlib's output is
// at most this many times its input, so a compressed frame counts at that size.
constexpr qint64 kLargestInflation = 1032;

// The tag at `at`: its size from the header; its frames counted by their headers. An
// unsynchronised tag is counted as its bytes stand, which is near enough for a limit.
std::optional<Id3v2Extent> id3v2At(Window& w, qint64 at) {
    const uchar* h = w.at(at, 10);
    if (!h || std::memcmp(h, "ID3", 3) != 0 || h[3] < 2 || h[3] > 4) return std::nullopt;
    const int version = h[3];
    const uchar flags = h[5];
    const qint64 body = syncsafe(h + 6);
    const qint64 stored = 10 + body + ((flags & 0x10) ? 10 : 0);
    Id3v2Extent extent{stored, stored, 0};
    if (extent.bytes > kMaxTagBytes) return extent;
    qint64 pos = at + 10;
    const qint64 end = at + 10 + body;
    if ((flags & 0x40) && version >= 3) {
        const uchar* e = w.at(pos, 4);
        if (!e) return extent;
        pos += version == 4 ? syncsafe(e) : 4 + be32(e);
    }
    const int headerBytes = version == 2 ? 6 : 10;
    qint64 compressed = 0;
    while (pos + headerBytes <= end) {
        const uchar* f = w.at(pos, headerBytes);
        if (!f || f[0] == 0) break;  // padding
        const qint64 size = version == 2   ? be24(f + 3)
                            : version == 4 ? syncsafe(f + 4)
                                           : be32(f + 4);
        const bool deflated = version == 3   ? (f[9] & 0x80) && !(f[9] & 0x40)
                              : version == 4 ? (f[9] & 0x08) && !(f[9] & 0x04)
                                             : false;
        if (deflated) compressed += std::min(size, end - pos);
        ++extent.frames;
        pos += headerBytes + size;
    }
    extent.bytes += compressed * (kLargestInflation - 1);
    return extent;
}

// An ID3v2 tag at the file's start is cut out whole when over a limit.
qint64 checkLeadingId3v2(Window& w, QList<Edit>& edits, QList<SkippedTag>& skipped) {
    const std::optional<Id3v2Extent> tag = id3v2At(w, 0);
    if (!tag) return 0;
    if (tag->bytes > kMaxTagBytes || tag->frames > kMaxTagFields) {
        edits.append({0, tag->stored, {}});
        skipped.append(
            {TagBlock::Id3v2, tag->bytes, tag->frames > kMaxTagFields ? tag->frames : qint64(0)});
    }
    return tag->stored;
}

// ---- APEv2 -----------------------------------------------------------------------------

// The APEv2 tag at the end, or before an ID3v1 tag: footer "APETAGEX", version, size of the
// items and the footer, item count, flags (bit 31: a header comes first).
void checkTrailingApe(Window& w, QList<Edit>& edits, QList<SkippedTag>& skipped) {
    for (const qint64 tail : {qint64(0), qint64(128)}) {
        const qint64 footerAt = w.length() - tail - 32;
        const uchar* f = w.at(footerAt, 32);
        if (!f || std::memcmp(f, "APETAGEX", 8) != 0) continue;
        const qint64 size = le32(f + 12);
        const qint64 items = le32(f + 16);
        const qint64 header = (le32(f + 20) & 0x80000000u) ? 32 : 0;
        if (size > kMaxTagBytes || items > kMaxTagFields) {
            const qint64 start = std::max(qint64(0), footerAt + 32 - size - header);
            edits.append({start, footerAt + 32 - start, {}});
            skipped.append({TagBlock::Ape, size + header, items > kMaxTagFields ? items : 0});
        }
        return;
    }
}

// ---- FLAC ------------------------------------------------------------------------------

// A block in place of one left out: padding of one byte, the last block if that one was.
QByteArray paddingBlock(bool last) {
    return QByteArray(last ? "\x81\x00\x00\x01\x00" : "\x01\x00\x00\x01\x00", 5);
}

// TagLib reads every metadata block whole; the tags come from the first VORBIS_COMMENT
// (vendor length, vendor, field count, fields) and the PICTURE blocks (picture type first).
void checkFlac(Window& w, QList<Edit>& edits, QList<SkippedTag>& skipped) {
    qint64 pos = checkLeadingId3v2(w, edits, skipped);
    const uchar* magic = w.at(pos, 4);
    if (!magic || std::memcmp(magic, "fLaC", 4) != 0) return;
    pos += 4;
    struct Block {
        qint64 at, length;
        bool last;
        qint64 pictureType;  // -1 for a block that is no picture
    };
    QList<Block> others;  // the pictures and the blocks the tags do not need
    qint64 otherBytes = 0;
    bool commentSeen = false;
    for (bool last = false, first = true; !last; first = false) {
        const uchar* h = w.at(pos, 4);
        if (!h) break;
        last = h[0] & 0x80;
        const int type = h[0] & 0x7f;
        const qint64 length = be24(h + 1);
        if (type == 4 && !commentSeen) {
            commentSeen = true;
            qint64 fields = 0;
            if (const uchar* v = w.at(pos + 4, 4)) {
                const qint64 vendor = le32(v);
                const uchar* c = vendor + 8 <= length ? w.at(pos + 8 + vendor, 4) : nullptr;
                if (c) fields = le32(c);
            }
            if (length > kMaxTagBytes || fields > kMaxTagFields) {
                edits.append({pos, 4 + length, paddingBlock(last)});
                skipped.append(
                    {TagBlock::VorbisComment, length, fields > kMaxTagFields ? fields : qint64(0)});
            }
        } else if (type == 127) {
            break;                         // not a block: TagLib stops there too
        } else if (!first && type != 1) {  // STREAMINFO stays; padding is read and let go
            const uchar* t = type == 6 ? w.at(pos + 4, 4) : nullptr;
            others.append({pos, length, last, t ? be32(t) : -1});
            otherBytes += length;
        }
        pos += 4 + length;
    }
    if (otherBytes <= kMaxPictureBytes) return;
    // The cover ReadTags takes: the first front cover, else the first picture.
    const auto front = std::find_if(others.begin(), others.end(),
                                    [](const Block& b) { return b.pictureType == 3; });
    const auto cover = front != others.end()
                           ? front
                           : std::find_if(others.begin(), others.end(),
                                          [](const Block& b) { return b.pictureType >= 0; });
    for (auto it = others.begin(); it != others.end(); ++it) {
        if (it != cover) edits.append({it->at, 4 + it->length, paddingBlock(it->last)});
    }
}

// ---- Ogg -------------------------------------------------------------------------------

// The comment packet begins the second page of the stream and runs on over as many pages
// as its lacing values say (a value below 255 ends it). TagLib joins it whole.
void checkOgg(Window& w, CodecKind kind, TagBounds& bounds) {
    const uchar* p = w.at(0, 27);
    if (!p || std::memcmp(p, "OggS", 4) != 0) return;
    const qint64 serial = le32(p + 14);
    qint64 pos = 0;
    qint64 packet = 0;
    qint64 fields = 0;
    bool started = false;
    for (bool ended = false, first = true; !ended; first = false) {
        const uchar* h = w.at(pos, 27);
        if (!h || std::memcmp(h, "OggS", 4) != 0) return;  // cut short: TagLib fails alike
        const bool ours = le32(h + 14) == serial;
        const int count = h[26];
        const uchar* l = w.at(pos + 27, count);
        if (!l) return;
        const QByteArray lacing(reinterpret_cast<const char*>(l), count);
        qint64 body = 0;
        for (const char v : lacing) body += uchar(v);
        const qint64 bodyAt = pos + 27 + count;
        if (ours && !first) {
            if (!started) {
                started = true;
                const qint64 magic = kind == CodecKind::Opus ? 8 : 7;  // "OpusTags", "\3vorbis"
                if (const uchar* v = magic + 4 <= body ? w.at(bodyAt + magic, 4) : nullptr) {
                    const qint64 vendor = le32(v);
                    const uchar* c =
                        magic + 8 + vendor <= body ? w.at(bodyAt + magic + 4 + vendor, 4) : nullptr;
                    if (c) fields = le32(c);
                }
            }
            for (const char v : lacing) {
                packet += uchar(v);
                if (uchar(v) < 255) {
                    ended = true;
                    break;
                }
            }
        }
        pos = bodyAt + body;
    }
    if (packet > kMaxTagBytes || fields > kMaxTagFields) {
        bounds.unreadable = true;
        bounds.skipped.append(
            {TagBlock::VorbisComment, packet, fields > kMaxTagFields ? fields : qint64(0)});
    }
}

// ---- WAV -------------------------------------------------------------------------------

// TagLib reads every LIST chunk whole and an "id3 " chunk's tag by its own header; a chunk
// over a limit is renamed JUNK, which it passes by.
void checkWav(Window& w, QList<Edit>& edits, QList<SkippedTag>& skipped) {
    const uchar* h = w.at(0, 12);
    if (!h || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0) return;
    for (qint64 pos = 12; pos + 8 <= w.length();) {
        const uchar* c = w.at(pos, 8);
        if (!c) break;
        const QByteArray id(reinterpret_cast<const char*>(c), 4);
        const qint64 size = le32(c + 4);
        std::optional<SkippedTag> skip;
        if (id == "LIST") {
            qint64 fields = 0;
            const uchar* type = size >= 4 ? w.at(pos + 8, 4) : nullptr;
            if (size <= kMaxTagBytes && type && std::memcmp(type, "INFO", 4) == 0) {
                const qint64 end = std::min(pos + 8 + size, w.length());
                for (qint64 at = pos + 12; at + 8 <= end; ++fields) {
                    const uchar* sub = w.at(at, 8);
                    if (!sub) break;
                    const qint64 subSize = le32(sub + 4);
                    at += 8 + subSize + (subSize & 1);
                }
            }
            if (size > kMaxTagBytes || fields > kMaxTagFields)
                skip = SkippedTag{TagBlock::InfoChunk, size, fields > kMaxTagFields ? fields : 0};
        } else if (id == "ID3 " || id == "id3 ") {
            const std::optional<Id3v2Extent> tag = id3v2At(w, pos + 8);
            if (tag && (tag->bytes > kMaxTagBytes || tag->frames > kMaxTagFields))
                skip = SkippedTag{TagBlock::Id3Chunk, tag->bytes,
                                  tag->frames > kMaxTagFields ? tag->frames : qint64(0)};
        }
        if (skip) {
            edits.append({pos, 4, QByteArray("JUNK")});
            skipped.append(*skip);
        }
        pos += 8 + size + (size & 1);
    }
}

}  // namespace

TagBounds CheckTagBounds(const QString& path, CodecKind kind) {
    TagBounds bounds;
    Window w;
    if (!w.open(path)) return bounds;
    QList<Edit> edits;
    switch (kind) {
        case CodecKind::Mp3:
            checkLeadingId3v2(w, edits, bounds.skipped);
            checkTrailingApe(w, edits, bounds.skipped);
            break;
        case CodecKind::Tta:
            checkLeadingId3v2(w, edits, bounds.skipped);
            break;
        case CodecKind::Flac:
            checkFlac(w, edits, bounds.skipped);
            break;
        case CodecKind::Ogg:
        case CodecKind::Opus:
            checkOgg(w, kind, bounds);
            break;
        case CodecKind::Wav:
            checkWav(w, edits, bounds.skipped);
            break;
        case CodecKind::Mpc:
        case CodecKind::Wavpack:
        case CodecKind::Ape:
        case CodecKind::Tak:
            checkTrailingApe(w, edits, bounds.skipped);
            break;
    }
    if (!edits.isEmpty()) {
        bounds.spans = spansOf(edits, w.length());
        bounds.unreadable = bounds.spans.isEmpty();  // all of it was a block over the limits
    }
    return bounds;
}

}  // namespace kw
