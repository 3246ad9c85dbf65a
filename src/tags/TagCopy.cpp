/*
 * Reads, changes and writes an audio file's tags through TagLib, with one field map and one cover
 * as the form shared between formats. Reading asks CheckTagBounds what may be loaded, opens the
 * file by name or as a SpanStream without the oversized blocks, gathers fields and cover, and
 * splits track and disc numbers from their totals. Updating turns down a file over those limits,
 * else merges fields into the tag it has. Writing sets the whole field map, joining number and
 * total where the tag format wants that. Updating and writing answer with a text that is empty on
 * full success.
 */
#include "TagCopy.h"

#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudiofile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>

#include "platform/NativeName.h"
#include "platform/ReadOnlyFile.h"
#include "tags/ApeTagReader.h"

namespace kw {

namespace {

// TagLib takes a file name in the system's own form.
class NativePath {
public:
    // Wide characters on Windows, encoded bytes elsewhere. get() points into name_, so the object
    // has to outlive each use of the pointer it gives.
    explicit NativePath(const QString& path)
#ifdef _WIN32
        : name_(path.toStdWString()) {
    }
    TagLib::FileName get() const { return name_.c_str(); }

private:
    std::wstring name_;
#else
        : name_(EncodeNativeName(path)) {
    }
    TagLib::FileName get() const { return name_.constData(); }

private:
    QByteArray name_;
#endif
};

// A source as TagBounds says TagLib may see it: the file's own bytes in the spans that keep
// them, the bytes of the others in their stead. Read only.
class SpanStream : public TagLib::IOStream {
public:
    // Offsets that TagLib sees count through the spans laid end to end, not through the file. With
    // a single span of offset 20000000 and length 5000000, position 0 is file byte 20000000 and
    // the length is 5000000. A failed open is not reported here but through isOpen().
    SpanStream(const QString& path, const QList<FileSpan>& spans) : name_(path), spans_(spans) {
        file_.open(path);
        for (const FileSpan& span : spans_) length_ += span.length;
    }
    TagLib::FileName name() const override { return name_.get(); }
    bool isOpen() const override { return file_.isOpen(); }
    bool readOnly() const override { return true; }
    long tell() const override { return static_cast<long>(position_); }
    long length() override { return static_cast<long>(length_); }
    // An offset from the end is negative, as in a C seek: with a length of 1000, -128 from End
    // gives 872. A target before the start becomes 0; one past the end is kept, and readBlock then
    // returns no bytes.
    void seek(long offset, Position from) override {
        const qint64 base = from == Beginning ? 0 : from == Current ? position_ : length_;
        position_ = std::max<qint64>(0, base + offset);
    }
    // Walks the spans from the first, keeping in spanStart where each begins in the joined view,
    // and copies the part that overlaps the request. Take 10 bytes of file from 0, 4 substitute
    // bytes, then 20 bytes of file from 50: a read of 10 at position 8 takes 2 bytes from file
    // offset 8, the 4 substitutes, and 4 from file offset 50.
    TagLib::ByteVector readBlock(unsigned long wanted) override {
        const qint64 size = std::clamp<qint64>(length_ - position_, 0, qint64(wanted));
        TagLib::ByteVector bytes(static_cast<unsigned int>(size), '\0');
        qint64 done = 0;
        qint64 spanStart = 0;
        for (const FileSpan& span : spans_) {
            const qint64 spanEnd = spanStart + span.length;
            const qint64 at = position_ + done;
            // `at` moves on with `done`, so once a span has been used up the next one is entered
            // at its first byte. Spans that end at or before `at` are passed over.
            if (done < size && at < spanEnd) {
                const qint64 within = at - spanStart;
                const qint64 take = std::min(size - done, span.length - within);
                if (span.offset < 0) {
                    std::copy_n(span.bytes.constData() + within, take, bytes.data() + done);
                } else if (!readFile(span.offset + within, bytes.data() + done, take)) {
                    // A failed read drops what this span had delivered so far and returns the
                    // bytes of the spans before it. The position then advances by that shorter
                    // count, so it stays in step with the bytes handed out.
                    bytes.resize(static_cast<unsigned int>(done));
                    break;
                }
                done += take;
            }
            spanStart = spanEnd;
        }
        position_ += done;
        return bytes;
    }
    // The stream interface demands these four, but a view with blocks cut out has no place to
    // write to. readOnly() tells TagLib so; a call that comes anyway changes nothing.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    void truncate(long) override {}

private:
    // One read may deliver less than was asked for, so this repeats until `size` bytes are in.
    // Reaching the end of the file early counts as failure, as when the file has become shorter
    // since its spans were worked out.
    bool readFile(qint64 offset, char* into, qint64 size) {
        if (!file_.seek(static_cast<quint64>(offset))) return false;
        for (qint64 done = 0; done < size;) {
            const qint64 got = file_.read(into + done, size - done);
            if (got <= 0) return false;
            done += got;
        }
        return true;
    }
    NativePath name_;
    QList<FileSpan> spans_;
    ReadOnlyFile file_;
    qint64 length_ = 0;
    qint64 position_ = 0;
};

// Where TagLib reads a source from: the file by its name, or the stream of what it may see.
class TagSource {
public:
    // Empty spans mean the file is read as it is, so no stream is made and open() goes by name.
    explicit TagSource(const QString& path, const TagBounds& bounds) : name_(path) {
        if (!bounds.spans.isEmpty()) stream_ = std::make_unique<SpanStream>(path, bounds.spans);
    }
    // TagLib does not take ownership of a stream passed to it: the TagSource must outlive each
    // File it opens. ReadTags keeps to this by declaring the source before the file, which is then
    // destroyed first.
    template <typename File>
    std::unique_ptr<File> open() const {
        if (!stream_) return std::make_unique<File>(name_.get(), false);
        // Some TagLib file classes have a stream constructor that takes a frame factory for ID3v2
        // frames, others take just the stream. Asking the type at compile time lets one template
        // serve both. The `false` in each branch skips the audio properties, which tagging does
        // not need.
        if constexpr (std::is_constructible_v<File, TagLib::IOStream*, TagLib::ID3v2::FrameFactory*,
                                              bool>)
            return std::make_unique<File>(stream_.get(), TagLib::ID3v2::FrameFactory::instance(),
                                          false);
        else
            return std::make_unique<File>(stream_.get(), false);
    }

private:
    NativePath name_;
    std::unique_ptr<SpanStream> stream_;
};

// Text crosses to TagLib and back as UTF-8, named as such on both sides. Without the encoding
// argument TagLib would take the bytes for Latin-1 and garble anything outside ASCII.
TagLib::String toTag(const QString& text) {
    return TagLib::String(text.toUtf8().toStdString(), TagLib::String::UTF8);
}
QString fromTag(const TagLib::String& text) { return QString::fromUtf8(text.toCString(true)); }
// Copied by size and not as a C string, since image data contains zero bytes.
QByteArray fromBytes(const TagLib::ByteVector& bytes) {
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
TagLib::ByteVector toBytes(const QByteArray& bytes) {
    return TagLib::ByteVector(bytes.constData(), static_cast<unsigned int>(bytes.size()));
}

// A type that is given wins, even over what the data shows. Without one, data that starts with the
// PNG signature is PNG and everything else, empty data included, is called JPEG.
QString imageType(const QByteArray& data, const QString& given) {
    if (!given.isEmpty()) return given;
    if (data.startsWith("\x89PNG")) return QStringLiteral("image/png");
    return QStringLiteral("image/jpeg");
}

// The first source to supply a name keeps it: names already in `fields` are skipped, not merged.
// Callers therefore add the preferred tag first. Names are put in upper case so that later lookups
// such as "TRACKNUMBER" match.
void addProperties(QMap<QString, QStringList>& fields, const TagLib::PropertyMap& map) {
    for (const auto& [key, values] : map) {
        const QString name = fromTag(key).toUpper();
        if (fields.contains(name)) continue;
        QStringList list;
        for (const TagLib::String& value : values) list << fromTag(value);
        fields.insert(name, list);
    }
}

// ---- covers --------------------------------------------------------------------------

std::optional<CoverArt> coverOf(TagLib::ID3v2::Tag* tag) {
    if (!tag) return std::nullopt;
    std::optional<CoverArt> found;
    for (TagLib::ID3v2::Frame* frame : tag->frameListMap()["APIC"]) {
        // A frame filed under APIC need not be an AttachedPictureFrame object, as TagLib can hold
        // a frame it could not parse as another class. The cast gives null for those and they are
        // passed over.
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (!picture) continue;
        CoverArt cover{fromBytes(picture->picture()), fromTag(picture->mimeType()),
                       fromTag(picture->description())};
        if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) return cover;
        if (!found) found = cover;
    }
    return found;
}

std::optional<CoverArt> coverOf(const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
    std::optional<CoverArt> found;
    for (TagLib::FLAC::Picture* picture : pictures) {
        CoverArt cover{fromBytes(picture->data()), fromTag(picture->mimeType()),
                       fromTag(picture->description())};
        if (picture->type() == TagLib::FLAC::Picture::FrontCover) return cover;
        if (!found) found = cover;
    }
    return found;
}

const char* const kApeCoverKey = "Cover Art (Front)";

// An APEv2 cover item holds a file name or description, a zero byte, then the image.
std::optional<CoverArt> coverOf(TagLib::APE::Tag* tag) {
    if (!tag) return std::nullopt;
    const auto& items = tag->itemListMap();
    // TagLib files APE items under their upper-case key, so the lookup has to use that form
    // although the item is written in mixed case.
    const auto it = items.find(TagLib::String(kApeCoverKey).upper());
    if (it == items.end() || it->second.type() != TagLib::APE::Item::Binary) return std::nullopt;
    const QByteArray value = fromBytes(it->second.binaryData());
    // The first zero byte ends the name, and later ones belong to the image. For "cover.jpg", a
    // zero byte and the image, `zero` is 9: the name is bytes 0 to 8 and the image starts at byte
    // 10. An item without a zero byte yields no cover.
    const qsizetype zero = value.indexOf('\0');
    if (zero < 0) return std::nullopt;
    const QByteArray image = value.mid(zero + 1);
    return CoverArt{image, imageType(image, {}), QString::fromUtf8(value.left(zero))};
}

// Returns a raw pointer because the TagLib addPicture calls it is meant for take ownership.
// Handing the same picture to two of them would free it twice.
TagLib::FLAC::Picture* flacPicture(const CoverArt& cover) {
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType(toTag(imageType(cover.data, cover.mimeType)));
    picture->setDescription(toTag(cover.description));
    picture->setData(toBytes(cover.data));
    return picture;
}

void setCover(TagLib::ID3v2::Tag* tag, const CoverArt& cover) {
    // Removes pictures of every type, not just the front cover, so the new frame is the sole one.
    // The tag owns the frame once addFrame has it.
    tag->removeFrames("APIC");
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setMimeType(toTag(imageType(cover.data, cover.mimeType)));
    frame->setDescription(toTag(cover.description));
    frame->setPicture(toBytes(cover.data));
    tag->addFrame(frame);
}

// Readers take the item's name for a file name and tell the image by its extension.
void setCover(TagLib::APE::Tag* tag, const CoverArt& cover) {
    const QString type = imageType(cover.data, cover.mimeType);
    const QString lower = cover.description.toLower();
    // The description is kept just when it already looks like an image file name. "Folder.JPG"
    // stays as it is, while "Front" with PNG data becomes "cover.png", so that the extension fits
    // the image.
    const bool fileName =
        lower.endsWith(".jpg") || lower.endsWith(".jpeg") || lower.endsWith(".png");
    const QByteArray name = fileName ? cover.description.toUtf8()
                                     : QByteArray(type == "image/png" ? "cover.png" : "cover.jpg");
    tag->setItem(kApeCoverKey,
                 TagLib::APE::Item(kApeCoverKey, toBytes(name + '\0' + cover.data), true));
}

// ---- WAV LIST/INFO ---------------------------------------------------------------------

struct InfoField {
    const char* id;
    const char* field;
};
// The order matters where two ids share a field. addInfo keeps the first one found, so IPRT wins
// over ITRK when a file has both.
constexpr InfoField kInfoFields[] = {
    {"INAM", "TITLE"},     {"IART", "ARTIST"},    {"IPRD", "ALBUM"},       {"ICRD", "DATE"},
    {"IGNR", "GENRE"},     {"ICMT", "COMMENT"},   {"IPRT", "TRACKNUMBER"}, {"ITRK", "TRACKNUMBER"},
    {"ICOP", "COPYRIGHT"}, {"ISFT", "ENCODEDBY"},
};

void addInfo(QMap<QString, QStringList>& fields, TagLib::RIFF::Info::Tag* info) {
    if (!info) return;
    const TagLib::RIFF::Info::FieldListMap map = info->fieldListMap();
    for (const InfoField& f : kInfoFields) {
        const auto it = map.find(f.id);
        // Fields already present are left alone, which makes INFO a fallback for what the ID3v2
        // tag did not supply. Empty entries are skipped, so they do not hide a later id for the
        // same field.
        if (it == map.end() || it->second.isEmpty() || fields.contains(f.field)) continue;
        fields.insert(f.field, {fromTag(it->second)});
    }
}

// ---- the common form -------------------------------------------------------------------

// The form an ID3v2 or APEv2 tag takes: number and total in one field, "3/12".
TagLib::PropertyMap joinedNumbers(const QMap<QString, QStringList>& fields) {
    TagLib::PropertyMap map;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.key() == "TRACKTOTAL" || it.key() == "DISCTOTAL") continue;
        TagLib::StringList values;
        for (const QString& value : it.value()) values.append(toTag(value));
        map.insert(toTag(it.key()), values);
    }
    for (const auto& [number, total] :
         {std::pair{"TRACKNUMBER", "TRACKTOTAL"}, std::pair{"DISCNUMBER", "DISCTOTAL"}}) {
        // The first value counts, and a missing field reads as empty. Number 3 with total 12 gives
        // "3/12", 3 alone gives "3", and a total alone gives "/12", which SplitNumberFields reads
        // back as a total without a number. With both empty, the map stays as the loop above
        // filled it.
        const QString n = fields.value(number).value(0);
        const QString t = fields.value(total).value(0);
        if (n.isEmpty() && t.isEmpty()) continue;
        map.replace(number, toTag(t.isEmpty() ? n : n + QLatin1Char('/') + t));
    }
    return map;
}

