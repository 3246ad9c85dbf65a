/*
 * Checks how text from outside becomes a place to open: dropped URI lists turn into local paths,
 * and typed locations turn into either a request with folder, file name and filter button or a
 * reason for refusing. The location tests write real files to a temporary folder and let the fake
 * platform look at the real file system, so the answers depend on what exists on disk.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "FakePlatform.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "app/Location.h"
#include "platform/NativeName.h"

namespace kw {
namespace {

TEST(UriList, FileManagersDropsGiveLocalPaths) {
    struct Case {
        PathFlavour flavour;
        QByteArray list;
        QStringList paths;
    };
    // The cases cover a comment line, an escaped space, the host "localhost", which is dropped
    // from the path, and another host or scheme, which gives no path at all. %D0%9C is UTF-8,
    // while the lone byte %E9 is not and has to come out as DecodeNativeName gives it. For Windows
    // the slash before the drive goes and the others turn into backslashes.
    const Case cases[] = {
        {PathFlavour::Posix,
         "# comment\r\nfile:///home/u/My%20Music\r\nfile://localhost/srv/a.flac\r\n",
         {"/home/u/My Music", "/srv/a.flac"}},
        {PathFlavour::Posix, "file://elsewhere/x\nhttps://example.org/a.mp3\n\n", {}},
        {PathFlavour::Posix, "file:///m/%D0%9C%D1%83", {QString::fromUtf8("/m/Му")}},
        {PathFlavour::Posix, "file:///m/caf%E9", {DecodeNativeName(QByteArray("/m/caf\xe9"))}},
        {PathFlavour::Windows, "file:///C:/Music/A%20B\r\n", {R"(C:\Music\A B)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathsOfUriList(c.list, PathStyle(c.flavour)), c.paths) << c.list.constData();
}

// What the location field opens, and why not when it opens nothing. Paths come back in the
// system's own form.
TEST(LocationField, OpensFoldersAndFilesAndSaysWhyNot) {
    test::TempFolder folder;
    folder.writeFile("Music/a.flac", {});
    test::FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    const auto native = [&](const QString& name) {
        return QDir::toNativeSeparators(folder.filePath(name));
    };
    // With Music as the home folder, "~" has to open that folder and "~/a.flac" the file inside
    // it.
    platform.setHomeFolder(native("Music"));
    const auto open = [&](const QString& typed) {
        return ResolveLocation(platform, typed, UiLanguage::English);
    };
    // Blanks around the path are ignored, and the folder comes back with a closing separator
    // although none was typed.
    LocationAnswer answer = open("  " + native("Music") + "  ");
    ASSERT_TRUE(answer.request);
    EXPECT_EQ(answer.request->folder, native("Music/"));
    EXPECT_TRUE(answer.request->fileName.isEmpty());

    answer = open("~/a.flac");
    ASSERT_TRUE(answer.request);
    EXPECT_EQ(answer.request->folder, native("Music/"));
    EXPECT_EQ(answer.request->fileName, "a.flac");
    // A file brings the filter that lists it; 11 is the button for lossless files.
    EXPECT_EQ(answer.request->filterButton, 11);
    answer = open("~");
    ASSERT_TRUE(answer.request);
    EXPECT_EQ(answer.request->folder, native("Music/"));

    // Music exists but b.flac does not, and the answer still speaks of a folder, with the whole
    // path as typed.
    EXPECT_EQ(open(native("Music/b.flac")).reason, native("Music/b.flac") + ": no such folder");
    EXPECT_EQ(open("Music").reason, "Music: type the whole path");
    EXPECT_EQ(ResolveLocation(platform, "Music", UiLanguage::Russian).reason,
              QString::fromUtf8("Music: введите полный путь"));
    // Blank input is no mistake: it gives no request and no reason either.
    EXPECT_FALSE(open("   ").request);
    EXPECT_TRUE(open("   ").reason.isEmpty());
}

// Windows takes a path in any case, with "/" or "\" between the names, and opens it as the
// system spells it, so that the tree, which holds the stored names, can walk to it.
TEST(LocationField, AWindowsPathInAnotherCaseOpensAsTheSystemSpellsIt) {
    if (!test::kWindows) GTEST_SKIP() << "a POSIX name has one spelling";
    test::TempFolder folder;
    folder.writeFile("My Music/Rock Live/a.flac", {});
    test::FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    const QString stored = QDir::toNativeSeparators(folder.filePath("My Music/Rock Live/"));
    const QString lower = stored.toLower();
    // The lowered path is tried with its closing separator, without it, with forward slashes, and
    // with a file name in capitals. The first three must give the stored folder and no file, the
    // last also the stored name "a.flac".
    const struct {
        QString typed;
        QString fileName;
    } cases[] = {
        {lower, {}},
        {lower.chopped(1), {}},
        {QDir::fromNativeSeparators(lower), {}},
        {lower + "A.FLAC", "a.flac"},
    };
    for (const auto& c : cases) {
        const LocationAnswer answer = ResolveLocation(platform, c.typed, UiLanguage::English);
        ASSERT_TRUE(answer.request) << c.typed.toStdString() << ": " << answer.reason.toStdString();
        EXPECT_EQ(answer.request->folder, stored) << c.typed.toStdString();
        EXPECT_EQ(answer.request->fileName, c.fileName) << c.typed.toStdString();
    }
    EXPECT_EQ(ResolveLocation(platform, lower + "gone", UiLanguage::English).reason,
              lower + "gone: no such folder")
        << "a path that is not there is reported as typed";
    // A start argument or a handed-over path takes the same spelling.
    for (const auto& c : cases) {
        // StartRequestOf gets only the path style, so it works on the text alone; SpelledRequest
        // gets the platform and puts the stored spelling in.
        const std::optional<StartRequest> request =
            SpelledRequest(platform, StartRequestOf({c.typed}, platform.pathStyle()));
        ASSERT_TRUE(request) << c.typed.toStdString();
        EXPECT_EQ(request->folder, stored) << c.typed.toStdString();
        EXPECT_EQ(request->fileName, c.fileName) << c.typed.toStdString();
    }
}

}  // namespace
}  // namespace kw
