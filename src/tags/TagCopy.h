#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "formats/CodecKind.h"
#include "tags/TagBounds.h"

namespace kw {

struct CoverArt {
    QByteArray data;
    QString mimeType;  // "image/jpeg"
    QString description;

    bool operator==(const CoverArt&) const = default;
};

// A file's tags in one form for every format: field names in upper case as TagLib's property
// maps have them ("TITLE", "ALBUMARTIST", custom names as they are), a track or disc number
// and its total always as two fields (TRACKNUMBER "3", TRACKTOTAL "12"), and the front cover.
// `skipped` names the source's tag blocks that were over the limits and so not read.
struct TagSet {
    QMap<QString, QStringList> fields;
    std::optional<CoverArt> cover;
    QList<SkippedTag> skipped{};
    bool isEmpty() const { return fields.isEmpty() && !cover; }
};

// Puts a number and its total ("3/12", TOTALTRACKS, TOTALDISCS) into the two fields of the
// common form.
void SplitNumberFields(QMap<QString, QStringList>& fields);

// The tags of a file of `kind`: ID3v2 (with ID3v1 and APE where an MP3 has them), Vorbis
// comments, APEv2, a WAV's LIST/INFO and "id3 " chunks, a TAK file's APEv2 tag. Nothing when
// the file cannot be read. A block over the limits of TagBounds.h is left unread (the tags
// that fit are read, and the block is named in `skipped`).
std::optional<TagSet> ReadTags(const QString& path, CodecKind kind);

// Replaces the tags of an output of `kind` with `tags`, in that format's own form: Vorbis
// comments with a picture block (FLAC, Ogg), ID3v2 with APIC (MP3 in `id3v2Version` 3 or 4,
// nothing else on it; TTA in 2.4, the one TagLib writes there), APEv2 with a binary
// "Cover Art (Front)" item (Musepack, WavPack, APE), LIST/INFO and an "id3 " chunk (WAV).
// Empty when written; otherwise why not. TAK outputs are not written (TagLib cannot).
QString WriteTags(const QString& path, CodecKind kind, const TagSet& tags, int id3v2Version);

// Changes some fields of a file's own tag and leaves the rest of the file as it was: the
// fields `drop` names go, `fields` are set, and the tag keeps its kind and version (an MP3's
// ID3v2 version, a WAV's other chunks, an MP3's ID3v1 or APE tag). Empty when written;
// otherwise why not: a file whose tags are over the limits is not rewritten, since TagLib
// would hold them whole.
QString UpdateFields(const QString& path, CodecKind kind, const QMap<QString, QStringList>& fields,
                     const std::function<bool(const QString& name)>& drop);

// Whether WriteTags writes tags of this kind.
bool CanWriteTags(CodecKind kind);

}  // namespace kw
