#include <gtest/gtest.h>

#include <QFile>

#include "TempFolder.h"
#include "conversion/WavCut.h"

namespace kw::test {
namespace {

// A WAV file with a LIST chunk of odd length (and its pad byte) before its "fmt " chunk, the
// numbers 0, 1, 2… as its audio bytes and a chunk after the audio.
QByteArray WavOf(quint16 channels, quint16 bits, quint32 dataBytes, quint32 declaredBytes) {
    const quint16 block = channels * bits / 8;
    QByteArray format =
        le16(1) + le16(channels) + le32(44100) + le32(44100 * block) + le16(block) + le16(bits);
    QByteArray data;
    for (quint32 i = 0; i < dataBytes; ++i) data += char(i);
    QByteArray body = "WAVELIST" + le32(3) + "abc" + '\0' + "fmt " + le32(16) + format + "data" +
                      le32(declaredBytes) + data;
    if (declaredBytes == dataBytes) {
        if (dataBytes & 1) body += '\0';
        body += "junk" + le32(2) + "zz";
    }
    return "RIFF" + le32(static_cast<quint32>(body.size())) + body;
}

QByteArray Numbers(int from, int to) {
    QByteArray bytes;
    for (int i = from; i < to; ++i) bytes += char(i);
    return bytes;
}

// The cut keeps the format as it was and the frames asked for, pads an odd chunk, and takes
// an end past the audio, or a stream writer's open size, as the end.
TEST(CutWav, WritesTheFramesAskedForInTheSourcesFormat) {
    TempFolder folder;
    const struct {
        const char* name;
        QByteArray source;
        qint64 start;
        std::optional<qint64> end;
        QByteArray audio;  // empty: the cut fails and leaves nothing
    } cases[] = {
        {"odd 8-bit mono", WavOf(1, 8, 9, 9), 2, 5, Numbers(2, 5)},
        {"to the end", WavOf(1, 8, 9, 9), 6, std::nullopt, Numbers(6, 9)},
        {"end past the audio", WavOf(1, 8, 9, 9), 6, 100, Numbers(6, 9)},
        {"16-bit stereo frames", WavOf(2, 16, 40, 40), 1, 3, Numbers(4, 12)},
        {"open size", WavOf(2, 16, 40, 0xFFFFFFFF), 8, std::nullopt, Numbers(32, 40)},
        {"start at the end", WavOf(1, 8, 9, 9), 9, std::nullopt, {}},
        {"no WAV", QByteArray("RIFX") + QByteArray(60, 'x'), 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString source = folder.writeFile("source.wav", c.source);
        const QString target = folder.filePath("cut.wav");
        QFile::remove(target);
        const QString failure = CutWav(source, c.start, c.end, target);
        if (c.audio.isEmpty()) {
            EXPECT_FALSE(failure.isEmpty());
            EXPECT_FALSE(QFile::exists(target));
            continue;
        }
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray cut = file.readAll();
        const QByteArray format = c.source.mid(c.source.indexOf("fmt "), 24);
        const QByteArray pad = c.audio.size() & 1 ? QByteArray(1, '\0') : QByteArray();
        const QByteArray body =
            "WAVE" + format + "data" + le32(static_cast<quint32>(c.audio.size())) + c.audio + pad;
        EXPECT_EQ(cut, "RIFF" + le32(static_cast<quint32>(body.size())) + body);
    }
}

}  // namespace
}  // namespace kw::test
