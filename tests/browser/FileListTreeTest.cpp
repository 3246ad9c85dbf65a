// "Include subfolders": a fill of a real folder tree with the real probes, its links, a loop,
// a hidden and an unreadable folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <sys/mount.h>
#endif

#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "browser/FileList.h"

namespace kw {
namespace {

using test::MakeWav;

// One second of the test audio: 44100 frames of 4 bytes, that is two channels of 16 bits. Passing
// this times the seconds to MakeWav gives files whose length the checks can predict.
constexpr quint32 kBytesPerSecond = 44100 * 4;

// INDEX times are minutes, seconds and frames, so track 2 begins one second in. With the
// two-second image used below, each track lasts one second.
const QByteArray kSheet =
    "FILE \"Image.wav\" WAVE\n"
    "  TRACK 01 AUDIO\n    TITLE \"One\"\n    INDEX 01 00:00:00\n"
    "  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n";

// The members are built in the order of their declarations, so platform and host must stay above
// list, which is constructed from both. Destruction runs the other way and ends the list first.
class FileListTreeTest : public ::testing::Test {
protected:
    FileListTreeTest() : platform(PathFlavour::Posix), list(platform, host) {
        platform.useRealFileSystem();
        list.setAloneTime(std::chrono::microseconds(0));
    }
    // The path is relative to the temporary folder, and missing parent folders are made first. A
    // failed ASSERT leaves this helper alone, not the test that called it, so the test would go on
    // without the file.
    void wav(const QString& path, int seconds = 1) {
        ASSERT_FALSE(folder.makeFolder(QFileInfo(path).path()).isEmpty());
        folder.writeFile(path, MakeWav(2, 44100, 16, kBytesPerSecond * seconds));
    }
    // The target goes into the link as it stands, so a relative one is resolved from the folder
    // that holds the link, not from the root of the tree. The path of the link itself is relative
    // to the temporary folder.
    void link(const QString& target, const QString& path) {
        ASSERT_TRUE(QFile::link(target, folder.filePath(path))) << path.toStdString();
    }
    // The texts come in row order, so comparing them with a literal list checks the sort as well
    // as the contents.
    QStringList names() const {
        QStringList texts;
        for (int row = 0; row < list.model().count(); ++row) texts << list.model().fileName(row);
        return texts;
    }

    test::TempFolder folder;
    // A second tree, apart from the browsed one, gives a link something to point at outside the
    // folder.
    test::TempFolder outside;
    test::FakePlatform platform;
    test::FakeFileListHost host;
    FileList list;
};

// The tree holds one example of each thing a walk may meet, and the whole list is compared, so an
// extra row fails the test as surely as a missing one. cover.jpg, the hidden folder, the loop and
// the outside folder must leave no row.
TEST_F(FileListTreeTest, ListsEveryReadableSubfolderByRelativePathWithoutFollowingLinks) {
    KW_SKIP_ON_WINDOWS("POSIX links and permissions");
    wav("Loose.wav");
    wav("Artist A/Album 1/Disc 1/02 Song.wav");
    wav("Artist A/Album 1/Disc 1/01 Song.wav");
    wav("Artist A/Album 1/Disc 2/01 Song.wav");
    folder.writeFile("Artist A/Album 1/cover.jpg", "jpeg");
    link("../..", "Artist A/Album 1/Disc 2/Loop");  // back to "Artist A"
    // In a plain comparison of paths the space sorts before the slash, which would put this folder
    // ahead of "Artist A/Album 1". The expected list has it after all of Artist A.
    wav("Artist A Live/Album/01.wav");
    wav("Artist B/Album/Image.wav", 2);
    folder.writeFile("Artist B/Album/Image.cue", kSheet);
    wav("Artist B/.Hidden/Secret.wav");
    wav("Artist B/Locked/Inside.wav");
    // A link to a file is listed like a file, under the link's own name. The links to folders,
    // Loop and Outside, are not entered.
    link(folder.filePath("Loose.wav"), "Artist B/Linked.wav");
    outside.writeFile("Elsewhere.wav", MakeWav(2, 44100, 16, kBytesPerSecond));
    link(outside.path(), "Artist B/Outside");
    // Everything but the locked folder stays readable for a user without privileges.
    ASSERT_TRUE(QFile::setPermissions(folder.path(), QFile::permissions(folder.path()) |
                                                         QFileDevice::ReadOther |
                                                         QFileDevice::ExeOther));
    // With neither read nor execute permission the folder can't be listed or entered. Inside.wav
    // must therefore be written before this line.
    ASSERT_TRUE(QFile::setPermissions(folder.filePath("Artist B/Locked"), QFileDevice::WriteOwner));

    // The image is row 4 and its two tracks follow as rows 5 and 6, named by number and title
    // instead of path. The checks below rely on these row numbers.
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
    // One thread and four must give the same rows in the same order, however the probes finish.
    // The log is emptied on each round, so an entry from the first can't satisfy the second.
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        list.setProbeThreads(threads);
        host.log.clear();
        {
            // This object lives in a block of its own so that it covers the fill and is gone
            // before the checks.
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
        // There are nine rows, but the covered image is left out of the count, which gives 8. A
        // track row still names the image as its audio file. Row 6 starts at one second of two, so
        // its length is 0:00:01.
        const FileListModel& model = list.model();
        EXPECT_TRUE(model.isCoveredImage(4));
        EXPECT_EQ(model.audioFileName(6), "Artist B/Album/Image.wav");
        EXPECT_EQ(model.cellText(6, 2), "0:00:01");
    }
    // Without these rights an owner who has no special privileges could neither list the folder
    // nor delete what is in it.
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
    // Compared as plain strings, "a b/", "a-c/" and "a/" would come in that order, since space and
    // hyphen both sort before the slash. Comparing folder by folder puts "a" before the longer
    // names that begin with it.
    EXPECT_EQ(names(), QStringList({"A/b/y.wav", "a/z.wav", "a b/1.wav", "a-c/2.wav"}));
}

// A walk of a big tree lets the event loop run: rows arrive in pieces before its end, and
// whatever asks for another list meanwhile ends the walk; no row of it reaches the new list.
class FileListWalkTest : public FileListTreeTest {
protected:
    static constexpr int kArtists = 40;
    static constexpr int kPerFolder = 75;
    static constexpr int kLoose = 100;
    // 40 folders of 75 files and 100 loose ones make 3100 files, enough for a walk to be
    // interrupted part way.
    static constexpr int kAll = kArtists * kPerFolder + kLoose;

