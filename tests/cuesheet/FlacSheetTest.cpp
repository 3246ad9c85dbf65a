/*
 * Checks that ReadFlacSheet finds a cue sheet in a FLAC file's metadata, whether kept as text in a
 * comment or as a binary CUESHEET block. One test builds its files from bytes, the other has flac
 * and metaflac write them. Both reduce the result with summary(), which prints positions as
 * samples at 44100 Hz, so frames from text and samples from a block compare alike.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "FlacBytes.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "cuesheet/FlacSheet.h"

namespace kw {
namespace {

using test::FlacBlock;
using test::FlacComment;

QByteArray be(quint64 value, int bytes) { return test::BigEndian(value, bytes); }

struct BlockTrack {
    quint64 offset;
    int number;
    QList<std::pair<int, quint64>> indexes;  // number, offset from the track's
};

QByteArray cueSheetBlock(const QList<BlockTrack>& tracks) {
    // The catalog number is padded to a fixed 128 bytes because the fields after it are found by
    // position alone.
    QByteArray body = QByteArray("0724384960650").leftJustified(128, '\0') + be(88200, 8) +
                      QByteArray(1, '\x80') + QByteArray(258, '\0') +
                      QByteArray(1, static_cast<char>(tracks.size()));
    for (const BlockTrack& t : tracks) {
        // A track takes 36 bytes before its indexes and each index 12. The count byte comes from
        // the list itself, so it matches what follows.
        body += be(t.offset, 8) + static_cast<char>(t.number) + QByteArray("GBAYE7300001") +
                QByteArray(1, '\0') + QByteArray(13, '\0') + static_cast<char>(t.indexes.size());
        for (const auto& [number, offset] : t.indexes)
            body += be(offset, 8) + static_cast<char>(number) + QByteArray(3, '\0');
    }
    return FlacBlock(5, body);
}

// Only this text has titles, which shows where a sheet was read from. It ends with a line end so
// that more tracks can be appended.
const QByteArray kSheetText =
    "PERFORMER \"Band\"\nFILE \"Album.wav\" WAVE\nTRACK 01 AUDIO\nTITLE \"One\"\nINDEX 01 "
    "00:00:00\nTRACK 02 AUDIO\nTITLE \"Two\"\nINDEX 00 00:01:00\nINDEX 01 00:01:30\n";

QString summary(const std::optional<CueSheet>& sheet) {
    if (!sheet) return QStringLiteral("none");
    QStringList parts;
    for (const CueTrack& t : sheet->tracks) {
        // -1 marks a missing index, as 0 is a real position.
        parts << QStringLiteral("%1 %2 [%3] %4 %5")
                     .arg(t.number)
                     .arg(t.type, t.title)
                     .arg(t.index00 ? t.index00->sampleAt(44100) : -1)
                     .arg(t.index01 ? t.index01->sampleAt(44100) : -1);
    }
    return parts.join(QStringLiteral(" | "));
}

TEST(FlacSheet, TheCommentOrTheBlockWhereverTheyStand) {
    const QByteArray head = test::FlacHead(44100, 2, 44100 * 4);
    const QByteArray picture = FlacBlock(6, QByteArray(300 * 1024, 'p'));  // beyond the first read
    const QByteArray text = FlacComment({"TITLE=x", "cuesheet=" + kSheetText});
    // Index offsets count from their track: track 2's index 1 is at 44100 + 588 * 30 = 61740, the
    // same place as 00:01:30 in the text. Entry 170 marks the end of the audio, has no index and
    // must not come out as a track.
    const QByteArray sheetBlock = cueSheetBlock({{0, 1, {{1, 0}}},
                                                 {44100, 2, {{0, 0}, {1, 588 * 30}, {2, 588 * 60}}},
                                                 {44100 * 4, 170, {}}});
    const QByteArray end = test::FlacEnd();
    const QString fromText = "1 AUDIO [One] -1 0 | 2 AUDIO [Two] 44100 61740";
    const QString fromBlock = "1 AUDIO [] -1 0 | 2 AUDIO [] 44100 61740";
    struct Case {
        const char* what;
        QByteArray file;
        QString summary;
    };
    // The last case cuts 10 bytes off the comment block, so its stated length runs past the file's
    // end.
    const Case cases[] = {
        {"comment first", head + text + picture + end, fromText},
        {"comment after a large picture", head + picture + text + end, fromText},
        {"block only", head + sheetBlock + picture + end, fromBlock},
        {"the comment's titles win over the block", head + sheetBlock + text + end, fromText},
        {"no sheet", head + FlacComment({"TITLE=x"}) + picture + end, "none"},
        {"no FLAC file", "RIFF" + head.mid(4) + text, "none"},
        {"a block longer than the file", head + text.left(text.size() - 10), "none"},
    };
    test::TempFolder folder;
    for (const Case& c : cases) {
        const QString path = folder.writeFile("Album.flac", c.file);
        EXPECT_EQ(summary(ReadFlacSheet(path, "Album.flac")), c.summary) << c.what;
    }
    const QString path = folder.writeFile("Album.flac", head + sheetBlock + end);
    const auto sheet = ReadFlacSheet(path, "Album.flac");
    // The optional is dereferenced below, so the test must stop here without a sheet.
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->catalog, "0724384960650");
    EXPECT_EQ(sheet->tracks.value(1).isrc, "GBAYE7300001");
    EXPECT_EQ(sheet->files.value(0).name, "Album.flac");
}

// Sheets put into real files by Debian's flac (a CUESHEET block) and metaflac (a comment).
TEST(FlacSheet, SheetsWrittenByTheFlacTools) {
    KW_SKIP_ON_WINDOWS("the FLAC tools of the tests are Debian's");
    const QString flac = QStandardPaths::findExecutable("flac");
    const QString metaflac = QStandardPaths::findExecutable("metaflac");
    ASSERT_FALSE(flac.isEmpty() || metaflac.isEmpty()) << "flac and metaflac are needed";
    test::TempFolder folder;
    QByteArray noise(44100 * 4 * 3, '\0');
    // The fixed seed gives the same noise in each run.
    QRandomGenerator random(7);
    for (char& byte : noise) byte = static_cast<char>(random.bounded(256));
    // Only the 44 header bytes of MakeWav are kept; 3 seconds of 16-bit stereo noise, 529200
    // bytes, follow as audio.
    folder.writeFile(
        "Album.wav",
        test::MakeWav(2, 44100, 16, static_cast<quint32>(noise.size())).left(44) + noise);
    folder.writeFile("Album.cue", kSheetText + "TRACK 03 AUDIO\nINDEX 01 00:02:00\n");
    const auto run = [&](const QString& tool, const QStringList& args) {
        QProcess process;
        // The tools get bare file names, which resolve in this folder.
        process.setWorkingDirectory(folder.path());
        process.start(tool, args);
        ASSERT_TRUE(process.waitForFinished(120000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    };
    // The block flac writes keeps positions but no titles, hence the empty brackets.
    run(flac, {"--silent", "--cuesheet=Album.cue", "-o", "Album.flac", "Album.wav"});
    EXPECT_EQ(summary(ReadFlacSheet(folder.filePath("Album.flac"), "Album.flac")),
              "1 AUDIO [] -1 0 | 2 AUDIO [] 44100 61740 | 3 AUDIO [] -1 88200");
    // The file now holds both block and comment, and the titles show that the comment wins.
    run(metaflac, {"--set-tag-from-file=CUESHEET=Album.cue", "Album.flac"});
    EXPECT_EQ(summary(ReadFlacSheet(folder.filePath("Album.flac"), "Album.flac")),
              "1 AUDIO [One] -1 0 | 2 AUDIO [Two] 44100 61740 | 3 AUDIO [] -1 88200");
}

}  // namespace
}  // namespace kw