// Vorbis comments keep the two fields as they are.
TagLib::PropertyMap splitNumbers(const QMap<QString, QStringList>& fields) {
    TagLib::PropertyMap map;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        TagLib::StringList values;
        for (const QString& value : it.value()) values.append(toTag(value));
        map.insert(toTag(it.key()), values);
    }
    return map;
}

// TagLib leaves out of a property map what the format cannot hold; anything it refuses
// is said so.
// TagLib 1.13 fills its table of ID3v2 involved-people roles on first use and without a lock,
// and finish tasks read and write tags on several threads at once: the first caller fills it
// while the others wait (a function's static is made once, under a lock).
void fillTagLibTables() {
    // ReadTags, UpdateFields and WriteTags each call this before they open a file with TagLib. A
    // new entry point that uses TagLib tags needs the same call.
    static const bool filled = [] {
        return !TagLib::ID3v2::TextIdentificationFrame::involvedPeopleMap().isEmpty();
    }();
    (void)filled;
}

// `left` is what setProperties hands back, the entries the tag could not take. An empty result
// means that nothing was refused.
QString refused(const TagLib::PropertyMap& left) {
    QStringList names;
    for (const auto& [key, values] : left) names << fromTag(key);
    return names.isEmpty() ? QString() : QStringLiteral("unsupported fields ") + names.join(", ");
}

}  // namespace

