/*
 * Builds audio files with oversized tags and measures how much memory one conversion of each
 * takes. The fixture makes an untagged FLAC and MP3 from the same noise, and each test derives its
 * own heavily tagged file from one of them. Both the plain and the tagged file then go through a
 * child program whose printed status, note and peak memory are parsed back into an outcome. Each
 * conversion needs its own process because the peak a process reports never falls again. The tests
 * compare the two peaks, then check the note and what reached the output.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include "ConversionE2E.h"
#include "tags/TagCopy.h"

namespace kw::test {
namespace {

// Sources whose tags would take hundreds of MB if read whole, converted by a real batch in a
// child process each: the audio converts, the note names what was left out, and the
// process's peak memory stays near that of the same conversion of an untagged source.
class TagMemory : public ::testing::Test {
protected:
    // Absent tools or an absent script skip the test, but a child program that was not built fails
    // it.
    void SetUp() override {
        const QString script =
            qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder";
        if (!QFile::exists(script))
            GTEST_SKIP() << "packaging/linux/fill-codec-folder is not in this source tree";
        for (const char* tool : {"flac", "metaflac", "lame"}) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        child = qEnvironmentVariable("KW_BUILD_DIR") + "/tests-bin/tag_memory_child";
        ASSERT_TRUE(QFile::exists(child)) << child.toStdString();
        QProcess fill;
        fill.start("/bin/bash", {script, folder.codecFolder()});
        ASSERT_TRUE(fill.waitForFinished(60000));
        ASSERT_EQ(fill.exitCode(), 0) << fill.readAllStandardError().toStdString();
        const QString wav = folder.writeNoiseWav("noise.wav", 3);
        run("flac", {"-s", "-f", "-o", music("base.flac"), wav});
        run("lame", {"--silent", wav, music("base.mp3")});
    }
    QString music(const QString& name) const { return folder.musicFolder() + name; }
    // An ASSERT here leaves only this function: the caller goes on, with the failure recorded.
    void run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        ASSERT_TRUE(p.waitForFinished(300000)) << program.toStdString();
        ASSERT_EQ(p.exitCode(), 0)
            << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    }
    struct Outcome {
        int status = -1;
        QString note;
        qint64 peakKb = 0;
    };
    // ADD_FAILURE stands in for ASSERT, which cannot be used in a function that returns a value.
    // On failure the defaults come back, with a peak of 0.
    Outcome convert(const QString& file, const QString& target) {
        QProcess p;
        p.start(child, {folder.codecFolder(), folder.musicFolder(), file, target});
        Outcome outcome;
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            ADD_FAILURE() << file.toStdString() << ": " << p.readAllStandardError().toStdString();
            return outcome;
        }
        for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            // The offsets are the prefix lengths, 7, 5 and 12, each with its space, so a row
            // without a note gives an empty string.
            if (line.startsWith("status ")) outcome.status = line.mid(7).toInt();
            if (line.startsWith("note ")) outcome.note = line.mid(5);
            if (line.startsWith("peak-rss-kb ")) outcome.peakKb = line.mid(12).toLongLong();
        }
        return outcome;
    }
    // A file of `head`, `zeros` zero bytes left as a hole, then `tail`.
    void writeWithHole(const QString& path, const QByteArray& head, qint64 zeros,
                       const QByteArray& tail) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(head), head.size());
        // Seeking past the end does not lengthen the file; writing the tail does, so the tail must
        // not be empty.
        ASSERT_TRUE(f.seek(head.size() + zeros));
        ASSERT_EQ(f.write(tail), tail.size());
    }
    void expectBounded(const Outcome& outcome, const Outcome& base, const char* what) {
        EXPECT_EQ(outcome.status, static_cast<int>(JobStatus::Done)) << what;
        // Two failed runs would both report 0 and pass the comparison below.
        EXPECT_GT(base.peakKb, 0);
        EXPECT_LT(outcome.peakKb - base.peakKb, kSlackKb)
            << what << ": " << outcome.peakKb << " KB against " << base.peakKb << " KB";
    }

    // In KB, as the child prints it. A hundred million bytes are about 97,656 KB, so a tag held
    // whole in memory would exceed these 65,536.
    static constexpr qint64 kSlackKb = 64 * 1024;
    static constexpr qint64 kHundredMb = 100 * 1000 * 1000;
    PortableFolder folder;
    QString child;
};

// A FLAC picture block holds at most 16 MiB, so 100 MB of pictures are a small front cover
// and six scans of 16.7 MB: only the cover is read.
TEST_F(TagMemory, AFlacWithAHundredMbOfPicturesConvertsWithItsCoverOnly) {
    QFile::copy(music("base.flac"), music("pictures.flac"));
    const QByteArray small = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(50000, 'f');
    TempFolder pictures;
    pictures.writeFile("front.jpg", small);
    // Just under the block limit of 16,777,216 bytes, and six of them make 100.2 million, enough
    // for the size check below.
    pictures.writeSparseFile("scan.jpg", QByteArray("\xFF\xD8\xFF\xE0", 4), 16700000);
    // The size 1x1x24 is spelled out because the files hold no real image from which metaflac
    // could read it.
    QStringList args = {"--set-tag=TITLE=Scanned", "--import-picture-from=3|image/jpeg||1x1x24|" +
                                                       pictures.filePath("front.jpg")};
    for (int i = 0; i < 6; ++i)
        args << "--import-picture-from=0|image/jpeg||1x1x24|" + pictures.filePath("scan.jpg");
    run("metaflac", args << music("pictures.flac"));
    ASSERT_GT(QFile(music("pictures.flac")).size(), kHundredMb);

    const Outcome base = convert("base.flac", "mp3");
    const Outcome outcome = convert("pictures.flac", "mp3");
    expectBounded(outcome, base, "pictures");
    // Scans passed over in favour of the cover are expected to leave no note.
    EXPECT_EQ(outcome.note, "");
    const std::optional<TagSet> tags = ReadTags(music("pictures.mp3"), CodecKind::Mp3);
    ASSERT_TRUE(tags && tags->cover);
    EXPECT_EQ(tags->cover->data, small);
    EXPECT_EQ(tags->fields.value("TITLE"), QStringList{"Scanned"});
}

TEST_F(TagMemory, AFlacWithAHundredThousandFieldsConvertsWithoutThem) {
    QFile::copy(music("base.flac"), music("fields.flac"));
    QByteArray lines;
    // About 2.2 MB of text in all, so it is the number of fields that is excessive here, not their
    // size.
    for (int i = 0; i < 100000; ++i) lines += "FIELD" + QByteArray::number(i) + "=some value\n";
    TempFolder list;
    run("metaflac",
        {"--import-tags-from=" + list.writeFile("fields.txt", lines), music("fields.flac")});

    const Outcome base = convert("base.flac", "mp3");
    const Outcome outcome = convert("fields.flac", "mp3");
    expectBounded(outcome, base, "fields");
    EXPECT_EQ(outcome.note,
              "Not copied: the source's Vorbis comment with 100000 fields, over the limit of "
              "10000 fields");
    const std::optional<TagSet> tags = ReadTags(music("fields.mp3"), CodecKind::Mp3);
    ASSERT_TRUE(tags);
    // FIELD1 is among the first 10000, so its absence shows that the comment is dropped whole, not
    // cut off at the limit.
    EXPECT_FALSE(tags->fields.contains("FIELD1"));
}

// ID3v2.3: the header's size is syncsafe, a frame's a plain 32-bit number.
TEST_F(TagMemory, AnMp3WithAHundredMbPictureConvertsWithoutItsTag) {
    // `size` is separate from `data` so that a frame can declare bytes that are never built in
    // memory. The ten header bytes are the id, the big-endian size and two zero flag bytes.
    const auto frame = [](const char* id, const QByteArray& data, qint64 size) {
        QByteArray header(id, 4);
        header.resize(10, '\0');
        qToBigEndian(static_cast<quint32>(size), header.data() + 4);
        return header + data;
    };
    const QByteArray title = frame("TIT2", QByteArray("\0Big", 4), 4);
    // The explicit length of 18 is needed because the text starts with a zero byte and holds more
    // of them.
    const QByteArray pictureHead("\0image/jpeg\0\3\0\xFF\xD8\xFF\xE0", 18);
    const QByteArray apic = frame("APIC", pictureHead, pictureHead.size() + kHundredMb);
    // The tag's size leaves out its own 10-byte header: 14 for the title, 28 for the picture's
    // start and the hole make 100,000,042.
    const qint64 body = title.size() + apic.size() + kHundredMb;
    QByteArray header("ID3\3\0\0", 6);
    // Seven bits to a byte, highest first: 100,000,042 becomes 47, 87, 66, 42.
    for (int shift : {21, 14, 7, 0}) header += static_cast<char>((body >> shift) & 0x7f);
    QFile audio(music("base.mp3"));
    ASSERT_TRUE(audio.open(QIODevice::ReadOnly));
    // The hole serves as the rest of the picture, so the audio begins exactly where the declared
    // tag ends.
    writeWithHole(music("cover.mp3"), header + title + apic, kHundredMb, audio.readAll());

    const Outcome base = convert("base.mp3", "flac");
    const Outcome outcome = convert("cover.mp3", "flac");
    expectBounded(outcome, base, "cover");
    // The tag is about 95.4 MiB, which the note gives as 96.
    EXPECT_EQ(outcome.note, "Not copied: the source's ID3v2 tag of 96 MB, over the limit of 16 MB");
    EXPECT_GT(QFile(music("cover.flac")).size(), 100000);
}

}  // namespace
}  // namespace kw::test
