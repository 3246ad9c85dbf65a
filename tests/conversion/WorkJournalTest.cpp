#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include "RunnerFixture.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "conversion/WorkJournal.h"
#include "platform/NativeName.h"
#include "platform/QtPlatform.h"

namespace kw::test {
namespace {

QStringList FilesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A batch ".kw-1a_2_" whose program ended before the batch did: the next start removes its
// work files in the folders it wrote to, and nothing else: not the work files of the same
// program's batch ".kw-1a_20_" nor of another program, not the user's files, not a folder
// of a work name, not a work file in a folder the batch did not write to.
TEST(WorkJournal, AStartAfterABatchThatNeverEndedRemovesOnlyThatBatchsWorkFiles) {
    TempFolder settings;
    TempFolder music;
    const QString a = music.makeFolder("a/");
    const QString b = music.makeFolder("b/");
    const QString c = music.makeFolder("c/");
    for (const QString& path :
         {a + ".kw-1a_2_0-one.flac", a + ".kw-1a_2_1-two.wav", b + ".kw-1a_2_3-three.mp3",
          a + ".kw-1a_20_0-other batch.flac", a + ".kw-9z_2_0-other program.flac", a + "one.flac",
          a + "kw-1a_2_0-not hidden.flac", c + ".kw-1a_2_7-elsewhere.flac"}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    QDir().mkpath(a + ".kw-1a_2_9-folder.flac");
    QtPlatform platform;
    {
        WorkJournal journal;
        ASSERT_TRUE(journal.begin(platform, settings.path(), {".kw-1a_2_", {a, b}}));
        EXPECT_TRUE(QFile::exists(journal.path()));
    }  // the program went without the batch's end

    EXPECT_EQ(RemoveLeftWorkFiles(platform, settings.path()), 3);
    EXPECT_EQ(FilesIn(a),
              (QStringList{".kw-1a_20_0-other batch.flac", ".kw-9z_2_0-other program.flac",
                           "kw-1a_2_0-not hidden.flac", "one.flac"}));
    EXPECT_EQ(FilesIn(b), QStringList{});
    EXPECT_EQ(FilesIn(c), QStringList{".kw-1a_2_7-elsewhere.flac"});
    EXPECT_TRUE(QDir(a + ".kw-1a_2_9-folder.flac").exists());
    EXPECT_EQ(FilesIn(settings.path()), QStringList{}) << "the journal and its lock are gone";
}

// Another instance whose batch still runs holds its journal's lock: its work files stay. Its
// batch's end removes the journal and the lock.
TEST(WorkJournal, TheBatchOfARunningProgramIsLeftAlone) {
    TempFolder settings;
    TempFolder music;
    const QString work = music.writeFile(".kw-1a_2_0-one.flac", "fLaC");
    QtPlatform platform;
    WorkJournal journal;
    ASSERT_TRUE(journal.begin(platform, settings.path(), {".kw-1a_2_", {music.path()}}));
    EXPECT_EQ(RemoveLeftWorkFiles(platform, settings.path()), 0);
    EXPECT_TRUE(QFile::exists(work));
    EXPECT_TRUE(QFile::exists(journal.path()));
    journal.end();
    EXPECT_EQ(FilesIn(settings.path()), QStringList{});
}

// A program killed as it began or ended a batch leaves a lock without its journal, or the
// journal's unfinished save; each goes at the next start. What a lock file holds or how old it
// is counts for nothing: a live program holds its lock from the moment the file exists, so
// only a held lock keeps its batch, and a lock file of an earlier version, which named its
// holder by process id, goes even when that id is a live process's (here this test's own).
TEST(WorkJournal, WhatAKillInTheJournalsOwnStepsLeftGoesToo) {
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray deadHolder = "999999999\nkestrelwave\n" + host + "\n";
    const QByteArray liveId =
        QByteArray::number(QCoreApplication::applicationPid()) + "\nkestrelwave\n" + host + "\n";
    const struct {
        const char* what;
        QByteArray lock;
        int lockAgeSeconds;
        bool journal;
        bool unfinishedSave;
        bool held;
        bool cleaned;
    } cases[] = {
        {"a lock alone", deadHolder, 0, false, false, false, true},
        {"an unfinished save", deadHolder, 0, false, true, false, true},
        {"an old empty lock", "", 120, true, false, false, true},
        {"a fresh empty lock", "", 0, true, false, false, true},
        {"a lock naming a live process", liveId, 0, true, false, false, true},
        {"a held lock", "", 120, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder settings;
        TempFolder music;
        const QString work = music.writeFile(".kw-1a_3_0-one.flac", "fLaC");
        const QString journal = WorkJournalPath(settings.path(), ".kw-1a_3_");
        if (c.journal) {
            QFile file(journal);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(WorkJournalText({".kw-1a_3_", {music.path()}}));
        }
        if (c.unfinishedSave) settings.writeFile(QFileInfo(journal).fileName() + ".Ab12Cd", "k");
        {
            QFile lock(journal + ".lock");
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            lock.write(c.lock);
            const QDateTime age = QDateTime::currentDateTime().addSecs(-c.lockAgeSeconds);
            ASSERT_TRUE(lock.setFileTime(age, QFileDevice::FileModificationTime));
        }
        QtPlatform platform;
        std::shared_ptr<void> held;
        if (c.held) {
            held = platform.holdFileLock(journal + ".lock");
            ASSERT_TRUE(held);
        }
        RemoveLeftWorkFiles(platform, settings.path());
        if (c.cleaned) {
            EXPECT_EQ(FilesIn(settings.path()), QStringList{});
            if (c.journal) {
                EXPECT_FALSE(QFile::exists(work));
            }
        } else {
            EXPECT_TRUE(QFile::exists(journal));
            EXPECT_TRUE(QFile::exists(work));
        }
    }
}

// The lock of a batch whose program was killed is free at once, whatever the lock file says:
// a start leaves the batch of a live holder (another process) alone, and once that holder is
// killed removes its work files, even with this live process's id in the lock file, as a
// reused id would put it there.
TEST(WorkJournal, ALockIsFreeOnceItsHolderIsKilledWhateverIdItNames) {
    KW_SKIP_ON_WINDOWS("forks the lock's holder");
    TempFolder settings;
    TempFolder music;
    const QString work = music.writeFile(".kw-1a_4_0-one.flac", "fLaC");
    QtPlatform platform;
    WorkJournal journal;
    const qint64 holder = forkHolding([&] {
        return journal.begin(platform, settings.path(), {".kw-1a_4_", {music.path()}});
    });
    ASSERT_NE(holder, 0);
    const QString path = WorkJournalPath(settings.path(), ".kw-1a_4_");
    EXPECT_EQ(RemoveLeftWorkFiles(platform, settings.path()), 0);
    EXPECT_TRUE(QFile::exists(work));
    EXPECT_TRUE(QFile::exists(path));

    killChild(holder);
    {
        QFile lock(path + ".lock");
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(QByteArray::number(QCoreApplication::applicationPid()) + "\nkestrelwave\n" +
                   QSysInfo::machineHostName().toUtf8() + "\n");
    }
    EXPECT_EQ(RemoveLeftWorkFiles(platform, settings.path()), 1);
    EXPECT_FALSE(QFile::exists(work));
    EXPECT_EQ(FilesIn(settings.path()), QStringList{});
}

// The folders keep every byte of their names; anything but a journal of the program's own
// form names no file.
TEST(WorkJournal, TheTextKeepsAnyFolderNameAndABrokenOneNamesNothing) {
    const WorkJournalEntry entry{
        ".kw-3f_a_",
        {"/music/new\nline %41/", "/" + DecodeNativeName(QByteArray("\xff\xfe/")), "C:\\Music\\"}};
    EXPECT_EQ(ReadWorkJournalText(WorkJournalText(entry)), entry);

    const QByteArray head = "kestrelwave work journal 1\n";
    for (const QByteArray& text : {
             QByteArray("kestrelwave work journal 2\nprefix .kw-3f_a_\nfolder /m/\n"),
             head + "folder /m/\n",
             head + "prefix .kw-\nfolder /m/\n",
             head + "prefix .kw-3f_a_..%2F..%2F\nfolder /m/\n",
             head + "prefix .kw-3f_a\nfolder /m/\n",
             head + "prefix %2E%6B%77-3F_a_\nfolder /m/\n",
             head + "prefix .kw-3f_a_\nfolder music/\n",
             head + "prefix .kw-3f_a_\nremove /m/\n",
         }) {
        EXPECT_EQ(ReadWorkJournalText(text), std::nullopt) << text.toStdString();
    }
}

// A batch keeps its journal from before its first coder until its end.
class RunnerJournal : public RunnerFixture {};

TEST_F(RunnerJournal, ABatchKeepsItsJournalWhileItRuns) {
    TempFolder settings;
    runner.setJournalFolder(settings.path());
    ASSERT_TRUE(startBatch(names(2), flacSetup()));
    ASSERT_TRUE(runner.journal().isOpen());
    // Closed before the batch ends: Windows removes no file that is open.
    QFile file(runner.journal().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto entry = ReadWorkJournalText(file.readAll());
    file.close();
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->folders, QStringList{kFolder});
    EXPECT_TRUE(runner.plan(0).workOutput.startsWith(kFolder + entry->workPrefix));
    EXPECT_TRUE(runner.plan(1).workOutput.startsWith(kFolder + entry->workPrefix));
    tick();
    finishSlot(1, 100000);
    finishSlot(2, 100000);
    tick();
    EXPECT_FALSE(runner.isRunning());
    EXPECT_EQ(FilesIn(settings.path()), QStringList{});
}

}  // namespace
}  // namespace kw::test
