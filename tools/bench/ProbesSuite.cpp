// kwbench probes: each probe against the bare cost of reading the bytes it needs, and
// listing a folder of each format against TagLib's fast audio-properties reading.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fileref.h>
#include <tfile.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "BenchSuite.h"
#include "audioinfo/ProbeDispatch.h"
#include "audioinfo/Probes.h"

namespace kw::bench {

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kFilesPerFolder = 100;

QByteArray le16(quint32 v) { return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF); }
QByteArray le32(quint32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

QByteArray wavHeader(quint16 channels, quint32 rate, quint32 dataBytes) {
    const quint32 block = channels * 2;
    return "RIFF" + le32(dataBytes + 36) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(channels) +
           le32(rate) + le32(rate * block) + le16(block) + le16(16) + "data" + le32(dataBytes);
}

// A tone under a little noise, so that VBR coders vary their bitrate.
QByteArray toneWav() {
    const quint32 frames = kRate * kSeconds;
    QByteArray wav = wavHeader(2, kRate, frames * 4);
    quint32 noise = 1;
    for (quint32 i = 0; i < frames; ++i) {
        for (int c = 0; c < 2; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double tone = std::sin(2 * M_PI * 440.0 * i / kRate) * 8000.0;
            wav += le16(quint16(qint16(tone + int(noise >> 24) * 8 - 1024)));
        }
    }
    return wav;
}

constexpr int kMpeg1Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                112, 128, 160, 192, 224, 256, 320, 1};

// MPEG-1 Layer III frames at 44100 Hz with the given bitrate indexes, filled with noise.
QByteArray mpegFrames(const std::vector<int>& bitrateIndexes, int count) {
    QByteArray bytes;
    quint32 noise = 7;
    for (int i = 0; i < count; ++i) {
        const int index = bitrateIndexes[i % bitrateIndexes.size()];
        const int length = 144000 * kMpeg1Kbps[index] / kRate;
        QByteArray frame(length, '\0');
        for (char& b : frame) b = char((noise = noise * 1103515245u + 12345u) >> 24);
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(index << 4);
        frame[3] = char(0x40);
        bytes += frame;
    }
    return bytes;
}

// Where the header of the frame after the first `frames` frames ends: the bytes a scan of
// that many frames reads.
qint64 mpegScanExtent(const QByteArray& bytes, int frames) {
    qint64 offset = 0;
    for (int i = 0; i < frames && offset + 4 <= bytes.size(); ++i) {
        const auto b1 = quint8(bytes[offset + 1]), b2 = quint8(bytes[offset + 2]);
        const bool mpeg1 = ((b1 >> 3) & 3) == 3;
        static const int rates[3] = {44100, 48000, 32000};
        const double rate = rates[((b2 >> 2) & 3) % 3] / (mpeg1 ? 1.0 : 2.0);
        const int kbps = mpeg1 ? kMpeg1Kbps[b2 >> 4] : 8;
        if (i + 1 == frames) return offset + 4;
        offset += qint64((mpeg1 ? 144000 : 72000) * kbps / rate) + ((b2 >> 1) & 1);
    }
    return std::min<qint64>(offset, bytes.size());
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, qint64 size = -1) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        (size > 0 && !file.resize(size))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Runs a coder in `folder`; false when it is missing or fails.
bool encode(const QString& folder, const QString& tool, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) return false;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Monkey's Audio 3.99 layout: descriptor, header, seek table, then the source WAV header.
QByteArray apeFile(quint32 dataBytes) {
    const quint32 blocks = dataBytes / 4, perFrame = 73728,
                  frames = (blocks + perFrame - 1) / perFrame;
    QByteArray h = "MAC " + le16(3990) + le16(0) + le32(52) + le32(24) + le32(frames * 4) +
                   le32(44) + le32(dataBytes / 2) + le32(0) + le32(0) + QByteArray(16, '\0');
    h += le16(2000) + le16(0) + le32(perFrame) + le32(blocks - (frames - 1) * perFrame) +
         le32(frames) + le16(16) + le16(2) + le32(kRate);
    h += QByteArray(frames * 4, '\0') + wavHeader(2, kRate, dataBytes);
    return h;
}

