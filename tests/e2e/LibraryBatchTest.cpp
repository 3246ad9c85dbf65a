// A whole library in one batch: a tree of real FLAC files listed with its subfolders, converted
// to MP3 by Debian's coders with the source folders mirrored below an output folder, stopped
// half way and started again.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QDirIterator>
#include <QEventLoop>
#include <QTimer>

#include "ConversionE2E.h"
#include "FakeFileListHost.h"
#include "TestSystem.h"
#include "browser/FileList.h"
#include "conversion/OutputNaming.h"

namespace kw::test {
namespace {

// The tree's files below the music folder; the title tag of each is its path.
const QStringList kLibrary = {
    "Artist A/Album 1/Disc 1/01 Intro.flac", "Artist A/Album 1/Disc 1/02 Song.flac",
    "Artist A/Album 1/Disc 2/01 Coda.flac",  "Artist A/Album 2/Disc 1/01 One.flac",
    "Artist B/Album/Disc 1/01 First.flac",   "Artist B/Album/Disc 1/02 Second.flac",
    "Artist B/Album/Disc 2/01 Third.flac",   "Loose.flac",
};

struct Written {
    qint64 inode = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Written&) const = default;
};

Written writtenOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {static_cast<qint64>(info.st_ino),
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

class LibraryBatch : public ::testing::Test {
protected:
    void SetUp() override {
        KW_SKIP_ON_WINDOWS("POSIX links and permissions; the coders of Debian");
        if (const QString why = RealCodersMissing({"flac", "lame"}); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(FillCodecFolder(folder));
        for (const QString& name : kLibrary) makeFlac(name);
        makeFlac("Artist C/Locked/01 Hidden.flac");
        const QString music = folder.musicFolder();
        ASSERT_TRUE(QFile::link("../..", music + "Artist A/Album 1/Disc 1/Again"));
        // Readable by anyone but the locked folder, for the listing without privileges.
        const QString root = QFileInfo(music + "..").canonicalFilePath();
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadOther | QFileDevice::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(root, open));
        ASSERT_TRUE(QFile::setPermissions(music + "Artist C/Locked", QFileDevice::WriteOwner));
    }
    void TearDown() override {
        QFile::setPermissions(
            folder.musicFolder() + "Artist C/Locked",
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void makeFlac(const QString& name) {
        const QString path = folder.musicFolder() + name;
        ASSERT_TRUE(MakeCodedFile(folder, path, 1.0));
        ASSERT_TRUE(WriteTagLibFields(path, {{"TITLE", name}, {"ARTIST", "Library"}}));
    }
    BatchSource sourceOf(const FileList& list) const {
        BatchSource source;
        for (int row = 0; row < list.model().count(); ++row) {
            source.rows.append({list.model().fileName(row), list.model().cellText(row, 4), false,
                                list.model().isTrack(row)});
        }
        source.allFiles = true;
        source.cmbCbrText = "192 kbps";
        source.listedFolder = list.ListedFolder();
        source.processorCount = 1;  // one job after the other, so a stop comes between two
        source.toolFolder = folder.codecFolder();
        source.naming = {false, output.path(), PatternPresets().first().pattern};
        source.skipExisting = true;
        return source;
    }
    CoderSetup mp3Setup() const {
        EncoderOptions options;
        options.cmbPreset = "--preset standard";
        return *EncodeSetup(CodecKind::Mp3, options, false);
    }
    QStringList jobsWith(JobStatus status) const {
        QStringList names;
        for (const ConversionJob& job : runner.model().jobs()) {
            if (job.status == status) names << job.fileName;
        }
        return names;
    }
    // Every file below the output folder, hidden ones too, relative to it.
    QStringList outputFiles() const {
        QStringList names;
        QDirIterator it(output.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) names << it.next().mid(output.path().size());
        names.sort();
        return names;
    }
    static QString mp3Of(const QString& name) { return name.chopped(5) + ".mp3"; }

    PortableFolder folder;
    TempFolder output;
    QtPlatform platform;
    FakeConversionHost conversionHost;
    BatchRunner runner{platform, conversionHost};
    FakeFileListHost listHost;
    FileList list{platform, listHost};
};

TEST_F(LibraryBatch, MirrorsTheTreeAndGoesOnWhereAStoppedBatchEnded) {
    list.setTypeFilter(TypeFilter::Lossless);
    list.setIncludeSubfolders(true);
    list.setBrowseFolder(folder.musicFolder());
    {
        PermissionsApply permissions;
        ASSERT_TRUE(permissions.ok());
        list.FillFileList();
    }
    QStringList listed;
    for (int row = 0; row < list.model().count(); ++row) listed << list.model().fileName(row);
    EXPECT_EQ(listed, kLibrary);
    EXPECT_EQ(list.unreadableFolders(), QStringList{"Artist C/Locked"});
    const BatchSource source = sourceOf(list);

    // The first run is stopped once half the jobs are done.
    ASSERT_TRUE(runner.PrepareBatch(mp3Setup(), source));
    ASSERT_EQ(runner.model().jobCount(), kLibrary.size());
    int done = 0;
    QEventLoop half;
    QObject::connect(&runner, &BatchRunner::jobEnded, &half, [&](int, const JobVerdict& verdict) {
        if (verdict.status == JobStatus::Done && ++done == kLibrary.size() / 2) half.quit();
    });
    QTimer::singleShot(240000, &half, &QEventLoop::quit);
    half.exec();
    runner.stop();
    ASSERT_TRUE(RunUntilEnded(runner));
    const QStringList first = jobsWith(JobStatus::Done);
    ASSERT_GE(first.size(), kLibrary.size() / 2);
    ASSERT_LT(first.size(), kLibrary.size());
    EXPECT_EQ(jobsWith(JobStatus::Done).size() + jobsWith(JobStatus::Break).size(),
              kLibrary.size());
    QStringList firstOutputs;
    QMap<QString, Written> written;
    for (const QString& name : first) {
        firstOutputs << mp3Of(name);
        written.insert(name, writtenOf(output.path() + mp3Of(name)));
    }
    firstOutputs.sort();
    EXPECT_EQ(outputFiles(), firstOutputs);  // no work file, nothing of a stopped job
    runner.close();

    // The second run plans only what the first left, and says how many it skipped.
    ASSERT_TRUE(runner.PrepareBatch(mp3Setup(), source));
    QStringList second;
    for (const ConversionJob& job : runner.model().jobs()) second << job.fileName;
    QStringList rest = kLibrary;
    for (const QString& name : first) rest.removeAll(name);
    EXPECT_EQ(second, rest);
    EXPECT_EQ(
        runner.display().lblNote,
        QStringLiteral("%1 files left out: the output exists and is newer").arg(first.size()));
    ASSERT_TRUE(RunUntilEnded(runner));
    EXPECT_EQ(jobsWith(JobStatus::Done), rest);

    // Every file has its output at its own path below the output folder, with its tags; the
    // outputs of the first run were not written again.
    QStringList all;
    for (const QString& name : kLibrary) all << mp3Of(name);
    all.sort();
    EXPECT_EQ(outputFiles(), all);
    for (const QString& name : kLibrary) {
        const QString path = output.path() + mp3Of(name);
        const TagLib::FileRef file(QFile::encodeName(path).constData());
        ASSERT_FALSE(file.isNull()) << path.toStdString();
        EXPECT_EQ(QString::fromStdString(file.tag()->title().to8Bit(true)), name);
        EXPECT_EQ(QString::fromStdString(file.tag()->artist().to8Bit(true)), "Library");
        EXPECT_GT(file.audioProperties()->lengthInMilliseconds(), 900) << path.toStdString();
    }
    for (auto it = written.begin(); it != written.end(); ++it)
        EXPECT_EQ(writtenOf(output.path() + mp3Of(it.key())), *it) << it.key().toStdString();

    // A third start finds nothing left to do.
    runner.close();
    EXPECT_FALSE(runner.PrepareBatch(mp3Setup(), source));
}

}  // namespace
}  // namespace kw::test
