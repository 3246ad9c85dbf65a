#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "TempFolder.h"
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

// What the location field opens, and why not when it opens nothing.
TEST(LocationField, OpensFoldersAndFilesAndSaysWhyNot) {
    test::TempFolder folder;
    folder.writeFile("Music/a.flac", {});
    test::FakePlatform platform(PathFlavour::Posix);
    platform.useRealFileSystem();
    platform.setHomeFolder(folder.filePath("Music"));
    const auto open = [&](const QString& typed) {
        return ResolveLocation(platform, typed, UiLanguage::English);
    };
    LocationAnswer answer = open("  " + folder.filePath("Music") + "  ");
    ASSERT_TRUE(answer.request);
    EXPECT_EQ(answer.request->folder, folder.filePath("Music/"));
    EXPECT_TRUE(answer.request->fileName.isEmpty());

    answer = open("~/a.flac");
    ASSERT_TRUE(answer.request);
    EXPECT_EQ(answer.request->folder, folder.filePath("Music/"));
    EXPECT_EQ(answer.request->fileName, "a.flac");
    EXPECT_EQ(answer.request->filterButton, 11);
    answer = open("~");
    ASSERT_TRUE(answer.request);
    EXPECT_EQ(answer.request->folder, folder.filePath("Music/"));

    EXPECT_EQ(open(folder.filePath("Music/b.flac")).reason,
              folder.filePath("Music/b.flac") + ": no such folder");
    EXPECT_EQ(open("Music").reason, "Music: type the whole path");
    EXPECT_EQ(ResolveLocation(platform, "Music", UiLanguage::Russian).reason,
              QString::fromUtf8("Music: введите полный путь"));
    EXPECT_FALSE(open("   ").request);
    EXPECT_TRUE(open("   ").reason.isEmpty());
}

}  // namespace
}  // namespace kw
