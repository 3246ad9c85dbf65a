/*
 * Checks the fixed-size binary image of a settings record in both directions and the text fields
 * inside it. Random images go through the reader and the writer, which must undo each other, and
 * marked fields pin the byte offsets. The text tests turn strings into 1024-byte fields and back,
 * covering padding, trimming and cutting. No test shares state with another.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "codecsettings/SettingsRecord.h"

namespace kw {
namespace {

TEST(SettingsRecord, ReaderAndWriterAreEachOthersInverse) {
    // The fixed seed gives the same 20 images on every run, so a failure can be repeated.
    QRandomGenerator random(20240518);
    for (int round = 0; round < 20; ++round) {
        QByteArray image(SettingsRecord::kSize, '\0');
        for (char& byte : image) byte = static_cast<char>(random.bounded(256));
        const std::optional<SettingsRecord> record = ReadSettingsRecord(image);
        ASSERT_TRUE(record);
        // Comparing whole images also proves that the reserved bytes survive a read and a write.
        EXPECT_EQ(WriteSettingsRecord(*record), image);
        EXPECT_EQ(ReadSettingsRecord(WriteSettingsRecord(*record)), record);
    }
    EXPECT_EQ(WriteSettingsRecord(SettingsRecord{}), QByteArray(SettingsRecord::kSize, '\0'));
}

TEST(SettingsRecord, OnlyTheFirstRecordOfALongerInputIsRead) {
    QByteArray image(SettingsRecord::kSize + 5, '\x07');
    // One byte short of a record yields an empty optional, not a partly filled record.
    EXPECT_FALSE(ReadSettingsRecord(image.left(SettingsRecord::kSize - 1)));
    const std::optional<SettingsRecord> record = ReadSettingsRecord(image);
    ASSERT_TRUE(record);
    EXPECT_EQ(WriteSettingsRecord(*record), image.left(SettingsRecord::kSize));
}

TEST(SettingsRecord, EveryFieldSitsAtItsOffset) {
    SettingsRecord r;
    // The 18 one-byte fields get 1 to 18 in file order, so two swapped fields would show up as
    // wrong values.
    quint8 next = 1;
    for (quint8* field :
         {&r.SelectedTab, &r.UiLanguageCode, &r.Mp3Mode, &r.Mp3Preset, &r.Mp3AbrCode,
          &r.Mp3CbrIndex, &r.OggMode, &r.OggQualityCode, &r.OggAbrCode, &r.MpcMode, &r.MpcPreset,
          &r.MpcQuality, &r.Mp3AbrLow, &r.Mp3VbrQuality, &r.ApeLevel, &r.WavpackLevel, &r.FlacLevel,
          &r.TakLevel}) {
        *field = next++;
    }
    // Marking the first and last byte of a block pins both its edges: 32 bytes from 18 end at 49.
    r.Reserved18[0] = 0xA1;
    r.Reserved18[31] = 0xA2;
    r.WindowLeft = -2;
    r.WindowTop = 0x1234;
    r.WindowWidth = 899;
    r.WindowHeight = -32768;
    r.Reserved58[11] = 0xA3;
    r.LastFolder[0] = 'L';
    r.Reserved1094[1][1023] = 'R';
    r.Mp3CommandLine[0] = 'M';
    r.OggCommandLine[0] = 'O';
    r.MpcCommandLine[0] = 'P';
    r.Reserved6214[3][1023] = 'Z';
    const QByteArray image = WriteSettingsRecord(r);
    auto byte = [&image](int offset) { return static_cast<quint8>(image.at(offset)); };
    for (int offset = 0; offset < 18; ++offset) EXPECT_EQ(byte(offset), offset + 1) << offset;
    EXPECT_EQ(byte(18), 0xA1);
    EXPECT_EQ(byte(49), 0xA2);
    // The window values are signed 16-bit, low byte first: -2 is fe ff, 899 (0x0383) is 83 03.
    EXPECT_EQ(image.mid(50, 8), QByteArray::fromHex("feff341283030080"));
    EXPECT_EQ(byte(69), 0xA3);
    EXPECT_EQ(image.at(70), 'L');
    EXPECT_EQ(image.at(3141), 'R');
    EXPECT_EQ(image.at(3142), 'M');
    EXPECT_EQ(image.at(4166), 'O');
    EXPECT_EQ(image.at(5190), 'P');
    EXPECT_EQ(image.at(10309), 'Z');
}

TEST(SettingsRecord, TextFieldsAreBlankPaddedAndReadBackTrimmed) {
    const SettingsRecord::Text field = MakeTextField("  --abr 128  ");
    EXPECT_EQ(QByteArray(field.data(), 13), "  --abr 128  ");
    EXPECT_EQ(QByteArray(field.data() + 13, 1011), QByteArray(1011, ' '));
    EXPECT_EQ(ReadTextField(field), "--abr 128");

    // A zero byte ends the text; tabs are not blanks.
    SettingsRecord::Text zeroEnded{};
    // The 16 bytes are 11 of text, the zero and "junk", which must not be read back.
    std::memcpy(zeroEnded.data(), " C:\\Music\\ \0junk", 16);
    EXPECT_EQ(ReadTextField(zeroEnded), "C:\\Music\\");
    EXPECT_EQ(TrimBlanks("\t a \t"), "\t a \t");
    EXPECT_EQ(ReadTextField(SettingsRecord::Text{}), "");
}

TEST(SettingsRecord, LongTextsAreCutToTheFieldAtACharacterBoundary) {
    // The UTF-8 form of the POSIX build; the code-page form has tests of its own.
    constexpr TextCoding utf8 = TextCoding::Utf8;
    EXPECT_EQ(ReadTextField(MakeTextField(QString(1500, 'x'))), QString(1024, 'x'));
    // 1023 bytes leave no room for the two bytes of "я": it is left out, not split.
    const QString cyrillic = QString(1023, 'a') + QString::fromUtf8("яz");
    // 1023 + 2 bytes exceed 1024, so the last byte stays blank; the "z" that would fit is not
    // pulled forward.
    const SettingsRecord::Text field = MakeTextField(cyrillic, utf8);
    EXPECT_EQ(field[1023], ' ');
    EXPECT_EQ(ReadTextField(field, utf8), QString(1023, 'a'));
    const QString paths = QString::fromUtf8("/media/Музыка/");
    EXPECT_EQ(ReadTextField(MakeTextField(paths, utf8), utf8), paths);
    // An emoji is a surrogate pair in memory and four bytes in the file; never split.
    const QString emoji = QString(1022, 'b') + QString::fromUtf8("\xF0\x9F\x8E\xB5");
    // Only two bytes remain after 1022, so the whole emoji is dropped and the blanks filling its
    // place are trimmed on reading.
    EXPECT_EQ(ReadTextField(MakeTextField(emoji, utf8), utf8), QString(1022, 'b'));
}

}  // namespace
}  // namespace kw
