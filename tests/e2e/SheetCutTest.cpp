// The tracks of a CUE sheet cut from their image by the real coders, each compared with the
// same range cut by sox from the image's PCM, and their tags read back with TagLib.
#include <gtest/gtest.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <functional>

#include "ConversionE2E.h"
#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "app/ConversionInputs.h"
#include "browser/FileList.h"
#include "tags/TagCopy.h"

namespace kw::test {
namespace {

constexpr qint64 kSamplesPerFrame = 44100 / 75;

// Every index falls inside a CD frame's worth of odd samples; the pregaps (INDEX 00) belong
// to the track before, INDEX 02 is a mark within a track, and track 1 starts after a
// hidden part. Titles are in Cyrillic so that a misread coding shows.
const QString kSheet = QString::fromUtf8(
    "REM GENRE Noise\r\n"
    "REM DATE 2024\r\n"
    "REM COMMENT \"cut test\"\r\n"
    "REM DISCNUMBER 1\r\n"
    "REM TOTALDISCS 2\r\n"
    "PERFORMER \"Группа Шум\"\r\n"
    "TITLE \"Пластинка\"\r\n"
    "FILE \"Album.wav\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n"
    "    TITLE \"Первая песня\"\r\n"
    "    INDEX 01 00:00:33\r\n"
    "  TRACK 02 AUDIO\r\n"
    "    TITLE \"Вторая \"громкая\" песня\"\r\n"
    "    PERFORMER \"Гость\"\r\n"
    "    SONGWRITER \"Автор\"\r\n"
    "    ISRC RUA011500001\r\n"
    "    INDEX 00 00:02:10\r\n"
    "    INDEX 01 00:02:47\r\n"
    "    INDEX 02 00:03:05\r\n"
    "  TRACK 03 AUDIO\r\n"
    "    TITLE \"Третья\"\r\n"
    "    INDEX 00 00:04:70\r\n"
    "    INDEX 01 00:05:01\r\n");

struct ExpectedTrack {
    QString outputBase;
    QString title;
    QString artist;
    qint64 start;
    std::optional<qint64> end;
};

const QList<ExpectedTrack> kTracks = {
    {QString::fromUtf8("01 Первая песня"), QString::fromUtf8("Первая песня"),
     QString::fromUtf8("Группа Шум"), 33 * kSamplesPerFrame, (2 * 75 + 47) * kSamplesPerFrame},
    {QString::fromUtf8("02 Вторая \"громкая\" песня"),
     QString::fromUtf8("Вторая \"громкая\" песня"), QString::fromUtf8("Гость"),
     (2 * 75 + 47) * kSamplesPerFrame, (5 * 75 + 1) * kSamplesPerFrame},
    {QString::fromUtf8("03 Третья"), QString::fromUtf8("Третья"), QString::fromUtf8("Группа Шум"),
     (5 * 75 + 1) * kSamplesPerFrame, std::nullopt},
};

// Windows-1251 of text in Latin and Cyrillic letters.
QByteArray Cp1251(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            bytes += static_cast<char>(u);
        else if (u >= 0x0410 && u <= 0x044F)
            bytes += static_cast<char>(0xC0 + (u - 0x0410));
        else if (u == 0x0401)
            bytes += '\xA8';
        else if (u == 0x0451)
            bytes += '\xB8';
        else
            bytes += '?';
    }
    return bytes;
}

struct SheetCoding {
    const char* name;
    QByteArray (*bytes)(const QString&);
};
const SheetCoding kCodings[] = {
    {"UTF-8 with BOM", [](const QString& text) { return "\xEF\xBB\xBF" + text.toUtf8(); }},
    {"Windows-1251", &Cp1251},
};

// The PCM of a WAV file: its "data" chunk.
QByteArray PcmOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        if (bytes.mid(at, 4) == "data") return bytes.mid(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

bool RunProgram(const QString& program, const QStringList& arguments, QString* error = nullptr) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) return false;
    if (error) *error = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct ImageCase {
    const char* extension;
    TypeFilter filter;
    QStringList tools;  // the system tools the case needs
    // Makes the image `target` from the WAV `source`.
    std::function<bool(const QString& source, const QString& target)> make;
    int bits = 16;  // of the image's samples
};

void PrintTo(const ImageCase& image, std::ostream* out) {
    *out << image.extension << " " << image.bits << " bits";
}

class SheetCut : public ::testing::TestWithParam<ImageCase> {
protected:
    void SetUp() override {
        const QString script =
            qEnvironmentVariable("KW_SOURCE_DIR") + "/packaging/linux/fill-codec-folder";
        QStringList tools = GetParam().tools;
        tools << "sox"
              << "flac";
        for (const QString& tool : tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool.toStdString() << " is not installed";
        }
        QString error;
        ASSERT_TRUE(RunProgram("/bin/bash", {script, folder.codecFolder()}, &error))
            << error.toStdString();
        // Seven seconds of noise at CD rate: the image's PCM, kept outside the music folder.
        reference = scratch.path() + "image.wav";
        if (GetParam().bits == 16) {
            ASSERT_TRUE(QFile::rename(folder.writeNoiseWav("noise.wav", 7.0), reference));
        } else {
            // Every bit of the wider samples is noise, so a cut that drops some shows.
            ASSERT_TRUE(RunProgram(
                "sox", {"-n", "-r", "44100", "-c", "2", "-b", QString::number(GetParam().bits),
                        reference, "synth", "7", "whitenoise", "vol", "0.5"}));
        }
        image = folder.musicFolder() + "Album" + GetParam().extension;
        ASSERT_TRUE(GetParam().make(reference, image));
    }