QByteArray mpcSv7File(quint32 frames) {
    return "MP+" + QByteArray(1, 0x17) + le32(frames) + le16(0) + QByteArray(1, 0x00) +
           QByteArray(1, 0) + QByteArray(46, '\0');
}

struct Format {
    QString name;       // folder and ratio label
    QString extension;  // ".mp3"
    ProbeFunction probe;
    const char* probeName;
    qint64 floorBytes = 0;  // what the probe reads of the sample file
    QString sample;         // one file of the format
    QString folder;         // kFilesPerFolder copies of it
    bool taglib = true;     // TagLib has a reader for it
};

// The sample file of each format: real coders where installed, built here otherwise.
class Fixture {
public:
    Fixture() : root_(dir_.path() + "/") {}

    std::vector<Format> build() {
        const QByteArray wav = toneWav();
        const quint32 dataBytes = quint32(wav.size() - 44);
        writeFile(root_ + "tone.wav", wav);
        std::vector<Format> formats;
        auto add = [&](const QString& name, const QString& ext, ProbeFunction probe,
                       const char* probeName, qint64 floorBytes, const QString& sample) {
            formats.push_back({name, ext, probe, probeName, floorBytes, sample, QString(), true});
        };
        // The WAV probes read 44 bytes; the audio of the copies is left sparse.
        writeFile(root_ + "s.wav", wavHeader(2, kRate, dataBytes), wav.size());
        add("wav", ".wav", &ProbeWav, "ProbeWav", 44, "s.wav");
        add("mp3", ".mp3", &ProbeMpeg, "ProbeMpeg", 0, mp3Sample());
        add("ogg", ".ogg", &ProbeOgg, "ProbeOgg", 52,
            coded("s.ogg", "oggenc", {"-Q", "-o", "s.ogg", "tone.wav"},
                  "OggS" + QByteArray(22, '\0') + "\x01\x1e\x01vorbis" + le32(0) + char(2) +
                      le32(kRate) + le32(0) + le32(128000) + le32(0) + QByteArray(160000, '\0')));
        writeFile(root_ + "s.mpc", mpcSv7File(kRate * kSeconds / 1152 + 1), 200000);
        add("mpc", ".mpc", &ProbeMpc, "ProbeMpc", 25, "s.mpc");
        add("flac", ".flac", &ProbeFlac, "ProbeFlac", 26,
            coded("s.flac", "flac", {"--silent", "-f", "-o", "s.flac", "tone.wav"}, flacHeader()));
        add("wv", ".wv", &ProbeWavpack, "ProbeWavpack", 1028,
            coded("s.wv", "wavpack", {"-q", "-y", "tone.wav", "-o", "s.wv"},
                  "wvpk" + le32(1000000) + QByteArray(24, '\0') + wavHeader(2, kRate, dataBytes) +
                      QByteArray(900000, '\0')));
        writeFile(root_ + "s.ape", apeFile(dataBytes), 900000);
        add("ape", ".ape", &ProbeApe, "ProbeApe", 1528, "s.ape");
        writeFile(root_ + "s.tak", "tBaK" + QByteArray(36, '\0') + wavHeader(2, kRate, dataBytes),
                  900000);
        add("tak", ".tak", &ProbeTak, "ProbeTak", 2028, "s.tak");
        formats.back().taglib = false;
        add("tta", ".tta", &ProbeTta, "ProbeTta", 18,
            coded("s.tta", "ffmpeg", {"-v", "error", "-y", "-i", "tone.wav", "s.tta"},
                  "TTA1" + le16(1) + le16(2) + le16(16) + le32(kRate) + le32(kRate * kSeconds) +
                      le32(0) + QByteArray(900000, '\0')));
        for (Format& f : formats) fillFolder(f);
        return formats;
    }

