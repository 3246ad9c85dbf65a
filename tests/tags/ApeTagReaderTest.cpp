/*
 * Checks ReadApeTag on small files whose tag is built byte by byte and follows filler audio. The
 * tests write these bytes to a TempFolder and read them back, once with a full set of items, once
 * with no tag and once with a false size in the footer.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include "TempFolder.h"
#include "tags/ApeTagReader.h"

namespace kw::test {
namespace {

// Inside this unnamed namespace it hides the le32 that TempFolder.h declares.
QByteArray le32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// An APEv2 tag as TAK files end with it: items, then the 32-byte footer.
QByteArray apeTag(const QList<std::tuple<QByteArray, QByteArray, bool>>& items) {
    // An item is its value's length, its flags (2 marks binary data), the key, a zero byte and the
    // value.
    QByteArray body;
    for (const auto& [key, value, binary] : items)
        body += le32(value.size()) + le32(binary ? 2 : 0) + key + '\0' + value;
    // The size field counts the items and the 32-byte footer: one "Title" item with value "x"
    // takes 15 bytes, so the field says 47.
    return body + "APETAGEX" + le32(2000) + le32(body.size() + 32) + le32(items.size()) + le32(0) +
           QByteArray(8, '\0');
}

TEST(ApeTagReader, ReadsTextItemsUnderCommonNamesAndTheFrontCover) {
    TempFolder folder;
    const QByteArray cover = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(3000, 'j');
    const QByteArray audio = "tBaK" + QByteArray(5000, 'a');
    // "3/12" must split into number and total, and the zero byte inside Artist separates two
    // values. The cover's value is a file name, a zero byte and then the image, of which only the
    // image may come back.
    const QByteArray tag =
        apeTag({{"Title", "Песня 東京", false},
                {"Track", "3/12", false},
                {"Disc", "1", false},
                {"Year", "2021", false},
                {"Album Artist", "Various", false},
                {"Artist", QByteArray("A\0B", 3), false},
                {"Cover Art (Front)", "front.jpg" + QByteArray(1, '\0') + cover, true}});
    // The second file has 128 more bytes at its end, so the footer has to be found in front of
    // them.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"a.tak", audio + tag},
                 // an ID3v1 tag after it
                 {"b.tak", audio + tag + "TAG" + QByteArray(125, ' ')}};
    for (const auto& f : files) {
        const auto tags = ReadApeTag(folder.writeFile(f.name, f.bytes));
        ASSERT_TRUE(tags) << f.name;
        EXPECT_EQ(tags->fields.value("TITLE"), QStringList{QString::fromUtf8("Песня 東京")});
        EXPECT_EQ(tags->fields.value("TRACKNUMBER"), QStringList{"3"});
        EXPECT_EQ(tags->fields.value("TRACKTOTAL"), QStringList{"12"});
        EXPECT_EQ(tags->fields.value("DISCNUMBER"), QStringList{"1"});
        EXPECT_EQ(tags->fields.value("DATE"), QStringList{"2021"});
        EXPECT_EQ(tags->fields.value("ALBUMARTIST"), QStringList{"Various"});
        EXPECT_EQ(tags->fields.value("ARTIST"), (QStringList{"A", "B"}));
        ASSERT_TRUE(tags->cover);
        EXPECT_EQ(tags->cover->data, cover);
        EXPECT_EQ(tags->cover->mimeType, "image/jpeg");
    }
}

// A file without a tag has none; a footer whose size runs past the file start is refused.
TEST(ApeTagReader, NoTagOrABrokenOne) {
    // Without a tag the result is there but empty; only the broken tag gives no result at all.
    TempFolder folder;
    const auto none = ReadApeTag(folder.writeFile("plain.tak", "tBaK" + QByteArray(500, 'a')));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    QByteArray broken = apeTag({{"Title", "x", false}});
    // The size field starts 12 bytes into the 32-byte footer, after the magic and the version,
    // which is 20 from the end.
    qToLittleEndian<quint32>(1000000, broken.data() + broken.size() - 20);
    EXPECT_FALSE(ReadApeTag(folder.writeFile("broken.tak", "tBaK" + broken)));
}

}  // namespace
}  // namespace kw::test
