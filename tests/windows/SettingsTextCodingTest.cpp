#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

#include "codecsettings/SettingsRecord.h"
#include "platform/AnsiCodePage.h"

namespace kw {
namespace {

SettingsRecord::Text FieldOf(const QByteArray& bytes) {
    SettingsRecord::Text field;
    field.fill(' ');
    std::copy(bytes.begin(), bytes.end(), field.begin());
    return field;
}

QByteArray BytesOf(const SettingsRecord::Text& field) {
    QByteArray bytes(field.data(), field.size());
    while (bytes.endsWith(' ')) bytes.chop(1);
    return bytes;
}

TEST(SettingsTextCoding, EachSystemUsesItsOwnCoding) {
    EXPECT_EQ(SystemTextCoding(), HasAnsiCodePage() ? TextCoding::AnsiCodePage : TextCoding::Utf8);
#ifdef Q_OS_WIN
    EXPECT_EQ(SystemTextCoding(), TextCoding::AnsiCodePage);
#endif
}

TEST(SettingsTextCoding, AsciiFieldsAreTheSameInBothCodings) {
    const QString text = "--preset cbr 192 C:\\Music\\";
    EXPECT_EQ(MakeTextField(text, TextCoding::Utf8), MakeTextField(text, TextCoding::AnsiCodePage));
    EXPECT_EQ(ReadTextField(MakeTextField(text, TextCoding::Utf8), TextCoding::AnsiCodePage), text);
}

// A record written by a POSIX build keeps UTF-8; read with the code page, such a field is
// recognised and moves over unchanged, also with characters the code page lacks.
TEST(SettingsTextCoding, AUtf8FieldReadsUnchangedWithTheCodePage) {
    for (const QString& text : {QString("/home/jö/Музыка/東京/"), QString("-V 2 --tt \"Grüße\"")}) {
        const SettingsRecord::Text written = MakeTextField(text, TextCoding::Utf8);
        EXPECT_EQ(BytesOf(written), text.toUtf8());
        EXPECT_EQ(ReadTextField(written, TextCoding::AnsiCodePage), text) << text.toStdString();
    }
    // The price of the rule: code-page text that happens to be valid UTF-8 reads as UTF-8
    // ("Ã©" in Windows-1252 is the UTF-8 form of "é").
    EXPECT_EQ(ReadTextField(FieldOf("\xC3\xA9"), TextCoding::AnsiCodePage), QString("é"));
}

// Where a character takes several bytes (a double-byte code page; UTF-8 where the system
// has no code page) the field holds whole characters only.
TEST(SettingsTextCoding, TheCodePageFormIsCutAtACharacterBoundary) {
    if (HasAnsiCodePage()) GTEST_SKIP() << "needs a multi-byte form";
    const QString cyrillic(700, QChar(0x416));
    EXPECT_EQ(
        ReadTextField(MakeTextField(cyrillic, TextCoding::AnsiCodePage), TextCoding::AnsiCodePage),
        QString(512, QChar(0x416)));
    const QString note = QString::fromUcs4(U"\U0001F3B5");  // a surrogate pair in memory
    QString notes;
    for (int i = 0; i < 600; ++i) notes += note;
    QString expected;
    for (int i = 0; i < 256; ++i) expected += note;
    EXPECT_EQ(
        ReadTextField(MakeTextField(notes, TextCoding::AnsiCodePage), TextCoding::AnsiCodePage),
        expected);
}

#ifdef Q_OS_WIN
// The code page of the "A" calls, in the two forms the test runs under (Western and
// Cyrillic). Characters the code page lacks become "?", never a look-alike letter.
TEST(SettingsTextCoding, WindowsWritesTheAnsiCodePage) {
    struct Case {
        QString text;
        QByteArray bytes;
        QString readBack;
    };
    QList<Case> cases;
    switch (GetACP()) {
        case 1252:
            cases = {{"C:\\Grüße\\",
                      "C:\\Gr\xFC\xDF"
                      "e\\",
                      "C:\\Grüße\\"},
                     {"Жук", "???", "???"},
                     {"Łódź",
                      "?\xF3"
                      "d?",
                      "?ód?"}};
            break;
        case 1251:
            cases = {{"C:\\Жук\\", "C:\\\xC6\xF3\xEA\\", "C:\\Жук\\"}, {"Grüße", "Gr??e", "Gr??e"}};
            break;
        default:
            GTEST_SKIP() << "cases for code pages 1252 and 1251 only, this is " << GetACP();
    }
    for (const Case& c : cases) {
        const SettingsRecord::Text field = MakeTextField(c.text);
        EXPECT_EQ(BytesOf(field), c.bytes) << c.text.toStdString();
        EXPECT_EQ(ReadTextField(field), c.readBack) << c.text.toStdString();
    }
}

TEST(SettingsTextCoding, WindowsCutsTheCodePageFormToTheFirst1024Characters) {
    const QChar letter = GetACP() == 1251 ? QChar(0x416) : QChar(0xFC);
    const QString text = QString(1500, letter);
    const SettingsRecord::Text field = MakeTextField(text);
    EXPECT_EQ(ReadTextField(field), QString(1024, letter));
}

TEST(SettingsTextCoding, WindowsReadsTheBytesOfAnOlderWindowsRecord) {
    // The same bytes a code-page writer leaves: not UTF-8, so read with the code page.
    const QByteArray bytes = GetACP() == 1251 ? QByteArray("C:\\\xC6\xF3\xEA\\")
                                              : QByteArray(
                                                    "C:\\Gr\xFC\xDF"
                                                    "e\\");
    const QString text = GetACP() == 1251 ? QString("C:\\Жук\\") : QString("C:\\Grüße\\");
    EXPECT_EQ(ReadTextField(FieldOf(bytes)), text);
}
#endif

}  // namespace
}  // namespace kw