    QString path(const QString& name) const { return root_ + name; }
    QString root() const { return root_; }

private:
    QString coded(const QString& name, const QString& tool, const QStringList& args,
                  const QByteArray& fallback) {
        if (!encode(root_, tool, args)) {
            std::printf("note: %s missing, %s is built here\n", qPrintable(tool), qPrintable(name));
            writeFile(root_ + name, fallback);
        }
        return name;
    }

    QString mp3Sample() {
        return coded("s.mp3", "lame", {"--quiet", "-b", "128", "tone.wav", "s.mp3"},
                     mpegFrames({9}, 383));
    }

    static QByteArray flacHeader() {
        QByteArray h = "fLaC" + QByteArray(1, char(0x80)) + QByteArray(2, '\0') + char(34) +
                       QByteArray(10, '\0');
        const quint64 fields =
            (quint64(kRate) << 44) | (1ULL << 41) | (15ULL << 36) | quint64(kRate * kSeconds);
        for (int i = 7; i >= 0; --i) h += char((fields >> (8 * i)) & 0xFF);
        return h + QByteArray(16, '\0') + QByteArray(900000, '\0');
    }

    void fillFolder(Format& f) {
        f.folder = root_ + f.name + "/";
        QDir().mkpath(f.folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            QFile::copy(root_ + f.sample,
                        f.folder + QString("file%1%2").arg(i, 3, 10, QChar('0')).arg(f.extension));
        }
    }

    QTemporaryDir dir_;
    QString root_;
};

// The floor: open, read the prefix, close, with nothing else around it.
void readPrefix(const QByteArray& path, qint64 bytes, std::vector<char>& buffer) {
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) return;
    qint64 done = 0;
    while (done < bytes) {
        const ssize_t got = ::read(fd, buffer.data() + done, size_t(bytes - done));
        if (got <= 0) break;
        done += got;
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
}