// Brings the ways of storing a total to one form. TRACKTOTAL comes first, then TOTALTRACKS, then
// the part after the slash in TRACKNUMBER; the same goes for discs. "3/12" becomes number 3 and
// total 12, "/12" drops the number and sets the total, and "3/" leaves 3 with no total from the
// slash.
void SplitNumberFields(QMap<QString, QStringList>& fields) {
    for (const auto& [number, total, other] :
         {std::tuple{"TRACKNUMBER", "TRACKTOTAL", "TOTALTRACKS"},
          std::tuple{"DISCNUMBER", "DISCTOTAL", "TOTALDISCS"}}) {
        if (!fields.contains(total) && fields.contains(other))
            fields.insert(total, fields.value(other));
        // Removed even when its value was not used, so that the two names for a total never both
        // reach an output.
        fields.remove(other);
        const QString value = fields.value(number).value(0);
        const qsizetype slash = value.indexOf(QLatin1Char('/'));
        // A number without a slash is left untouched, with all its values. One with a slash is cut
        // down to its first value below.
        if (slash < 0) continue;
        const QString n = value.left(slash).trimmed();
        const QString t = value.mid(slash + 1).trimmed();
        if (n.isEmpty())
            fields.remove(number);
        else
            fields.insert(number, {n});
        if (!t.isEmpty() && !fields.contains(total)) fields.insert(total, {t});
    }
}

