/*
 * Checks that file names which are not valid UTF-8 survive the way through QString and back.
 * DecodeNativeName turns raw bytes into a string that keeps the bad ones in escaped form,
 * EncodeNativeName restores them and DisplayName makes a readable text. The first test covers
 * these functions alone, the second the file list and folder listing on a real disk, and the third
 * the output of kwinfo.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "browser/FileList.h"
#include "browser/FileListModel.h"
#include "platform/NativeName.h"
#include "platform/QtPlatform.h"

namespace kw {
namespace {

TEST(NativeName, EveryByteStringComesBackExactly) {
    // When adding a case, mind that a \x escape swallows all hex digits after it, so the next
    // character must not be one of 0-9 or a-f.
    const QByteArray cases[] = {
        "plain.wav",
        "bad\xff.wav",
        "\xc3\xa9t\xc3\xa9.flac",             // valid two-byte UTF-8
        "\xf0\x9f\x8e\xb5 \xf0\x90\x82\x80",  // four-byte characters, one whose low surrogate
                                              // looks like an escaped byte
        "\xc3",                               // cut short
        "\xc0\xaf",                           // overlong "/"
        "\xed\xa0\x80",                       // an encoded surrogate
        "\xf4\x90\x80\x80",                   // beyond U+10FFFF
        "\x80\x80\xfe",
        "a\xe2\x82",
    };
    for (const QByteArray& bytes : cases) {
        const QString name = DecodeNativeName(bytes);
        EXPECT_EQ(EncodeNativeName(name), bytes) << bytes.toHex().toStdString();
        // QString replaces bad input with U+FFFD, so only valid bytes survive this round trip: a
        // lone C3 comes back as EF BF BD.
        const bool valid = QString::fromUtf8(bytes).toUtf8() == bytes;
        EXPECT_EQ(HasEscapedBytes(name), !valid) << bytes.toHex().toStdString();
        if (valid) {
            EXPECT_EQ(name, QString::fromUtf8(bytes));
        }
    }
    // Each bad byte becomes one replacement character, so two bytes give two.
    EXPECT_EQ(DisplayName(DecodeNativeName(QByteArray("bad\xff\xfe.wav"))),
              QStringLiteral("bad\uFFFD\uFFFD.wav"));
    // This is U+10080, stored as the pair D800 DC80. Its second half must be read as part of the
    // pair and not taken for an escaped byte 80.
    EXPECT_EQ(DisplayName(DecodeNativeName(QByteArray("\xf0\x90\x82\x80"))),
              QString::fromUtf8("\xf0\x90\x82\x80"));
}

// Writes a file under a name given as bytes; QFile would re-encode the name.
void writeRaw(const QByteArray& path, const QByteArray& bytes) {
    // Opens with O_TRUNC, so a file already there under that name is replaced.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    ::close(fd);
}

TEST(NativeName, NamesThatAreNotUtf8AreListedAndProbed) {
    test::TempFolder temp;
    const QByteArray folder = QFile::encodeName(temp.path()) + "sub\xfe/";
    // The folder is made by the system call for the same reason as in writeRaw: the byte FE has to
    // reach the disk unchanged.
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    writeRaw(folder + "bad\xff.wav", test::MakeWav(2, 44100, 16, 176400));
    writeRaw(folder + "good.wav", test::MakeWav(1, 8000, 16, 16000));
    QtPlatform platform;
    test::FakeFileListHost host;
    FileList list(platform, host);
    list.setBrowseFolder(DecodeNativeName(folder));
    list.FillFileList();
    ASSERT_EQ(list.model().count(), 2);
    // The model keeps the escaped name, from which the file can be found again; the text shown in
    // the cell, checked below, has lost the byte.
    EXPECT_EQ(EncodeNativeName(list.model().fileName(0)), "bad\xff.wav");
    EXPECT_EQ(list.model().cellText(0, 1), "172");
    EXPECT_EQ(list.model().data(list.model().index(0, 0)).toString(),
              QStringLiteral("bad\uFFFD.wav"));
    EXPECT_EQ(host.panels.value(0), "Files: 2  ");
    const QString path = list.ListedFolder() + list.model().fileName(0);
    // The 176400 bytes of sound plus a 44-byte header, which the size column shows as 172 KB.
    EXPECT_EQ(platform.fileSizeByName(path), 176444u);
    EXPECT_TRUE(platform.fileExists(path));

    // The tree lists such a folder by its bytes too.
    const SubfolderListing listing = platform.listSubfolders(temp.path());
    ASSERT_EQ(listing.fullPaths.size(), 1);
    // Listed paths have no separator at the end, so it is cut from the expected one.
    EXPECT_EQ(EncodeNativeName(listing.fullPaths.first()), folder.chopped(1));
}

TEST(NativeName, KwinfoEscapesNamesAndTakesFoldersAsBytes) {
    test::TempFolder temp;
    const QByteArray folder = QFile::encodeName(temp.path()) + "in\xfe/";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    const QByteArray wav = test::MakeWav(1, 8000, 16, 16000);
    for (const QByteArray& name : {QByteArray("a\tb.wav"), QByteArray("c\nd.wav"),
                                   QByteArray("e\\f\xff.wav"), QByteArray("\xc3\xa9.wav")})
        writeRaw(folder + name, wav);
    // The folder goes to kwinfo as its bytes, through a shell's printf of octal escapes.
    QString octal;
    // The cast keeps bytes above 7F positive where char is signed: FE becomes \376.
    for (const char byte : folder)
        octal += QStringLiteral("\\%1").arg(quint8(byte), 3, 8, QChar('0'));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
    // The shell gets the program as $0 and the octal text as $1, and printf turns the text into
    // the raw bytes. The inner quotes keep the folder one argument, and exec puts kwinfo in the
    // shell's place, so the exit code is its own.
    process.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf \"$1\")\"",
                              qEnvironmentVariable("KW_BUILD_DIR") + "/bin/kwinfo", octal});
    ASSERT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 5);
    // The tab in the name is printed as an escape, so the tabs that remain separate the columns.
    EXPECT_EQ(lines[0], "a\\tb.wav\t16\t0:00:01\t128\t8000\tMono");
    EXPECT_EQ(lines[1].split('\t').first(), "c\\nd.wav");
    // A backslash of the name itself is doubled, which keeps it apart from the one that starts the
    // escape for the byte FF. The valid name in the next row is printed as it is.
    EXPECT_EQ(lines[2].split('\t').first(), "e\\\\f\\xff.wav");
    EXPECT_EQ(lines[3].split('\t').first(), "\xc3\xa9.wav");
    EXPECT_EQ(lines[4], "");
}

}  // namespace
}  // namespace kw