QStringList folderFiles(const QString& folder, const QString& extension) {
    return QDir(folder).entryList({"*" + extension}, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// What the list fill does for one folder: enumerate by mask, probe each file in order and
// take its cell texts.
void listFolder(const Format& f) {
    for (const MaskProbe& mask : MasksOf(f.name == "wav"   ? TypeFilter::Wav
                                         : f.name == "mp3" ? TypeFilter::Mp3
                                         : f.name == "ogg" ? TypeFilter::Ogg
                                         : f.name == "mpc" ? TypeFilter::Mpc
                                                           : TypeFilter::Lossless)) {
        if (mask.extension != f.extension) continue;
        for (const QString& name : folderFiles(f.folder, mask.extension)) {
            const auto info = mask.probe(f.folder, name);
            if (info) benchmark::DoNotOptimize(info->cells());
        }
    }
}

void listFolderWithTagLib(const Format& f) {
    for (const QString& name : folderFiles(f.folder, f.extension)) {
        const TagLib::FileRef ref(QFile::encodeName(f.folder + name).constData(), true,
                                  TagLib::AudioProperties::Fast);
        if (const TagLib::AudioProperties* p = ref.isNull() ? nullptr : ref.audioProperties()) {
            benchmark::DoNotOptimize(p->lengthInSeconds() + p->bitrate() + p->sampleRate() +
                                     p->channels());
        }
    }
}

// Each ratio comes from kRounds pairs of runs, ours right after the baseline's, so that
// both see the same load; the median of the pairs' ratios is printed.
class PairedRuns {
public:
    static constexpr int kRounds = 5;

    void add(const std::string& label, std::function<void()> ours, std::function<void()> base) {
        labels_.push_back(label);
        const std::string slash = label.substr(0, label.find('/'));
        const std::string baseName = label.substr(label.find('/') + 1);
        for (int round = 0; round < kRounds; ++round) {
            const std::string suffix = "#" + std::to_string(round + 1);
            add("base/" + baseName + "/" + slash + suffix, base);
            add("ours/" + slash + suffix, ours);
        }
    }

    void printRatios(const std::map<std::string, double>& times) const {
        for (const std::string& label : labels_) {
            const std::string slash = label.substr(0, label.find('/'));
            const std::string baseName = label.substr(label.find('/') + 1);
            std::vector<double> ratios;
            for (int round = 0; round < kRounds; ++round) {
                const std::string suffix = "#" + std::to_string(round + 1);
                const double* a = timeOf(times, "ours/" + slash + suffix);
                const double* b = timeOf(times, "base/" + baseName + "/" + slash + suffix);
                if (a && b && *b > 0) ratios.push_back(*a / *b);
            }
            if (ratios.empty()) continue;
            std::sort(ratios.begin(), ratios.end());
            PrintRatio(label, ratios[ratios.size() / 2]);
        }
    }

private:
    // Google Benchmark appends its options to the names ("/min_time:0.100").
    static const double* timeOf(const std::map<std::string, double>& times,
                                const std::string& name) {
        for (auto it = times.lower_bound(name); it != times.end() && it->first.rfind(name, 0) == 0;
             ++it) {
            if (it->first.size() == name.size() || it->first[name.size()] == '/')
                return &it->second;
        }
        return nullptr;
    }

    static void add(const std::string& name, const std::function<void()>& work) {
        benchmark::RegisterBenchmark(name.c_str(), [work](benchmark::State& state) {
            for (auto _ : state) work();
        })->MinTime(0.1);
    }

    std::vector<std::string> labels_;
};

int runProbesSuite(int argc, char** argv) {
    Fixture fixture;
    std::vector<Format> formats = fixture.build();
    // The MP3 probe stops after 200 equal frames of the constant-bitrate sample.
    const QByteArray mp3 = readAll(fixture.path("s.mp3"));
    formats[1].floorBytes = mpegScanExtent(mp3, 200);
    // A long variable-bitrate file, where the scan runs to its 19 001-frame bound.
    const QByteArray vbr = mpegFrames({9, 10, 11, 12, 13, 14, 11, 10}, 20000);
    writeFile(fixture.path("vbr.mp3"), vbr);
    const qint64 vbrExtent = mpegScanExtent(vbr, 19001);
    if (!ProbeMpeg(fixture.root(), "vbr.mp3"))
        std::fprintf(stderr, "the long VBR file is not listed\n");

    static std::vector<char> buffer(64 << 20);
    const QString root = fixture.root();
    PairedRuns pairs;
    for (const Format& f : formats) {
        const QString sample = f.sample;
        const QByteArray samplePath = QFile::encodeName(fixture.path(sample));
        if (!f.probe(root, sample))
            std::printf("note: %s does not list %s\n", f.probeName, qPrintable(sample));
        pairs.add(
            std::string(f.probeName) + "/floor",
            [f, root, sample] { benchmark::DoNotOptimize(f.probe(root, sample)); },
            [f, samplePath] { readPrefix(samplePath, f.floorBytes, buffer); });
    }
    const QByteArray vbrPath = QFile::encodeName(fixture.path("vbr.mp3"));
    pairs.add(
        "ProbeMpeg-vbr19001/floor",
        [root] { benchmark::DoNotOptimize(ProbeMpeg(root, "vbr.mp3")); },
        [vbrPath, vbrExtent] { readPrefix(vbrPath, vbrExtent, buffer); });
    for (const Format& f : formats) {
        if (!f.taglib) {
            benchmark::RegisterBenchmark(("ours/" + f.name).toStdString().c_str(),
                                         [f](benchmark::State& state) {
                                             for (auto _ : state) listFolder(f);
                                         });
            continue;
        }
        pairs.add(
            f.name.toStdString() + "/taglib", [f] { listFolder(f); },
            [f] { listFolderWithTagLib(f); });
    }
    const auto times = RunBenchmarks(argc, argv);
    std::printf("floor bytes: MP3 sample %lld (200 frames), long VBR %lld (19001 frames)\n",
                static_cast<long long>(formats[1].floorBytes), static_cast<long long>(vbrExtent));
    std::printf("TagLib has no TAK reader: no tak/taglib ratio (ours/tak is timed alone)\n");
    pairs.printRatios(times);
    return 0;
}

}  // namespace

KW_BENCH_SUITE("probes", runProbesSuite);

}  // namespace kw::bench
