#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "formats/CodecKind.h"

namespace kw {

// TagLib reads a tag whole into memory, and several tag steps run at once: a source's tag
// block is read only within these limits, checked from the containers' own headers first.
// A cover larger than a tag block may be is no cover a player shows anyway.
inline constexpr qint64 kMaxTagBytes = 16 * 1024 * 1024;  // an ID3v2, APEv2, Vorbis comment, chunk
inline constexpr qint64 kMaxTagFields = 10000;            // frames, items, comments of one block
// FLAC keeps its pictures in blocks of their own, each at most 16 MiB by the format: beyond
// this in all, only the picture that becomes the cover is read.
inline constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;

// The kinds of tag block a source may carry.
enum class TagBlock { Id3v2, Ape, VorbisComment, Picture, InfoChunk, Id3Chunk };

// A block that was left unread: its size, and its field count when that was the reason.
struct SkippedTag {
    TagBlock block = TagBlock::Id3v2;
    qint64 bytes = 0;
    qint64 fields = 0;  // over kMaxTagFields when that is why; else 0
    bool tooManyFields() const { return fields > kMaxTagFields; }
    bool operator==(const SkippedTag&) const = default;
};

// A stretch of the file as the tag reader is to see it: `length` bytes of the file from
// `offset`, or, with `offset` -1, the bytes `bytes` in their stead.
struct FileSpan {
    qint64 offset = -1;
    qint64 length = 0;
    QByteArray bytes;
};

struct TagBounds {
    QList<SkippedTag> skipped;
    // The file with the blocks over the limits left out (an ID3v2 or APEv2 tag cut, a FLAC
    // block turned padding, a RIFF chunk renamed JUNK); empty when it is read as it is.
    QList<FileSpan> spans;
    // An Ogg comment packet cannot be left out of its pages: then nothing is read.
    bool unreadable = false;
    bool withinLimits() const { return spans.isEmpty() && !unreadable; }
};

// What of a source of `kind` its tag reader may read. Reads only headers, each block's first
// bytes and, for a field count, the frame or chunk headers of a block within the size limit.
// A file that cannot be read is within the limits (the tag reader then fails as before).
TagBounds CheckTagBounds(const QString& path, CodecKind kind);

}  // namespace kw
