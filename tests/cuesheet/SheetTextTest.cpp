/*
 * Checks how the bytes of a cue sheet become text and which coding is reported for them. The two
 * helpers turn one Russian text into Windows-1251 or UTF-16 bytes, and DecodeSheetText has to
 * bring back the same text. Without a second argument the coding is found from the bytes; a known
 * name passed there decides instead. The last test holds the list of offered codings against what
 * DecodeCodePage can read on the platform.
 */
#include <gtest/gtest.h>

#include "TestSystem.h"
#include "cuesheet/CueSheet.h"
#include "cuesheet/SheetText.h"
#include "platform/CodePage.h"

namespace kw {
namespace {

// Russian text in Windows-1251: А..я are 0xC0..0xFF, Ё and ё 0xA8 and 0xB8.
QByteArray cp1251(const QString& text) {
    // Other characters are cut to their low byte, so the text may hold only ASCII besides the
    // Russian letters. For example К, U+041A, becomes 0xC0 + 0x0A = 0xCA.
    QByteArray bytes;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x410 && u <= 0x44F)
            bytes += static_cast<char>(0xC0 + (u - 0x410));
        else if (u == 0x401)
            bytes += '\xA8';
        else if (u == 0x451)
            bytes += '\xB8';
        else
            bytes += static_cast<char>(u);
    }
    return bytes;
}

// Writes no byte order mark; a caller that needs one puts it in front. К, U+041A, gives 04 1A when
// bigEndian is set and 1A 04 otherwise.
QByteArray utf16(const QString& text, bool bigEndian) {
    QByteArray bytes;
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// The line ends are CRLF, and the decoded text is compared whole, so decoding must leave them as
// they are.
const QString kSheet = QString::fromUtf8(
    "REM GENRE Рок\r\nREM DATE 1988\r\nPERFORMER \"Кино\"\r\nTITLE \"Группа крови\"\r\n"
    "FILE \"Кино - Группа крови.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Группа крови\"\r\n"
    "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n    TITLE \"Закрой за мной дверь, я ухожу\"\r\n"
    "    INDEX 01 04:45:12\r\n  TRACK 03 AUDIO\r\n    TITLE \"Война\"\r\n    INDEX 01 "
    "09:02:40\r\n");

TEST(SheetText, TheCodingComesFromTheMarkThenUtf8ThenTheGuess) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* coding;
        CodingSource source;
    };
    // The last case is the subtle one: the low bytes of these letters lie in 0x10..0x4F and their
    // high byte is 04, so each byte is below 0x80 and the whole is valid UTF-8 too. Validity alone
    // therefore cannot decide for UTF-8.
    const Case cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + kSheet.toUtf8(), "UTF-8",
         CodingSource::ByteOrderMark},
        {"UTF-16LE with its mark", "\xFF\xFE" + utf16(kSheet, false), "UTF-16LE",
         CodingSource::ByteOrderMark},
        {"UTF-16BE with its mark", "\xFE\xFF" + utf16(kSheet, true), "UTF-16BE",
         CodingSource::ByteOrderMark},
        {"UTF-8 without a mark", kSheet.toUtf8(), "UTF-8", CodingSource::Utf8},
        {"Windows-1251", cp1251(kSheet), "WINDOWS-1251", CodingSource::Guessed},
        {"UTF-16LE without a mark", utf16(kSheet, false), "UTF-16LE", CodingSource::Guessed},
    };
    for (const Case& c : cases) {
        const SheetText text = DecodeSheetText(c.bytes);
        EXPECT_EQ(text.coding, c.coding) << c.what;
        EXPECT_EQ(text.source, c.source) << c.what;
        EXPECT_EQ(text.text, kSheet) << c.what;
        const CueSheet sheet = ParseCueSheet(text.text);
        // Stops the test on a wrong count, because tracks[1] is read next.
        ASSERT_EQ(sheet.tracks.size(), 3) << c.what;
        EXPECT_EQ(sheet.tracks[1].title, QString::fromUtf8("Закрой за мной дверь, я ухожу"))
            << c.what;
        EXPECT_EQ(sheet.rem(u"GENRE"), QString::fromUtf8("Рок")) << c.what;
    }
}

TEST(SheetText, AChosenCodingWinsOverTheGuess) {
    const QByteArray bytes = cp1251(QString::fromUtf8("TITLE \"Кино\"\n"));
    // The same bytes read by another table: К is 0xCA in Windows-1251, and 0xCA is й in KOI8-R.
    const SheetText koi8 = DecodeSheetText(bytes, "KOI8-R");
    EXPECT_EQ(koi8.coding, "KOI8-R");
    EXPECT_EQ(koi8.source, CodingSource::Chosen);
    EXPECT_EQ(koi8.text, QString::fromUtf8("TITLE \"йХМН\"\n"));
    // Chosen UTF-8 on bytes that are not: each byte it lacks is U+FFFD, nothing is lost.
    const SheetText utf8 = DecodeSheetText(bytes, "utf-8");
    // The name is given in lower case and reported in upper case.
    EXPECT_EQ(utf8.coding, "UTF-8");
    EXPECT_EQ(utf8.text.count(QChar(0xFFFD)), 4);
    // A mark of the chosen coding is not text; an unknown name leaves the choice to the bytes.
    EXPECT_EQ(DecodeSheetText("\xFF\xFE" + utf16("TITLE x", false), "UTF-16LE").text, "TITLE x");
    EXPECT_EQ(DecodeSheetText(kSheet.toUtf8(), "NO-SUCH-CODING").source, CodingSource::Utf8);
}

TEST(SheetText, EveryOfferedCodingReadsHere) {
    const QByteArray ascii = "TITLE \"Track\"";
    // Only the source and the reported name are checked here; the decoded text is compared in the
    // loop over the code pages.
    for (const QString& name : SheetCodings()) {
        const SheetText text = DecodeSheetText(ascii, name.toLatin1());
        EXPECT_EQ(text.source, CodingSource::Chosen) << name.toStdString();
        EXPECT_EQ(text.coding, name.toLatin1());
    }
    for (const CodePage& page : CodePages()) {
        const std::optional<QString> text = DecodeCodePage(ascii, page);
        // ICU reads them all; Wine lacks a few that Windows has, which are then not offered.
        if (!test::kWindows) {
            ASSERT_TRUE(text.has_value()) << page.name;
        }
        if (text) {
            EXPECT_EQ(*text, "TITLE \"Track\"") << page.name;
        }
        // Holds both ways: a page that decodes must be offered, and one that does not must be
        // missing from the list.
        EXPECT_EQ(SheetCodings().contains(QString::fromLatin1(page.name)), text.has_value())
            << page.name;
    }
    // The pointer is dereferenced in the next check, so a null one has to end the test here.
    ASSERT_NE(CodePageNamed("windows-1251"), nullptr);
    EXPECT_EQ(DecodeCodePage("\xC0\xFF\xA8", *CodePageNamed("windows-1251")),
              QString::fromUtf8("АяЁ"));
}

}  // namespace
}  // namespace kw
