/*
 * Moves real files to the freedesktop trash through QtPlatform and checks where they land and
 * which permissions the folders get. TrashEnvironment points HOME, XDG_DATA_HOME and the current
 * folder at temporary folders for the length of the call and then restores them. These settings
 * belong to the whole process, so tests using them cannot run side by side in threads. The first
 * test covers data folders that are absent or unusable, the second one that exists already.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "TempFolder.h"
#include "TestSystem.h"
#include "platform/QtPlatform.h"

namespace kw {
namespace {

// HOME, XDG_DATA_HOME and the current folder of one case, put back afterwards.
class TrashEnvironment {
public:
    // The old values are read in the initialiser list, before the body overwrites them.
    TrashEnvironment(const QString& home, const QByteArray& dataHome, const QString& current)
        : home_(qgetenv("HOME")),
          dataHome_(qgetenv("XDG_DATA_HOME")),
          hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          current_(QDir::currentPath()) {
        qputenv("HOME", QFile::encodeName(home));
        // Null and empty differ here: null removes the variable, while an empty value leaves it
        // set to an empty string, which is a case of its own in the table.
        if (dataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", dataHome);
        QDir::setCurrent(current);
    }
    ~TrashEnvironment() {
        qputenv("HOME", home_);
        // Without the flag a variable that was unset before would come back as set but empty.
        if (hadDataHome_)
            qputenv("XDG_DATA_HOME", dataHome_);
        else
            qunsetenv("XDG_DATA_HOME");
        QDir::setCurrent(current_);
    }
    // A copy would restore the saved values a second time, possibly in the middle of another case.
    TrashEnvironment(const TrashEnvironment&) = delete;
    TrashEnvironment& operator=(const TrashEnvironment&) = delete;

private:
    QByteArray home_;
    QByteArray dataHome_;
    bool hadDataHome_;
    QString current_;
};

struct TrashCase {
    const char* what;
    QByteArray dataHome;  // null: unset
    // Made in the home folder before the call ("" for nothing).
    const char* fileInHome;
    bool trashed;
    const char* trashFolder;  // below the home folder, where the file must land
};

// Qt's own trash call falls back to the current folder when the home trash's parent is
// missing; the program's never writes a trash anywhere but in the data folder.
TEST(Trash, GoesToTheDataFolderMadePrivateAndNeverToTheCurrentFolder) {
    KW_SKIP_ON_WINDOWS("the freedesktop trash");
    const std::vector<TrashCase> cases = {
        {"no ~/.local/share yet", QByteArray(), "", true, ".local/share/Trash"},
        {"an empty XDG_DATA_HOME means ~/.local/share", QByteArray(""), "", true,
         ".local/share/Trash"},
        {"a relative XDG_DATA_HOME is invalid", QByteArray("data"), "", false, ""},
        {"a file where ~/.local is", QByteArray(), ".local", false, ""},
    };
    for (const TrashCase& c : cases) {
        test::TempFolder home, current, music;
        // A plain file where a folder is needed keeps the data folder from being created.
        if (*c.fileInHome) home.writeFile(c.fileInHome, "not a folder");
        const QString song = music.writeFile("song.mp3", "old output");
        bool trashed = false;
        {
            // Lives in its own block, so the old current folder is back before the checks run and
            // before the temporary folders are removed.
            TrashEnvironment environment(home.path(), c.dataHome, current.path());
            QtPlatform platform;
            trashed = platform.moveToTrash(song);
        }
        EXPECT_EQ(trashed, c.trashed) << c.what;
        // A refused move must leave the song where it was; a successful one must not leave a copy
        // behind.
        EXPECT_EQ(QFile::exists(song), !c.trashed) << c.what;
        // Hidden entries are listed too, since a trash folder's name may begin with a dot.
        EXPECT_EQ(QDir(current.path())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                      .join(", ")
                      .toStdString(),
                  "")
            << c.what << ": nothing in the current folder";
        if (!c.trashed) continue;
        const QString trash = home.path() + c.trashFolder;
        // The freedesktop layout keeps the file under files and its record under info, with
        // .trashinfo added to the full name.
        EXPECT_TRUE(QFile::exists(trash + "/files/song.mp3")) << c.what;
        EXPECT_TRUE(QFile::exists(trash + "/info/song.mp3.trashinfo")) << c.what;
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        // The parents made on the way count as well: each must be mode 0700, with all owner bits
        // and none for group or others.
        for (const char* made : {".local", ".local/share", ".local/share/Trash"}) {
            const QFile::Permissions others =
                QFile::permissions(home.path() + made) &
                (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                 QFile::WriteOther | QFile::ExeOther);
            EXPECT_EQ(QFile::permissions(home.path() + made) & ownerOnly, ownerOnly) << made;
            EXPECT_EQ(others, QFile::Permissions()) << c.what << ": " << made << " is private";
        }
    }
}

// A data folder that exists keeps the mode it has.
TEST(Trash, AnExistingDataFolderKeepsItsMode) {
    KW_SKIP_ON_WINDOWS("the freedesktop trash");
    test::TempFolder home, current, music;
    const QString data = home.makeFolder("shared-data");
    // Mode 0755, so any tightening to 0700 would show in the comparison at the end.
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                      QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(data, mode));
    const QString song = music.writeFile("song.wav", "old output");
    {
        TrashEnvironment environment(home.path(), QFile::encodeName(data), current.path());
        QtPlatform platform;
        ASSERT_TRUE(platform.moveToTrash(song));
    }
    EXPECT_TRUE(QFile::exists(data + "/Trash/files/song.wav"));
    // Qt reports the rights of the current user in separate User bits, which mode does not
    // contain, so they are masked out first.
    EXPECT_EQ(QFile::permissions(data) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              mode);
}

}  // namespace
}  // namespace kw
