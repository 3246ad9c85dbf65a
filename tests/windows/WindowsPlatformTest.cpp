// The Win32 services as the program uses them, under Windows or Wine: drive letters and
// types, free space, "\" paths, hidden and system files, the single-instance lock, the
// 32-bit size rule of the tool checks and WAV playback.
#include <gtest/gtest.h>
#include <qt_windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStorageInfo>

#include "TempFolder.h"
#include "app/Startup.h"
#include "platform/QtPlatform.h"

namespace kw {
namespace {

class RecordingPlatform : public QtPlatform {
public:
    MessageAnswer showMessage(const QString& text, const QString&, MessageIcon,
                              MessageButtons) override {
        messages << text;
        return MessageAnswer::Ok;
    }
    QStringList messages;
};

// The temporary folder in the system's own form, ending with "\".
QString NativeFolder(const test::TempFolder& temp) { return QDir::toNativeSeparators(temp.path()); }

TEST(WindowsPlatform, ProgramAndToolFolderUseBackslashesThroughout) {
    QtPlatform platform;
    const ProgramPaths paths = ProgramPathsOf(platform);
    EXPECT_TRUE(QRegularExpression(R"(^[A-Z]:\\)").match(paths.ProgramFolder).hasMatch())
        << paths.ProgramFolder.toStdString();
    EXPECT_FALSE(paths.ProgramFolder.contains('/')) << paths.ProgramFolder.toStdString();
    EXPECT_TRUE(paths.ProgramFolder.endsWith('\\'));
    EXPECT_FALSE(paths.ProgramFolder.endsWith("\\\\"));
    EXPECT_EQ(paths.ToolFolder, paths.ProgramFolder + "codec\\");
    EXPECT_EQ(programDriveRoot(platform, paths), paths.ProgramFolder.left(3));
}

// A tool is present when the low 32 bits of its size are not 0: a file of exactly 4 GiB
// counts as missing, one of 4 GiB and 5 bytes as present.
TEST(WindowsPlatform, ToolChecksReadTheLow32BitsOfTheSize) {
    const test::TempFolder temp;
    const QString folder = NativeFolder(temp);
    const ProgramPaths paths{folder, folder + "codec\\", {}, folder};
    constexpr qint64 k4GiB = qint64(1) << 32;
    const struct {
        const char* name;
        qint64 size;
    } tools[] = {{"lame.exe", k4GiB}, {"madplay.exe", k4GiB + 5}, {"mppenc.exe", 0},
                 {"mppdec.exe", 1},   {"oggenc2.exe", 1},         {"oggdec.exe", 1}};
    for (const auto& tool : tools) {
        temp.writeSparseFile(QString("codec/") + tool.name, {}, tool.size);
    }
    RecordingPlatform platform;
    EXPECT_EQ(platform.fileSizeByName(folder + "codec\\madplay.exe"), std::optional<quint32>(5));
    EXPECT_EQ(platform.fileSizeByName(folder + "codec\\lame.exe"), std::optional<quint32>(0));
    EXPECT_EQ(platform.fileSizeByName(folder + "codec\\flac.exe"), std::nullopt);
    EXPECT_FALSE(PassStartupChecks(platform, paths));
    EXPECT_EQ(platform.messages, (QStringList{folder + "codec\\lame.exe not found",
                                              folder + "codec\\mppenc.exe not found"}));
}

TEST(WindowsPlatform, DrivesAreLettersWithTheirTypes) {
    QtPlatform platform;
    const QList<DriveInfo> drives = platform.drives();
    QStringList letters;
    for (const DriveInfo& d : drives) letters << d.drive;
    for (const QString& d : letters)
        EXPECT_TRUE(QRegularExpression("^[A-Z]:$").match(d).hasMatch()) << d.toStdString();
    EXPECT_TRUE(letters.contains(ProgramPathsOf(platform).ProgramFolder.left(2)));
    EXPECT_TRUE(letters.contains("C:"));
    EXPECT_EQ(platform.driveType("C:"), DriveType::Fixed);
    // The test script maps extra drives of the other types: "E:=cdrom,F:=removable".
    const QStringList mapped =
        qEnvironmentVariable("KW_TEST_DRIVE_TYPES").split(',', Qt::SkipEmptyParts);
    for (const QString& entry : mapped) {
        const QString drive = entry.section('=', 0, 0);
        const QString type = entry.section('=', 1);
        EXPECT_TRUE(letters.contains(drive)) << drive.toStdString();
        EXPECT_EQ(platform.driveType(drive),
                  type == "cdrom" ? DriveType::CdRom : DriveType::Removable)
            << drive.toStdString();
    }
}

TEST(WindowsPlatform, FreeSpaceComesAsClustersSectorsAndBytes) {
    QtPlatform platform;
    const QString folder = ProgramPathsOf(platform).ProgramFolder;
    const FreeSpace space = platform.freeSpace(folder);
    EXPECT_GT(space.sectorsPerCluster, 0u);
    EXPECT_GE(space.bytesPerSector, 512u);
    EXPECT_GT(space.freeClusters, 0u);
    // The same volume as Qt sees it, give or take what others write meanwhile.
    const double bytes =
        double(space.sectorsPerCluster) * double(space.bytesPerSector) * double(space.freeClusters);
    const double qtBytes = double(QStorageInfo(QCoreApplication::applicationDirPath()).bytesFree());
    EXPECT_NEAR(bytes / qtBytes, 1.0, 0.05);

    // A drive letter that does not exist: all three figures 0.
    QString unused;
    for (char letter = 'Y'; letter > 'C' && unused.isEmpty(); --letter) {
        const QString drive = QString(QChar(letter)) + ":";
        bool present = false;
        for (const DriveInfo& d : platform.drives()) present = present || d.drive == drive;
        if (!present) unused = drive + "\\Music\\";
    }
    ASSERT_FALSE(unused.isEmpty());
    const FreeSpace none = platform.freeSpace(unused);
    EXPECT_EQ(none.sectorsPerCluster + none.bytesPerSector + none.freeClusters, 0u);
}

TEST(WindowsPlatform, ListingJoinsWithBackslashesAndLeavesOutHiddenAndSystemFiles) {
    const test::TempFolder temp;
    const QString folder = NativeFolder(temp);
    temp.makeFolder("Rock");
    for (const char* name : {"a.WAV", "hidden.wav", "system.wav", "d.mp3"})
        temp.writeFile(name, "x");
    ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<LPCWSTR>((folder + "hidden.wav").utf16()),
                                   FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<LPCWSTR>((folder + "system.wav").utf16()),
                                   FILE_ATTRIBUTE_SYSTEM));
    QtPlatform platform;
    EXPECT_EQ(platform.listSubfolders(folder).fullPaths, QStringList{folder + "Rock"});
    EXPECT_EQ(platform.listSubfolders(folder.chopped(1)).fullPaths, QStringList{folder + "Rock"});
    EXPECT_EQ(platform.listFiles(folder, ".wav"), QStringList{"a.WAV"});
    EXPECT_EQ(platform.listSubfolders(folder + "gone").status, FolderListStatus::FolderNotFound);
}