    // Lists the music folder as the window does and converts every listed track ("All
    // files": the tracks, not their image) with `setup`.
    void convertTracks(const CoderSetup& setup, HiddenPart hidden = HiddenPart::LeaveOut) {
        FakePlatform listing(PathFlavour::Posix);
        listing.useRealFileSystem();
        FakeFileListHost listHost;
        FileList list(listing, listHost);
        list.setProbeThreads(1);
        list.setHiddenPart(hidden);
        list.setTypeFilter(GetParam().filter);
        list.setBrowseFolder(folder.musicFolder());
        list.FillFileList();
        ASSERT_EQ(list.model().count(), 4);
        ASSERT_TRUE(list.model().isCoveredImage(0));

        OptionPanels panels;
        BatchSource source = BatchSourceOf(list, true, panels, 2, folder.codecFolder(), false);
        source.cmbCbrText = "192 kbps";
        ASSERT_TRUE(runner.PrepareBatch(setup, source));
        ASSERT_TRUE(RunUntilEnded(runner));
        ASSERT_EQ(runner.model().jobs().size(), 3);
        for (const ConversionJob& job : runner.model().jobs()) {
            EXPECT_EQ(job.status, JobStatus::Done)
                << job.fileName.toStdString() << ": " << job.errorText.toStdString();
        }
    }

    // The PCM sox cuts from the image for a track.
    QByteArray soxCut(qint64 start, std::optional<qint64> end) const {
        const QString cut = scratch.path() + "sox.wav";
        QStringList trim = {"trim", QString::number(start) + "s"};
        if (end) trim << "=" + QString::number(*end) + "s";
        QString error;
        EXPECT_TRUE(RunProgram("sox", QStringList{reference, cut} + trim, &error))
            << error.toStdString();
        return PcmOf(cut);
    }

    // The PCM of an output, decoded by its own tool where it is not WAV.
    QByteArray pcmOfOutput(const QString& path) const {
        if (path.endsWith(".wav")) return PcmOf(path);
        const QString decoded = scratch.path() + "decoded.wav";
        QString error;
        EXPECT_TRUE(RunProgram("flac", {"-d", "-f", "-s", "-o", decoded, path}, &error))
            << error.toStdString();
        return PcmOf(decoded);
    }

    void expectTracks(const QString& extension, qint64 firstStart) {
        for (int t = 0; t < kTracks.size(); ++t) {
            const ExpectedTrack& track = kTracks[t];
            const QString output = folder.musicFolder() + track.outputBase + extension;
            SCOPED_TRACE(output.toStdString());
            ASSERT_TRUE(QFile::exists(output));
            const QByteArray cut = pcmOfOutput(output);
            const QByteArray expected = soxCut(t == 0 ? firstStart : track.start, track.end);
            ASSERT_FALSE(expected.isEmpty());
            EXPECT_EQ(cut.size(), expected.size());
            EXPECT_TRUE(cut == expected) << "the samples differ";

            const TagLib::FileRef file(QFile::encodeName(output).constData());
            ASSERT_FALSE(file.isNull());
            const TagLib::PropertyMap tags = file.file()->properties();
            const auto field = [&tags](const char* name) {
                const auto it = tags.find(name);
                return it == tags.end() || it->second.isEmpty()
                           ? QString()
                           : QString::fromUtf8(it->second.front().toCString(true));
            };
            EXPECT_EQ(field("TITLE"), track.title);
            EXPECT_EQ(field("ARTIST"), track.artist);
            EXPECT_EQ(field("ALBUM"), QString::fromUtf8("Пластинка"));
            EXPECT_TRUE(field("TRACKNUMBER").startsWith(QString::number(t + 1)))
                << field("TRACKNUMBER").toStdString();
            EXPECT_EQ(field("GENRE"), "Noise");
        }
    }