    FileListWalkTest() {
        // No audio bytes are asked for, which keeps thousands of files cheap to write.
        const QByteArray empty = MakeWav(2, 44100, 16, 0);
        for (int i = 0; i < kLoose; ++i) folder.writeFile(QStringLiteral("%1.wav").arg(i), empty);
        for (int a = 0; a < kArtists; ++a) {
            for (int i = 0; i < kPerFolder; ++i)
                folder.writeFile(QStringLiteral("Artist %1/%2.wav").arg(a).arg(i), empty);
        }
        other.writeFile("Other.wav", empty);
        list.setIncludeSubfolders(true);
        list.setBrowseFolder(folder.path());
        list.setProbeThreads(4);
        // Both ends of the range are included, so rows 0 to 99 count as 100.
        QObject::connect(
            &list.model(), &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { inserted.append(last - first + 1); });
    }

    test::TempFolder other;
    QList<int> inserted;  // the size of each piece of rows that came in
};

// The timer can fire only if FillFileList runs the event loop before it returns. If it did not,
// the starting values false and -1 would still stand and the checks would fail.
TEST_F(FileListWalkTest, TheEventLoopRunsWhileRowsStreamIn) {
    bool walkingAtTick = false;
    int rowsAtTick = -1;
    FillProgress barAtTick;
    QTimer::singleShot(0, &list, [&] {
        walkingAtTick = list.walking();
        rowsAtTick = list.model().count();
        barAtTick = list.progress();
    });
    list.FillFileList();
    EXPECT_TRUE(walkingAtTick);
    EXPECT_GT(rowsAtTick, 0);
    EXPECT_LT(rowsAtTick, kAll);
    EXPECT_TRUE(barAtTick.visible);
    EXPECT_GT(inserted.size(), 1);
    EXPECT_FALSE(list.walking());
    EXPECT_FALSE(list.progress().visible);
    // The end is the list a walk without breaks gives: sorted, every file once.
    const QStringList listed = names();
    ASSERT_EQ(listed.size(), kAll);
    EXPECT_EQ(listed.first(), "0.wav");
    // Names compare as text, not as numbers: "Artist 9" comes after "Artist 39", and "9.wav" after
    // "74.wav". The loose files lead because digits sort before letters.
    EXPECT_EQ(listed.last(), "Artist 9/9.wav");
    EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), kAll);
    EXPECT_EQ(host.panels.value(0), QStringLiteral("Files: %1  ").arg(kAll));
    // The log is searched for a whole entry, not for a part of one, so this matches only a line
    // with no folder named after "Skipped ".
    EXPECT_TRUE(host.log.contains("Skipped ")) << host.log.join('\n').toStdString();
}