bool CanWriteTags(CodecKind kind) { return kind != CodecKind::Tak; }

// No value means that TagLib did not accept the file. A file whose tags were merely too large
// still gives a TagSet, with `skipped` saying what was left out, so callers can tell the two
// apart.
std::optional<TagSet> ReadTags(const QString& path, CodecKind kind) {
    fillTagLibTables();
    // TAK has its own reader and returns before the bounds check, so the TAK case in the switch
    // below is there just to name every kind.
    if (kind == CodecKind::Tak) return ReadApeTag(path);
    const TagBounds bounds = CheckTagBounds(path, kind);
    TagSet tags;
    tags.skipped = bounds.skipped;
    // Nothing can be cut out of this file for TagLib, so it is not opened at all. The result has
    // no fields or cover, just the list of skipped blocks.
    if (bounds.unreadable) return tags;
    const TagSource source(path, bounds);
    switch (kind) {
        case CodecKind::Mp3: {
            const auto file = source.open<TagLib::MPEG::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->ID3v2Tag());
            // An MP3 may carry an APEv2 tag beside its ID3v2 tag; its cover is used when the ID3v2
            // tag has no picture.
            if (!tags.cover) tags.cover = coverOf(file->APETag());
            break;
        }
        case CodecKind::Tta: {
            const auto file = source.open<TagLib::TrueAudio::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->ID3v2Tag());
            break;
        }
        case CodecKind::Wav: {
            const auto file = source.open<TagLib::RIFF::WAV::File>();
            if (!file->isValid()) return std::nullopt;
            // ID3v2 goes first so that its values win over those of the INFO chunk: INFO entries
            // hold a single value each, ID3v2 fields may hold several.
            addProperties(tags.fields, file->ID3v2Tag()->properties());
            addInfo(tags.fields, file->InfoTag());
            tags.cover = coverOf(file->ID3v2Tag());
            break;
        }
        case CodecKind::Flac: {
            const auto file = source.open<TagLib::FLAC::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->pictureList());
            // Pictures in FLAC's own blocks come first. The comment block can hold pictures too,
            // and they count when the blocks give none.
            if (!tags.cover && file->xiphComment())
                tags.cover = coverOf(file->xiphComment()->pictureList());
            break;
        }
        case CodecKind::Ogg: {
            const auto file = source.open<TagLib::Ogg::Vorbis::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->tag()->pictureList());
            break;
        }
        case CodecKind::Opus: {
            const auto file = source.open<TagLib::Ogg::Opus::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->tag()->pictureList());
            break;
        }
        case CodecKind::Mpc: {
            const auto file = source.open<TagLib::MPC::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->APETag());
            break;
        }
        case CodecKind::Wavpack: {
            const auto file = source.open<TagLib::WavPack::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->APETag());
            break;
        }
        case CodecKind::Ape: {
            const auto file = source.open<TagLib::APE::File>();
            if (!file->isValid()) return std::nullopt;
            addProperties(tags.fields, file->properties());
            tags.cover = coverOf(file->APETag());
            break;
        }
        case CodecKind::Tak:
            break;  // read above
    }
    SplitNumberFields(tags.fields);
    return tags;
}

