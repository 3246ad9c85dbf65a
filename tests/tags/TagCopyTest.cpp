#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "tags/TagCopy.h"

namespace kw::test {
namespace {

// A WAV under a name in three scripts takes the tags in both its chunks and gives them back
// whole: this runs on every system the program is built for, Windows' wide file names too.
TEST(TagCopy, AWavTakesTagsAndCoverAndGivesThemBack) {
    TempFolder folder;
    const QString path =
        folder.writeFile(QString::fromUtf8("Жук 東京 שלום.wav"), MakeWav(2, 44100, 16, 44100 * 4));
    TagSet tags;
    tags.fields = {{"TITLE", {QString::fromUtf8("Песня 東京 שלום")}},
                   {"ARTIST", {QString::fromUtf8("Кино")}},
                   {"ALBUMARTIST", {"Various"}},
                   {"TRACKNUMBER", {"3"}},
                   {"TRACKTOTAL", {"12"}},
                   {"DISCNUMBER", {"1"}},
                   {"DISCTOTAL", {"2"}},
                   {"DATE", {"2021"}},
                   {"KESTRELTEST", {"custom"}}};
    tags.cover =
        CoverArt{QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(70000, 'p'), "image/png", {}};
    for (int version : {3, 4}) {
        ASSERT_EQ(WriteTags(path, CodecKind::Wav, tags, version), QString()) << version;
        const auto back = ReadTags(path, CodecKind::Wav);
        ASSERT_TRUE(back) << version;
        for (auto it = tags.fields.begin(); it != tags.fields.end(); ++it)
            EXPECT_EQ(back->fields.value(it.key()), it.value()) << it.key().toStdString();
        ASSERT_TRUE(back->cover);
        EXPECT_EQ(back->cover->data, tags.cover->data);
        EXPECT_EQ(back->cover->mimeType, "image/png");
    }
}

// Finish tasks tag outputs on several threads at once, and TagLib fills some of its tables
// on first use without a lock: the first writes of a process must not meet in there (under
// the sanitizers a meeting shows as a leak or a corrupted table).
TEST(TagCopy, TheFirstWritesOfAProcessMayRunOnManyThreadsAtOnce) {
    TempFolder folder;
    constexpr int kThreads = 16;
    std::latch start(kThreads);
    std::vector<QString> errors(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        const QString path =
            folder.writeFile(QStringLiteral("%1.wav").arg(t), MakeWav(2, 44100, 16, 4410));
        threads.emplace_back([&, t, path] {
            const TagSet tags{{{"TITLE", {QString::number(t)}}, {"ARRANGER", {"someone"}}}, {}};
            start.arrive_and_wait();
            errors[t] = WriteTags(path, CodecKind::Wav, tags, 4);
            const auto back = ReadTags(path, CodecKind::Wav);
            if (errors[t].isEmpty() &&
                (!back || back->fields.value("TITLE") != QStringList{QString::number(t)}))
                errors[t] = "read back wrong";
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(errors[t], QString()) << t;
}

TEST(TagCopy, NumbersAndTotalsTakeOneForm) {
    const struct {
        QMap<QString, QStringList> in;
        QMap<QString, QStringList> out;
    } cases[] = {
        {{{"TRACKNUMBER", {"3/12"}}}, {{"TRACKNUMBER", {"3"}}, {"TRACKTOTAL", {"12"}}}},
        {{{"TRACKNUMBER", {"3"}}, {"TOTALTRACKS", {"12"}}},
         {{"TRACKNUMBER", {"3"}}, {"TRACKTOTAL", {"12"}}}},
        {{{"DISCNUMBER", {" 1 / 2 "}}}, {{"DISCNUMBER", {"1"}}, {"DISCTOTAL", {"2"}}}},
        {{{"TRACKNUMBER", {"/9"}}}, {{"TRACKTOTAL", {"9"}}}},
        {{{"TRACKNUMBER", {"4/"}}}, {{"TRACKNUMBER", {"4"}}}},
    };
    for (const auto& c : cases) {
        QMap<QString, QStringList> fields = c.in;
        SplitNumberFields(fields);
        EXPECT_EQ(fields, c.out) << c.in.firstKey().toStdString();
    }
}

TEST(TagCopy, AnOutputThatCannotBeOpenedSaysWhy) {
    TempFolder folder;
    const TagSet tags{{{"TITLE", {"x"}}}, {}};
    for (CodecKind kind : {CodecKind::Mp3, CodecKind::Flac, CodecKind::Wav, CodecKind::Mpc})
        EXPECT_FALSE(WriteTags(folder.path() + "gone.x", kind, tags, 3).isEmpty());
    const QString path = folder.writeFile("a.tak", QByteArray(5000, 'x'));
    EXPECT_EQ(WriteTags(path, CodecKind::Tak, tags, 3), "TAK files are not tagged");
}

}  // namespace
}  // namespace kw::test
