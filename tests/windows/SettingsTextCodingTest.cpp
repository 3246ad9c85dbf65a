#include <gtest/gtest.h>

#include <QByteArray>

#include "SettingsTextFields.h"
#include "TestSystem.h"
#include "codecsettings/SettingsRecord.h"
#include "platform/AnsiCodePage.h"

namespace kw {
namespace {

using test::BytesOf;
using test::FieldOf;

TEST(SettingsTextCoding, EachSystemUsesItsOwnCoding) {
    EXPECT_EQ(SystemTextCoding(), HasAnsiCodePage() ? TextCoding::AnsiCodePage : TextCoding::Utf8);
    if (test::kWindows) {
        EXPECT_EQ(SystemTextCoding(), TextCoding::AnsiCodePage);
    }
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

}  // namespace
}  // namespace kw