// Each request is made from a timer inside the running fill, so a case that fills again nests one
// FillFileList in another. When the inner call returns, the outer one must finish without touching
// the rows.
TEST_F(FileListWalkTest, AnotherListAskedForEndsTheWalk) {
    struct Case {
        const char* what;
        std::function<void(FileList&, const QString& other)> ask;
        int rows;  // -1: the walk's own rows so far
        const char* first;
        const char* logged;
    };
    const QList<Case> cases = {
        {"another folder",
         [](FileList& l, const QString& path) {
             l.setBrowseFolder(path);
             l.FillFileList();
         },
         1, "Other.wav", "Skipped "},
        // A walk of its own that finds nothing: the old walk's rows are gone.
        {"another filter",
         [](FileList& l, const QString&) {
             l.setTypeFilter(TypeFilter::Mp3);
             l.FillFileList();
         },
         0, "", "Skipped "},
        {"Ctrl+I again",
         [](FileList& l, const QString&) {
             l.setIncludeSubfolders(false);
             l.FillFileList();
         },
         kLoose, "0.wav", "PlayIndex 1"},
        {"a batch", [](FileList& l, const QString&) { l.stopFill(); }, -1, "0.wav", "Stopped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases change the folder, the filter and the subfolder setting, so all three are set
        // again before each one.
        list.setIncludeSubfolders(true);
        list.setTypeFilter(TypeFilter::Wav);
        list.setBrowseFolder(folder.path());
        host.log.clear();
        int rowsAtAsk = -1;
        QList<int> insertedAfter;
        // The sizes are copied as soon as the request has been served. Any piece the old walk adds
        // later makes inserted differ from this copy.
        QTimer::singleShot(0, &list, [&] {
            rowsAtAsk = list.model().count();
            c.ask(list, other.path());
            insertedAfter = inserted;
        });
        inserted.clear();
        list.FillFileList();
        EXPECT_FALSE(list.walking());
        EXPECT_EQ(inserted, insertedAfter) << "the old walk added rows after its end";
        ASSERT_GT(rowsAtAsk, 0);
        ASSERT_LT(rowsAtAsk, kAll);
        const QStringList listed = names();
        const int rows = c.rows < 0 ? rowsAtAsk : c.rows;
        EXPECT_EQ(listed.size(), rows);
        EXPECT_EQ(QSet<QString>(listed.begin(), listed.end()).size(), rows);
        // The filter case leaves no rows, so value(0) is used, which gives a default on an empty
        // list where first() would not be allowed.
        EXPECT_EQ(listed.value(0), c.first);
        EXPECT_EQ(host.panels.value(0), QStringLiteral("Files: %1  ").arg(rows));
        EXPECT_TRUE(host.log.contains(c.logged)) << host.log.join('\n').toStdString();
        EXPECT_FALSE(list.progress().visible);
    }
}

// Beyond its bound a walk stops, lists what it found and says the list is incomplete.
TEST_F(FileListWalkTest, StopsAtItsBound) {
    // The bound is far below the 3100 files of the tree, and exactly 250 rows must remain.
    list.setTreeFileBound(250);
    list.FillFileList();
    EXPECT_EQ(list.model().count(), 250);
    EXPECT_EQ(list.model().fileName(0), "0.wav");
    EXPECT_TRUE(host.log.contains("Bound 250")) << host.log.join('\n').toStdString();
    EXPECT_EQ(host.panels.value(0), "Files: 250  ");
}

// A file system mounted below the folder is not entered, and is named; a folder beside it
// on the folder's own file system is.
TEST_F(FileListTreeTest, LeavesOutOtherFileSystems) {
#ifdef _WIN32
    GTEST_SKIP() << "mounting a drive in a folder needs a volume";
#else
    wav("Album/01.wav");
    wav("Album/Drive/01.wav");  // under the mount, hidden by it
    const QByteArray mountPoint = QFile::encodeName(folder.filePath("Album/Drive"));
    // Mounting usually needs privileges, so a refusal skips the test instead of failing it.
    if (::mount("kw-test", mountPoint.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mount refused: " << std::strerror(errno);
    // The destructor unmounts on every way out, including a failed ASSERT, and before the
    // fixture's temporary folder goes. MNT_DETACH takes the mount out of the tree even while
    // something still uses it.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    // Written after the mount, this file lands on the mounted file system, unlike the 01.wav that
    // the mount now hides.
    folder.writeFile("Album/Drive/On the drive.wav", MakeWav(2, 44100, 16, kBytesPerSecond));
    ASSERT_TRUE(QFile::exists(folder.filePath("Album/Drive/On the drive.wav")));
    wav("Album/Beside/02.wav");

    list.setIncludeSubfolders(true);
    list.setBrowseFolder(folder.path());
    list.FillFileList();
    EXPECT_EQ(names(), QStringList({"Album/01.wav", "Album/Beside/02.wav"}));
    EXPECT_EQ(list.otherDriveFolders(), QStringList{"Album/Drive"});
    EXPECT_TRUE(host.log.contains("Other drives Album/Drive")) << host.log.join('\n').toStdString();

    // Chosen itself, the drive is listed.
    list.setBrowseFolder(folder.filePath("Album/Drive"));
    list.FillFileList();
    EXPECT_EQ(names(), QStringList{"On the drive.wav"});
    EXPECT_TRUE(list.otherDriveFolders().isEmpty());
#endif
}

}  // namespace
}  // namespace kw