namespace {

// The tag's own fields less the dropped ones, with the new ones; what the tag refuses.
template <typename Tag>
QString updateTag(Tag* tag, const QMap<QString, QStringList>& fields,
                  const std::function<bool(const QString&)>& drop) {
    TagLib::PropertyMap map = tag->properties();
    TagLib::PropertyMap kept;
    for (const auto& [key, values] : map) {
        if (!drop(fromTag(key))) kept.insert(key, values);
    }
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        TagLib::StringList values;
        for (const QString& value : it.value()) values.append(toTag(value));
        kept.replace(toTag(it.key()), values);
    }
    return refused(tag->setProperties(kept));
}

// TagLib writes ID3v2 as 2.3 or 2.4, so a 2.4 tag stays 2.4 and anything else, a 2.2 tag or a null
// pointer included, is saved as 2.3.
TagLib::ID3v2::Version versionOf(TagLib::ID3v2::Tag* tag) {
    return tag && tag->header()->majorVersion() == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3;
}

// Opens the file as a `File`, changes the fields of the tag `tagOf` gives and saves it. An
// MP3's and a WAV's ID3v2 tag keeps the version it had (a new one is 2.3), and nothing else of
// the file is stripped.
template <typename File, typename TagOf>
QString updateFile(const QString& path, TagOf tagOf, const QMap<QString, QStringList>& fields,
                   const std::function<bool(const QString&)>& drop) {
    constexpr bool isMpeg = std::is_same_v<File, TagLib::MPEG::File>;
    constexpr bool isWav = std::is_same_v<File, TagLib::RIFF::WAV::File>;
    const NativePath name(path);
    File file(name.get(), false);
    if (!file.isValid() || file.readOnly())
        return QStringLiteral("the file cannot be opened for writing");
    [[maybe_unused]] TagLib::ID3v2::Version version = TagLib::ID3v2::v3;
    if constexpr (isMpeg || isWav) {
        // Has to run before tagOf, which may create a tag: a new one would report TagLib's default
        // version as if the file had had it. hasID3v2Tag() asks what is in the file itself.
        if (file.hasID3v2Tag()) version = versionOf(file.ID3v2Tag());
    }
    const QString left = updateTag(tagOf(file), fields, drop);
    bool saved = false;
    if constexpr (isMpeg)
        saved = file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version,
                          TagLib::File::DoNotDuplicate);
    else if constexpr (isWav)
        saved = file.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, version);
    else
        saved = file.save();
    // A failed save outranks refused fields. In turn, a text about unsupported fields means that
    // the file was saved with the rest of the changes.
    if (!saved) return QStringLiteral("the file could not be saved");
    return left;
}

}  // namespace

