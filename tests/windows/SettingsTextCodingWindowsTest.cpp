#include <gtest/gtest.h>
#include <qt_windows.h>

#include <QByteArray>
#include <QList>

#include "SettingsTextFields.h"
#include "codecsettings/SettingsRecord.h"

namespace kw {
namespace {

using test::BytesOf;
using test::FieldOf;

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

}  // namespace
}  // namespace kw
