// "Include subfolders": a fill of a real folder tree with the real probes, its links, a loop,
// a hidden and an unreadable folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "browser/FileList.h"

namespace kw {
namespace {

using test::MakeWav;

constexpr quint32 kBytesPerSecond = 44100 * 4;

const QByteArray kSheet =
    "FILE \"Image.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n";

class FileListTreeTest : public ::testing::Test {
protected:
    FileListTreeTest() : platform(PathFlavour::Posix), list(platform, host) {
        platform.useRealFileSystem();
        list.setAloneTime(std::chrono::microseconds(0));
    }
    void wav(const QString& path, int seconds = 1) {
        ASSERT_FALSE(folder.makeFolder(QFileInfo(path).path()).isEmpty());
        folder.writeFile(path, MakeWav(2, 44100, 16, kBytesPerSecond * seconds));
    }
    void link(const QString& target, const QString& path) {
        ASSERT_TRUE(QFile::link(target, folder.filePath(path))) << path.toStdString();
    }
    QStringList names() const {
        QStringList texts;
        for (int row = 0; row < list.model().count(); ++row) texts << list.model().fileName(row);
        return texts;
    }

    test::TempFolder folder;
    test::TempFolder outside;
    test::FakePlatform platform;
    test::FakeFileListHost host;
    FileList list;
};

TEST_F(FileListTreeTest, ListsEveryReadableSubfolderByRelativePathWithoutFollowingLinks) {
    KW_SKIP_ON_WINDOWS("POSIX links and permissions");
    wav("Loose.wav");
    wav("Artist A/Album 1/Disc 1/02 Song.wav");
    wav("Artist A/Album 1/Disc 1/01 Song.wav");
    wav("Artist A/Album 1/Disc 2/01 Song.wav");
    folder.writeFile("Artist A/Album 1/cover.jpg", "jpeg");
    link("../..", "Artist A/Album 1/Disc 2/Loop");  // back to "Artist A"
    wav("Artist A Live/Album/01.wav");
    wav("Artist B/Album/Image.wav", 2);
    folder.writeFile("Artist B/Album/Image.cue", kSheet);
    wav("Artist B/.Hidden/Secret.wav");
    wav("Artist B/Locked/Inside.wav");
    link(folder.filePath("Loose.wav"), "Artist B/Linked.wav");
    outside.writeFile("Elsewhere.wav", MakeWav(2, 44100, 16, kBytesPerSecond));
    link(outside.path(), "Artist B/Outside");
    // Everything but the locked folder stays readable for a user without privileges.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) |
                                                         QFileDevice::ReadOther |
                                                         QFileDevice::ExeOther));
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("Artist B/Locked"), QFileDevice::WriteOwner));

    const QStringList expected = {"Artist A/Album 1/Disc 1/01 Song.wav",
                                  "Artist A/Album 1/Disc 1/02 Song.wav",
                                  "Artist A/Album 1/Disc 2/01 Song.wav",
                                  "Artist A Live/Album/01.wav",
                                  "Artist B/Album/Image.wav",
                                  "01 One",
                                  "02 Two",
                                  "Artist B/Linked.wav",
                                  "Loose.wav"};
    list.setIncludeSubfolders(true);
    list.setBrowseFolder(folder.path());
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        list.setProbeThreads(threads);
        host.log.clear();
        {
            test::PermissionsApply permissions;
            ASSERT_TRUE(permissions.ok());
            list.FillFileList();
        }
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(list.unreadableFolders(), QStringList{"Artist B/Locked"});
        EXPECT_TRUE(host.log.contains("Skipped Artist B/Locked"))
            << host.log.join('\n').toStdString();
        // The image's tracks count in its place.
        EXPECT_EQ(host.panels.value(0), "Files: 8  ");
        const FileListModel& model = list.model();
        EXPECT_TRUE(model.isCoveredImage(4));
        EXPECT_EQ(model.audioFileName(6), "Artist B/Album/Image.wav");
        EXPECT_EQ(model.cellText(6, 2), "0:00:01");
    }
    QFile::setPermissions(folder.filePath("Artist B/Locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Off, the list is the folder's own again.
    list.setIncludeSubfolders(false);
    list.FillFileList();
    EXPECT_EQ(names(), QStringList{"Loose.wav"});
    EXPECT_TRUE(list.unreadableFolders().isEmpty());
}

// A name sort keeps a folder's files together, whatever characters its neighbours' names
// have; every other column sorts as before.
TEST_F(FileListTreeTest, SortsFolderByFolder) {
    if (test::kWindows) GTEST_SKIP() << "one folder A where POSIX has a and A";
    wav("a b/1.wav");
    wav("a/z.wav");
    wav("a-c/2.wav");
    wav("A/b/y.wav");
    list.setIncludeSubfolders(true);
    list.setBrowseFolder(folder.path());
    list.FillFileList();
    EXPECT_EQ(names(), QStringList({"A/b/y.wav", "a/z.wav", "a b/1.wav", "a-c/2.wav"}));
}

}  // namespace
}  // namespace kw