QString UpdateFields(const QString& path, CodecKind kind, const QMap<QString, QStringList>& fields,
                     const std::function<bool(const QString& name)>& drop) {
    fillTagLibTables();
    // Updating opens the file by name, so TagLib would load its tag blocks whole. The view through
    // a SpanStream cannot stand in for it, as it takes no writes and lacks the very blocks that
    // have to be kept.
    if (!CheckTagBounds(path, kind).withinLimits())
        return QStringLiteral("its tags are over the size limits, so they are left as they are");
    // These pick the tag to change. The `true` makes TagLib create the tag when the file has none,
    // so updateTag gets one to work on. WAV has a lambda of its own because its ID3v2Tag() takes
    // no such argument.
    const auto id3v2 = [](auto& file) { return file.ID3v2Tag(true); };
    const auto ape = [](auto& file) { return file.APETag(true); };
    const auto own = [](auto& file) { return file.tag(); };
    switch (kind) {
        case CodecKind::Mp3:
            return updateFile<TagLib::MPEG::File>(path, id3v2, fields, drop);
        case CodecKind::Tta:
            return updateFile<TagLib::TrueAudio::File>(path, id3v2, fields, drop);
        case CodecKind::Wav:
            return updateFile<TagLib::RIFF::WAV::File>(
                path, [](auto& file) { return file.ID3v2Tag(); }, fields, drop);
        case CodecKind::Flac:
            return updateFile<TagLib::FLAC::File>(
                path, [](auto& file) { return file.xiphComment(true); }, fields, drop);
        case CodecKind::Ogg:
            return updateFile<TagLib::Ogg::Vorbis::File>(path, own, fields, drop);
        case CodecKind::Opus:
            return updateFile<TagLib::Ogg::Opus::File>(path, own, fields, drop);
        case CodecKind::Mpc:
            return updateFile<TagLib::MPC::File>(path, ape, fields, drop);
        case CodecKind::Wavpack:
            return updateFile<TagLib::WavPack::File>(path, ape, fields, drop);
        case CodecKind::Ape:
            return updateFile<TagLib::APE::File>(path, ape, fields, drop);
        case CodecKind::Tak:
            break;
    }
    return QStringLiteral("TAK files are not tagged");
}