// Hidden and system folders are listed and marked, so the tree can leave them out or show
// them; the marks are the attributes. (Wine also marks every dot name hidden, Windows none.)
TEST(WindowsPlatform, HiddenAndSystemFoldersAreListedAndMarked) {
    const test::TempFolder temp;
    const QString folder = NativeFolder(temp);
    for (const char* name : {"Hidden", "Plain", "System"}) temp.makeFolder(name);
    ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<LPCWSTR>((folder + "Hidden").utf16()),
                                   FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesW(reinterpret_cast<LPCWSTR>((folder + "System").utf16()),
                                   FILE_ATTRIBUTE_SYSTEM));
    QtPlatform platform;
    const SubfolderListing listing = platform.listSubfolders(folder);
    ASSERT_EQ(listing.fullPaths,
              QStringList({folder + "Hidden", folder + "Plain", folder + "System"}));
    EXPECT_EQ(listing.hidden, QList<bool>({true, false, true}));
}

TEST(WindowsPlatform, OneInstanceHoldsTheLockUntilItEnds) {
    auto first = std::make_unique<QtPlatform>();
    ASSERT_TRUE(first->acquireSingleInstance());
    QtPlatform second;
    EXPECT_FALSE(second.acquireSingleInstance());
    first.reset();
    QtPlatform third;
    EXPECT_TRUE(third.acquireSingleInstance());
}

TEST(WindowsPlatform, PlayingAFileThatIsNotThereFails) {
    const test::TempFolder temp;
    QtPlatform platform;
    EXPECT_FALSE(platform.playWav(NativeFolder(temp) + "gone.wav"));
    platform.stopWav();
}

}  // namespace
}  // namespace kw
