/*
 * Checks what happens to tags that exceed the size or field limits: ReadTags skips the block,
 * names it in `skipped` and still reads the others, and UpdateFields leaves the file untouched.
 * The builders work from the inside out, from single fields through blocks to whole files, with
 * sizes and checksums worked out so that only the limit under test is broken. One table of cases
 * covers the formats; FLAC pictures and rewriting have tests of their own.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <functional>

#include "TempFolder.h"
#include "tags/TagBounds.h"
#include "tags/TagCopy.h"

namespace kw::test {
namespace {

// One MiB beyond the limit.
constexpr qint64 kOverSize = kMaxTagBytes + 1024 * 1024;

QByteArray be32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}
// Drops the highest byte, so the value must stay below 16 MiB: 34 becomes 00 00 22.
QByteArray be24(quint32 value) { return be32(value).mid(1); }

// ---- ID3v2.3, ID3v1, APEv2, MPEG ---------------------------------------------------------

QByteArray id3Frame(const char* id, const QByteArray& data) {
    // The size is a plain 32-bit number in version 2.3 and leaves out the frame's own 10-byte
    // header. Two zero flag bytes follow it.
    return QByteArray(id, 4) + be32(data.size()) + QByteArray(2, '\0') + data;
}
// The leading zero byte is the text encoding, Latin-1.
QByteArray textFrame(const char* id, const QByteArray& text) { return id3Frame(id, '\0' + text); }
QByteArray id3v2(const QByteArray& frames) {
    QByteArray header("ID3\3\0\0", 6);
    // The tag size uses only 7 bits of each byte: 300 becomes 0 0 2 44, as 2 * 128 + 44 = 300.
    for (int shift : {21, 14, 7, 0}) header += static_cast<char>((frames.size() >> shift) & 0x7f);
    return header + frames;
}
// `count` user text frames, each of its own description.
QByteArray manyFrames(int count) {
    QByteArray frames;
    for (int i = 0; i < count; ++i)
        frames += textFrame("TXXX", "F" + QByteArray::number(i) + '\0' + "v");
    return frames;
}
QByteArray id3v1(const QByteArray& title) {
    // The parts add up to the fixed 128 bytes of the tag: 3 + 30 + 94 and the genre. leftJustified
    // does not cut, so a title must be 30 bytes at most.
    QByteArray tag = "TAG" + title.leftJustified(30, '\0') + QByteArray(94, '\0');
    tag += '\xff';  // no genre
    return tag;
}
// MPEG-1 layer III frames of 128 kbps at 44100 Hz, 417 bytes each.
QByteArray mpegFrames() {
    // 144 * 128000 / 44100 is 417.9, cut to 417: the 4 header bytes and 413 zeros.
    QByteArray frame = QByteArray("\xFF\xFB\x90\x00", 4) + QByteArray(413, '\0');
    return frame.repeated(8);
}
QByteArray apeTag(int items, const QByteArray& title = {}) {
    QByteArray body;
    if (!title.isEmpty()) body += le32(title.size()) + le32(0) + "Title" + '\0' + title;
    for (int i = 0; i < items; ++i) {
        const QByteArray key = "Field" + QByteArray::number(i);
        body += le32(1) + le32(0) + key + '\0' + "v";
    }
    // The title is an item too, so a caller who wants exactly the limit asks for one item less.
    const int count = items + (title.isEmpty() ? 0 : 1);
    return body + "APETAGEX" + le32(2000) + le32(body.size() + 32) + le32(count) + le32(0) +
           QByteArray(8, '\0');
}

// ---- FLAC --------------------------------------------------------------------------------

QByteArray flacBlock(int type, const QByteArray& data, bool last = false) {
    // The top bit of the first byte marks the last metadata block: a closing comment block of type
    // 4 starts with 0x84. The caller must set it on the final block and no other.
    return static_cast<char>(type | (last ? 0x80 : 0)) + be24(data.size()) + data;
}
QByteArray vorbisComment(const QList<QByteArray>& fields) {
    // These lengths are little-endian, unlike the rest of FLAC. The 6 is the length of "vendor".
    QByteArray data = le32(6) + "vendor" + le32(fields.size());
    for (const QByteArray& field : fields) data += le32(field.size()) + field;
    return data;
}
QList<QByteArray> manyFields(int count) {
    QList<QByteArray> fields;
    for (int i = 0; i < count; ++i) fields << "FIELD" + QByteArray::number(i) + "=v";
    return fields;
}
QByteArray flacPicture(quint32 type, const QByteArray& image) {
    // The 10 is the length of "image/jpeg", and the zero after it an empty description. Then come
    // width, height, colour depth, palette size and the image with its length.
    return be32(type) + be32(10) + "image/jpeg" + be32(0) + be32(1) + be32(1) + be32(24) + be32(0) +
           be32(image.size()) + image;
}
QByteArray jpeg(int size, char fill) {
    // `size` includes the 4 opening bytes, so it must be at least 4.
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(size - 4, fill);
}
// STREAMINFO (its contents unread here), the blocks, then a few bytes standing for frames.
QByteArray flac(const QList<QByteArray>& blocks) {
    // STREAMINFO is marked as last only when no block follows.
    QByteArray file = "fLaC" + flacBlock(0, QByteArray(34, '\0'), blocks.isEmpty());
    for (const QByteArray& block : blocks) file += block;
    return file + QByteArray("\xFF\xF8", 2) + QByteArray(200, '\0');
}

// ---- Ogg ---------------------------------------------------------------------------------

quint32 oggCrc(const QByteArray& page) {
    // Ogg's checksum starts from 0, takes the highest bit first and is not inverted at the end, so
    // zlib's crc32 would give another value.
    quint32 crc = 0;
    for (const char c : page) {
        crc ^= quint32(uchar(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}
// Each packet starts a page of its own and runs on over as many as it needs.
QByteArray oggPages(const QList<QByteArray>& packets) {
    QByteArray file;
    quint32 sequence = 0;
    for (int p = 0; p < packets.size(); ++p) {
        const QByteArray& packet = packets[p];
        // A packet's length is written as a run of 255s and one smaller value that ends it: 600
        // gives 255 255 90, and 510 gives 255 255 0. The closing 0 is needed, or the packet would
        // seem to run on.
        QByteArray lacing(packet.size() / 255, '\xff');
        lacing += static_cast<char>(packet.size() % 255);
        qsizetype at = 0;
        // A page holds at most 255 of these values, which is 65025 bytes of packet.
        for (qsizetype first = 0; first < lacing.size(); first += 255) {
            const QByteArray part = lacing.mid(first, 255);
            qsizetype bytes = 0;
            for (const char v : part) bytes += uchar(v);
            // 1 marks a page that continues a packet, 2 the start of the stream and 4 its end. The
            // last two are set for each page of the first and last packet, so those packets must
            // fit on one page, as the 30 and 100 bytes used here do.
            const char type = static_cast<char>((first > 0 ? 1 : 0) | (p == 0 ? 2 : 0) |
                                                (p == packets.size() - 1 ? 4 : 0));
            QByteArray page = QByteArray("OggS\0", 5) + type + QByteArray(8, '\0') + le32(7) +
                              le32(sequence++) + le32(0) + static_cast<char>(part.size()) + part +
                              packet.mid(at, bytes);
            // The checksum covers the page with its own field at zero, so it is worked out last
            // and then written over the zeros at byte 22.
            qToLittleEndian(oggCrc(page), page.data() + 22);
            file += page;
            at += bytes;
        }
    }
    return file;
}
QByteArray vorbisFile(const QList<QByteArray>& fields) {
    const QByteArray ident = "\1vorbis" + le32(0) + '\2' + le32(44100) + le32(0) + le32(128000) +
                             le32(0) + '\xb8' + '\1';
    // In Ogg the comment ends with a framing byte, which a FLAC comment block does not have.
    const QByteArray comment = "\3vorbis" + vorbisComment(fields) + '\1';
    // The setup packet has a proper start only; the rest is filler, as is the audio packet after
    // it.
    const QByteArray setup = "\5vorbis" + QByteArray(20, '\0');
    return oggPages({ident, comment, setup, QByteArray(100, '\0')});
}

// ---- WAV ---------------------------------------------------------------------------------

QByteArray chunk(const char* id, const QByteArray& data) {
    // A chunk of odd length gets a padding byte that its size leaves out: "Info" with its final
    // zero is written as size 5 and takes 6 bytes.
    return QByteArray(id, 4) + le32(data.size()) + data +
           (data.size() % 2 ? QByteArray(1, 0) : QByteArray());
}
QByteArray infoList(const QList<QPair<QByteArray, QByteArray>>& fields) {
    QByteArray data = "INFO";
    for (const auto& [id, text] : fields) data += chunk(id.constData(), text + '\0');
    return chunk("LIST", data);
}
QByteArray wav(const QList<QByteArray>& chunks) {
    // 44100 frames of 4 bytes make the 176400 bytes per second. The tag chunks come after the
    // audio.
    QByteArray body =
        "WAVE" +
        chunk("fmt ", le16(1) + le16(2) + le32(44100) + le32(176400) + le16(4) + le16(16)) +
        chunk("data", QByteArray(4000, '\0'));
    for (const QByteArray& c : chunks) body += c;
    // The RIFF size counts from "WAVE" on, without the 8 bytes before it.
    return "RIFF" + le32(body.size()) + body;
}

struct Case {
    const char* name;
    CodecKind kind;
    // A function, so each large file is built only when its turn comes and the table does not hold
    // them all at once.
    std::function<QByteArray()> bytes;
    QList<SkippedTag> skipped;  // bytes 0: any size
    QString title;              // what is still read
};

// Each source has a block over a limit and another tag within them: the one is named, the
// other still read; the same blocks just within the limits are read whole.
TEST(TagBounds, ABlockOverALimitIsSkippedAndTheOtherTagsAreRead) {
    const QList<QPair<QByteArray, QByteArray>> manyInfo = [] {
        QList<QPair<QByteArray, QByteArray>> fields;
        // `<=` makes one field more than allowed. They share one id, so it is fields that are
        // counted, not different names.
        for (int i = 0; i <= kMaxTagFields; ++i)
            fields.append(qMakePair(QByteArray("ICMT"), QByteArray("c")));
        return fields;
    }();
    const Case cases[] = {
        {"mp3 ID3v2 over the size",
         CodecKind::Mp3,
         [] {
             // The two tags carry different titles, so the title that comes back shows which one
             // was read.
             return id3v2(textFrame("TIT2", "Big") + id3Frame("PRIV", QByteArray(kOverSize, 'p'))) +
                    mpegFrames() + id3v1("Small");
         },
         {{TagBlock::Id3v2, 0, 0}},
         "Small"},
        {"mp3 ID3v2 of too many frames",
         CodecKind::Mp3,
         [] {
             // The title frame counts as well: with it there is one frame too many here, and
             // exactly the allowed number in the next case.
             return id3v2(textFrame("TIT2", "Many") + manyFrames(kMaxTagFields)) + mpegFrames() +
                    id3v1("Small");
         },
         {{TagBlock::Id3v2, 0, kMaxTagFields + 1}},
         "Small"},
        {"mp3 ID3v2 of as many frames as allowed",
         CodecKind::Mp3,
         [] {
             return id3v2(textFrame("TIT2", "Many") + manyFrames(kMaxTagFields - 1)) + mpegFrames();
         },
         {},
         "Many"},
        {"mp3 ID3v2 of a frame that may inflate past the size",
         CodecKind::Mp3,
         [] {
             // ID3v2.3 compression: the inflated size, then zlib's stream, as qCompress makes it.
             QByteArray frame = id3Frame("PRIV", qCompress(QByteArray(kOverSize, '\0'), 9));
             // Byte 9 is the second flag byte of the frame header, where version 2.3 marks
             // compression. The zeros shrink to a small part of their size, so it is the stored
             // inflated size that gives the frame away.
             frame[9] = '\x80';
             return id3v2(textFrame("TIT2", "Big") + frame) + mpegFrames() + id3v1("Small");
         },
         {{TagBlock::Id3v2, 0, 0}},
         "Small"},
        {"mp3 APEv2 of too many items",
         CodecKind::Mp3,
         [] {
             return id3v2(textFrame("TIT2", "Front")) + mpegFrames() + apeTag(kMaxTagFields + 1);
         },
         {{TagBlock::Ape, 0, kMaxTagFields + 1}},
         "Front"},
        {"wavpack APEv2 of as many items as allowed",
         CodecKind::Wavpack,
         [] { return "wvpk" + QByteArray(200, '\0') + apeTag(kMaxTagFields - 1, "Items"); },
         {},
         "Items"},
        {"flac comment of too many fields",
         CodecKind::Flac,
         [] {
             // The cover closes the metadata. No other block holds a title, so none is expected
             // once the comment is skipped.
             return flac({flacBlock(4, vorbisComment(manyFields(kMaxTagFields + 1))),
                          flacBlock(3, QByteArray(18, '\0')),  // a seek table stays
                          flacBlock(6, flacPicture(3, jpeg(100, 'c')), true)});
         },
         {{TagBlock::VorbisComment, 0, kMaxTagFields + 1}},
         ""},
        {"flac comment of as many fields as allowed",
         CodecKind::Flac,
         [] {
             QList<QByteArray> fields = manyFields(kMaxTagFields - 1);
             fields << "TITLE=Fields";
             return flac({flacBlock(4, vorbisComment(fields), true)});
         },
         {},
         "Fields"},
        {"flac ID3v2 over the size before the stream",
         CodecKind::Flac,
         [] {
             // The ID3v2 tag stands in front of "fLaC", so the stream has to be found behind it
             // even though the tag is not read.
             return id3v2(id3Frame("PRIV", QByteArray(kOverSize, 'p'))) +
                    flac({flacBlock(4, vorbisComment({"TITLE=Comment"}), true)});
         },
         {{TagBlock::Id3v2, 0, 0}},
         "Comment"},
        {"ogg comment of too many fields",
         CodecKind::Ogg,
         [] { return vorbisFile(manyFields(kMaxTagFields + 1)); },
         {{TagBlock::VorbisComment, 0, kMaxTagFields + 1}},
         ""},
        {"ogg comment over the size",
         CodecKind::Ogg,
         [] {
             // The title is in the same block as the long comment and is lost with it.
             return vorbisFile({"TITLE=Big", "COMMENT=" + QByteArray(kOverSize, 'c')});
         },
         {{TagBlock::VorbisComment, 0, 0}},
         ""},
        {"ogg comment within the limits",
         CodecKind::Ogg,
         [] {
             // More than one page holds, so the comment has to be put together from two pages.
             return vorbisFile({"TITLE=Ogg", "COMMENT=" + QByteArray(100000, 'c')});
         },
         {},
         "Ogg"},
        {"wav LIST of too many fields",
         CodecKind::Wav,
         [&manyInfo] {
             // Here the LIST chunk is too much and the id3 chunk is read; the next case turns that
             // round.
             return wav({infoList(manyInfo), chunk("id3 ", id3v2(textFrame("TIT2", "Id3")))});
         },
         {{TagBlock::InfoChunk, 0, kMaxTagFields + 1}},
         "Id3"},
        {"wav id3 chunk over the size",
         CodecKind::Wav,
         [] {
             return wav({chunk("id3 ", id3v2(id3Frame("PRIV", QByteArray(kOverSize, 'p')))),
                         infoList({{"INAM", "Info"}})});
         },
         {{TagBlock::Id3Chunk, 0, 0}},
         "Info"},
        {"tak APEv2 of too many items",
         CodecKind::Tak,
         [] { return "tBaK" + QByteArray(200, '\0') + apeTag(kMaxTagFields + 1); },
         {{TagBlock::Ape, 0, kMaxTagFields + 1}},
         ""},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.writeFile("source" + InfoOf(c.kind).extension, c.bytes());
        const std::optional<TagSet> tags = ReadTags(path, c.kind);
        ASSERT_TRUE(tags);
        // A missing title gives an empty string, which is what the cases with "" expect.
        EXPECT_EQ(tags->fields.value("TITLE").value(0), c.title);
        // Must stop the test on a mismatch, as the loop indexes both lists by the same number.
        ASSERT_EQ(tags->skipped.size(), c.skipped.size());
        for (qsizetype i = 0; i < c.skipped.size(); ++i) {
            EXPECT_EQ(tags->skipped[i].block, c.skipped[i].block);
            EXPECT_EQ(tags->skipped[i].fields, c.skipped[i].fields);
            // No field count means the block was over the size. Its exact size is not compared,
            // only that it is beyond the limit.
            if (c.skipped[i].fields == 0) {
                EXPECT_GT(tags->skipped[i].bytes, kMaxTagBytes);
            }
        }
    }
}

// FLAC pictures are blocks of their own: beyond the limit in all, the cover alone is read,
// and nothing the tags use is lost.
TEST(TagBounds, FlacPicturesBeyondTheLimitLeaveTheCoverAlone) {
    const QByteArray front = jpeg(2000, 'f');
    // 9 MiB still fits the 24-bit block length; the two scans make 18 MiB together.
    const QByteArray scan = jpeg(9 * 1024 * 1024, 's');
    TempFolder folder;
    for (const bool frontFirst : {true, false}) {
        SCOPED_TRACE(frontFirst);
        QList<QByteArray> blocks = {flacBlock(6, flacPicture(0, scan)),
                                    flacBlock(4, vorbisComment({"TITLE=Scans"})),
                                    flacBlock(6, flacPicture(4, scan), true)};
        // The cover goes before everything or between the comment and the second scan. Either way
        // the block marked as last stays at the end.
        blocks.insert(frontFirst ? 0 : 2, flacBlock(6, flacPicture(3, front)));
        const QString path = folder.writeFile("pictures.flac", flac(blocks));
        // Shows that the file really is over the limits; otherwise an ordinary read would pass the
        // checks below.
        EXPECT_FALSE(CheckTagBounds(path, CodecKind::Flac).withinLimits());
        const std::optional<TagSet> tags = ReadTags(path, CodecKind::Flac);
        ASSERT_TRUE(tags && tags->cover);
        EXPECT_EQ(tags->cover->data, front);
        EXPECT_EQ(tags->fields.value("TITLE"), QStringList{"Scans"});
        // The scans left out are not reported as a skipped tag.
        EXPECT_TRUE(tags->skipped.isEmpty());
    }
}

// Rewriting fields would have TagLib hold the whole tag: such a file is left as it is.
TEST(TagBounds, AFileOverTheLimitsIsNotRewritten) {
    TempFolder folder;
    // One field over the limit is enough to have the update refused.
    const QByteArray bytes =
        flac({flacBlock(4, vorbisComment(manyFields(kMaxTagFields + 1)), true)});
    const QString path = folder.writeFile("fields.flac", bytes);
    const QString why =
        UpdateFields(path, CodecKind::Flac, {{"REPLAYGAIN_TRACK_GAIN", {"-1.00 dB"}}},
                     [](const QString&) { return false; });
    EXPECT_TRUE(why.contains("over the size limits")) << why.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing all bytes also catches a rewrite that keeps the same fields but lays them out
    // differently.
    EXPECT_EQ(file.readAll(), bytes);
}

}  // namespace
}  // namespace kw::test