QString WriteTags(const QString& path, CodecKind kind, const TagSet& tags, int id3v2Version) {
    fillTagLibTables();
    const NativePath name(path);
    // Any value but 4 means 2.3. The choice reaches the MP3 and WAV saves; the TTA save takes no
    // version.
    const auto version = id3v2Version == 4 ? TagLib::ID3v2::v4 : TagLib::ID3v2::v3;
    const QString notOpened = QStringLiteral("the output cannot be opened for writing");
    const QString notSaved = QStringLiteral("the output could not be saved");
    QString left;
    bool saved = false;
    switch (kind) {
        case CodecKind::Mp3: {
            TagLib::MPEG::File file(name.get(), false);
            if (!file.isValid() || file.readOnly()) return notOpened;
            // ID3v2Tag(true) creates a missing tag, and the plain ID3v2Tag() call for the cover
            // relies on that having happened first.
            left = refused(file.ID3v2Tag(true)->setProperties(joinedNumbers(tags.fields)));
            if (tags.cover) setCover(file.ID3v2Tag(), *tags.cover);
            saved = file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, version,
                              TagLib::File::DoNotDuplicate);
            break;
        }
        case CodecKind::Tta: {
            TagLib::TrueAudio::File file(name.get(), false);
            if (!file.isValid() || file.readOnly()) return notOpened;
            left = refused(file.ID3v2Tag(true)->setProperties(joinedNumbers(tags.fields)));
            if (tags.cover) setCover(file.ID3v2Tag(), *tags.cover);
            saved = file.save();
            break;
        }
        case CodecKind::Wav: {
            TagLib::RIFF::WAV::File file(name.get(), false);
            if (!file.isValid() || file.readOnly()) return notOpened;
            left = refused(file.ID3v2Tag()->setProperties(joinedNumbers(tags.fields)));
            if (tags.cover) setCover(file.ID3v2Tag(), *tags.cover);
            TagLib::RIFF::Info::Tag* info = file.InfoTag();
            // INFO gets the joined form too, so IPRT holds "3/12" as the ID3v2 tag does. An INFO
            // entry has room for one text, hence the first value of each field.
            const TagLib::PropertyMap joined = joinedNumbers(tags.fields);
            for (const InfoField& f : kInfoFields) {
                if (QByteArray(f.id) == "ITRK") continue;  // IPRT carries the track
                const auto it = joined.find(f.field);
                if (it != joined.end() && !it->second.isEmpty())
                    info->setFieldText(f.id, it->second.front());
            }
            saved = file.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripOthers, version);
            break;
        }
        case CodecKind::Flac: {
            TagLib::FLAC::File file(name.get(), false);
            if (!file.isValid() || file.readOnly()) return notOpened;
            left = refused(file.xiphComment(true)->setProperties(splitNumbers(tags.fields)));
            // Done whether or not there is a new cover: without one the output ends up with no
            // pictures, with one it has exactly that picture. Adding before removing would lose
            // the new cover.
            file.removePictures();
            if (tags.cover) file.addPicture(flacPicture(*tags.cover));
            saved = file.save();
            break;
        }
        case CodecKind::Ogg: {
            TagLib::Ogg::Vorbis::File file(name.get(), false);
            if (!file.isValid() || file.readOnly()) return notOpened;
            left = refused(file.tag()->setProperties(splitNumbers(tags.fields)));
            file.tag()->removeAllPictures();
            if (tags.cover) file.tag()->addPicture(flacPicture(*tags.cover));
            saved = file.save();
            break;
        }
        // Opus comments are Vorbis comments; the picture goes in as METADATA_BLOCK_PICTURE.
        case CodecKind::Opus: {
            TagLib::Ogg::Opus::File file(name.get(), false);
            if (!file.isValid() || file.readOnly()) return notOpened;
            left = refused(file.tag()->setProperties(splitNumbers(tags.fields)));
            file.tag()->removeAllPictures();
            if (tags.cover) file.tag()->addPicture(flacPicture(*tags.cover));
            saved = file.save();
            break;
        }
        case CodecKind::Mpc:
        case CodecKind::Wavpack:
        case CodecKind::Ape: {
            // The three classes each declare APETag themselves, and the common TagLib::File does
            // not have it, so the typed pointer is needed to fetch the tag. `file` takes ownership
            // right after each `new`, so the early return frees it too. The tag belongs to the
            // file and must not be deleted.
            std::unique_ptr<TagLib::File> file;
            TagLib::APE::Tag* tag = nullptr;
            if (kind == CodecKind::Mpc) {
                auto* mpc = new TagLib::MPC::File(name.get(), false);
                file.reset(mpc);
                if (mpc->isValid()) tag = mpc->APETag(true);
            } else if (kind == CodecKind::Wavpack) {
                auto* wv = new TagLib::WavPack::File(name.get(), false);
                file.reset(wv);
                if (wv->isValid()) tag = wv->APETag(true);
            } else {
                auto* ape = new TagLib::APE::File(name.get(), false);
                file.reset(ape);
                if (ape->isValid()) tag = ape->APETag(true);
            }
            // `tag` is still null when the file was not valid, so this one test covers all three
            // formats.
            if (!tag || file->readOnly()) return notOpened;
            left = refused(tag->setProperties(joinedNumbers(tags.fields)));
            if (tags.cover) setCover(tag, *tags.cover);
            saved = file->save();
            break;
        }
        case CodecKind::Tak:
            return QStringLiteral("TAK files are not tagged");
    }
    if (!saved) return notSaved;
    return left;
}

}  // namespace kw