    void writeSheet(const SheetCoding& coding) {
        QFile sheet(folder.musicFolder() + "Album.cue");
        ASSERT_TRUE(sheet.open(QIODevice::WriteOnly | QIODevice::Truncate));
        sheet.write(coding.bytes(kSheet));
    }
    void removeOutputs() {
        for (const ExpectedTrack& track : kTracks) {
            for (const char* extension : {".flac", ".wav"})
                QFile::remove(folder.musicFolder() + track.outputBase + extension);
        }
    }

    PortableFolder folder;
    TempFolder scratch;
    QString reference;
    QString image;
    QtPlatform platform;
    FakeConversionHost host;
    BatchRunner runner{platform, host};
};

TEST_P(SheetCut, EachTrackToFlacAndWavHoldsExactlyItsSamplesAndItsSheetTags) {
    const auto flac = EncodeSetup(CodecKind::Flac, EncoderOptions{}, false);
    ASSERT_TRUE(flac);
    // The decode button of the image's filter; a WAV image is cut to WAV as such.
    const CoderSetup wav = GetParam().filter == TypeFilter::Wav
                               ? CoderSetup{"", "", ".wav", ".wav"}
                               : *DecodeSetup(GetParam().filter, false);
    for (const SheetCoding& coding : kCodings) {
        SCOPED_TRACE(coding.name);
        writeSheet(coding);
        for (const CoderSetup& setup : {*flac, wav}) {
            SCOPED_TRACE(setup.TargetExt.toStdString());
            convertTracks(setup);
            expectTracks(setup.TargetExt, kTracks[0].start);
            removeOutputs();
        }
    }
}

// A lossy target takes the cut as any decoded source, and its ID3v2 tag the sheet's fields.
TEST_P(SheetCut, TracksToMp3CarryTheSheetsTagsInId3v2) {
    if (QStandardPaths::findExecutable("lame").isEmpty()) GTEST_SKIP() << "lame is not installed";
    EncoderOptions options;
    options.cmbPreset = "--preset standard";
    const auto mp3 = EncodeSetup(CodecKind::Mp3, options, false);
    ASSERT_TRUE(mp3);
    writeSheet(kCodings[1]);
    convertTracks(*mp3);
    for (int t = 0; t < kTracks.size(); ++t) {
        const QString output = folder.musicFolder() + kTracks[t].outputBase + ".mp3";
        SCOPED_TRACE(output.toStdString());
        const TagLib::FileRef file(QFile::encodeName(output).constData());
        ASSERT_FALSE(file.isNull());
        const TagLib::PropertyMap tags = file.file()->properties();
        EXPECT_EQ(QString::fromUtf8(tags["TITLE"].toString().toCString(true)), kTracks[t].title);
        EXPECT_EQ(QString::fromUtf8(tags["TRACKNUMBER"].toString().toCString(true)),
                  QStringLiteral("%1/3").arg(t + 1));
        EXPECT_EQ(QString::fromUtf8(tags["DISCNUMBER"].toString().toCString(true)), "1/2");
        EXPECT_EQ(QString::fromUtf8(tags["ALBUMARTIST"].toString().toCString(true)),
                  QString::fromUtf8("Группа Шум"));
        // lame pads its frames: the output is no shorter than the track.
        const double seconds =
            static_cast<double>(kTracks[t].end.value_or(7 * 44100) - kTracks[t].start) / 44100;
        EXPECT_GE(file.audioProperties()->lengthInMilliseconds() + 30, seconds * 1000);
    }
}

// The part before track 1's INDEX 01 goes with track 1 when so chosen.
TEST_P(SheetCut, TheHiddenPartCanGoWithTheFirstTrack) {
    const auto flac = EncodeSetup(CodecKind::Flac, EncoderOptions{}, false);
    ASSERT_TRUE(flac);
    writeSheet(kCodings[0]);
    convertTracks(*flac, HiddenPart::AddToFirstTrack);
    expectTracks(".flac", 0);
}

// Makes an image of `target`'s extension from the WAV `source` with the system's coders.
bool MakeFlac(const QString& source, const QString& target) {
    return RunProgram("flac", {"-s", "-f", "-o", target, source});
}
bool MakeTta(const QString& source, const QString& target) {
    return RunProgram("ffmpeg", {"-v", "error", "-y", "-i", source, "-c:a", "tta", target});
}

const ImageCase kImages[] = {
    {".wav",
     TypeFilter::Wav,
     {},
     [](const QString& source, const QString& target) { return QFile::copy(source, target); }},
    {".flac", TypeFilter::Lossless, {"flac"}, &MakeFlac},
    {".wv",
     TypeFilter::Lossless,
     {"wavpack", "wvunpack"},
     [](const QString& source, const QString& target) {
         return RunProgram("wavpack", {"-q", "-y", source, "-o", target});
     }},
    // Debian's ffmpeg writes TTA; it has no APE or TAK encoder, so those images are not made.
    {".tta", TypeFilter::Lossless, {"ffmpeg", "ffprobe"}, &MakeTta},
    // 24-bit images keep their width through the cut.
    {".tta", TypeFilter::Lossless, {"ffmpeg", "ffprobe"}, &MakeTta, 24},
    {".flac", TypeFilter::Lossless, {"flac"}, &MakeFlac, 24},
};

// An image that carries tags, a cover and its own sheet: the tracks take the sheet's fields,
// then the image's, but not its title, sheet or track gain, and its cover.
class TaggedImageCut : public SheetCut {};

TEST_P(TaggedImageCut, TheImagesTagsAndCoverFillInWhatTheSheetLacks) {
    if (QStandardPaths::findExecutable("metaflac").isEmpty())
        GTEST_SKIP() << "metaflac is not installed";
    const QString cover = scratch.path() + "cover.png";
    QFile png(cover);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQ"
                               "DwAEhQGAhKmMIQAAAABJRU5ErkJggg=="));
    png.close();
    QString error;
    ASSERT_TRUE(RunProgram("metaflac",
                           {"--set-tag=TITLE=Whole image", "--set-tag=LABEL=Noise Records",
                            "--set-tag=GENRE=Image genre", "--set-tag=REPLAYGAIN_TRACK_GAIN=-7 dB",
                            "--set-tag=CUESHEET=FILE \"Album.flac\" WAVE",
                            "--import-picture-from=3||front||" + cover, image},
                           &error))
        << error.toStdString();
    writeSheet(kCodings[0]);
    const auto flac = EncodeSetup(CodecKind::Flac, EncoderOptions{}, false);
    ASSERT_TRUE(flac);
    convertTracks(*flac);
    const QString output = folder.musicFolder() + kTracks[1].outputBase + ".flac";
    const auto tags = ReadTags(output, CodecKind::Flac);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->fields.value("TITLE"), QStringList{kTracks[1].title});
    EXPECT_EQ(tags->fields.value("LABEL"), QStringList{"Noise Records"});
    EXPECT_EQ(tags->fields.value("GENRE"), QStringList{"Noise"}) << "the sheet's genre comes first";
    EXPECT_FALSE(tags->fields.contains("CUESHEET"));
    EXPECT_FALSE(tags->fields.contains("REPLAYGAIN_TRACK_GAIN"));
    ASSERT_TRUE(tags->cover);
    EXPECT_EQ(tags->cover->mimeType, "image/png");
    QFile written(cover);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(tags->cover->data, written.readAll());
}

INSTANTIATE_TEST_SUITE_P(FlacImage, TaggedImageCut, ::testing::Values(kImages[1]),
                         [](const ::testing::TestParamInfo<ImageCase>&) { return "flac16"; });

INSTANTIATE_TEST_SUITE_P(Images, SheetCut, ::testing::ValuesIn(kImages),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                             return std::string(info.param.extension + 1) +
                                    std::to_string(info.param.bits);
                         });

}  // namespace
}  // namespace kw::test
