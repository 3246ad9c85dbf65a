// kwbench fill: a list fill of 10 000 small WAV files against the bare cost of reading
// their headers (open, read 44 bytes, close), measured in the same run.

#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "BenchSuite.h"
#include "browser/FileList.h"
#include "platform/QtPlatform.h"

#ifdef _WIN32
#include <io.h>
#define kwOpen _open
#define kwRead _read
#define kwClose _close
#else
#include <unistd.h>
#define kwOpen ::open
#define kwRead ::read
#define kwClose ::close
#endif

namespace kw::bench {
namespace {

constexpr int kFileCount = 10000;

QByteArray le16(quint16 v) {
    QByteArray bytes(2, '\0');
    bytes[0] = static_cast<char>(v & 0xFF);
    bytes[1] = static_cast<char>(v >> 8);
    return bytes;
}
QByteArray le32(quint32 v) {
    return le16(static_cast<quint16>(v & 0xFFFF)) + le16(static_cast<quint16>(v >> 16));
}

// A canonical PCM header and a little audio: 44.1 kHz stereo, 16 bits.
QByteArray smallWav(quint32 dataBytes) {
    return "RIFF" + le32(36 + dataBytes) + "WAVEfmt " + le32(16) + le16(1) + le16(2) + le32(44100) +
           le32(176400) + le16(4) + le16(16) + "data" + le32(dataBytes) +
           QByteArray(dataBytes, '\0');
}

struct Folder {
    QTemporaryDir dir;
    QString path;
    std::vector<std::string> files;

    Folder() : path(dir.path() + QLatin1Char('/')) {
        for (int i = 0; i < kFileCount; ++i) {
            // Not in name order on disk, so the enumeration has something to sort.
            const QString name = QStringLiteral("Track %1.wav")
                                     .arg((i * 7919) % kFileCount, 5, 10, QLatin1Char('0'));
            QFile file(path + name);
            if (file.open(QIODevice::WriteOnly))
                file.write(smallWav(static_cast<quint32>(1024 + (i % 64) * 4)));
            files.push_back((path + name).toStdString());
        }
    }
};

Folder& folder() {
    static Folder instance;
    return instance;
}

class QuietHost : public FileListHost {
public:
    QuietHost() : texts_(TextEntries::of(UiLanguage::English)) {}
    void StopPreview() override {}
    void UpdateSelectionStats() override {}
    void UpdateFreeSpacePanel(const QString&) override {}
    void SetPlayIndex(int) override {}
    void WriteTotalPanels(const QString&, const QString&, const QString&, const QString&) override {
    }
    const TextEntries& texts() const override { return texts_; }

private:
    TextEntries texts_;
};

void Fill(benchmark::State& state) {
    QtPlatform platform;
    QuietHost host;
    FileList list(platform, host);
    list.setBrowseFolder(folder().path);
    for (auto _ : state) {
        list.FillFileList();
        benchmark::DoNotOptimize(list.model().count());
    }
    if (list.model().count() != kFileCount) state.SkipWithError("the fill did not list every file");
}

void Floor(benchmark::State& state) {
    const std::vector<std::string>& files = folder().files;
    char header[44];
    for (auto _ : state) {
        for (const std::string& file : files) {
            const int fd = kwOpen(file.c_str(), O_RDONLY);
            if (fd < 0) continue;
            benchmark::DoNotOptimize(kwRead(fd, header, sizeof header));
            kwClose(fd);
        }
        benchmark::ClobberMemory();
    }
}

// The time of a case by its name; the reported name may carry suffixes ("/real_time").
double timeOf(const std::map<std::string, double>& times, const std::string& name) {
    for (const auto& [key, seconds] : times) {
        if (key == name || key.rfind(name + "/", 0) == 0) return seconds;
    }
    return 0.0;
}

int RunFill(int argc, char** argv) {
    folder();
    benchmark::RegisterBenchmark("fill/FillFileList", Fill)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    benchmark::RegisterBenchmark("fill/floor", Floor)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(1.0);
    const auto times = RunBenchmarks(argc, argv);
    const double fill = timeOf(times, "fill/FillFileList");
    const double floor = timeOf(times, "fill/floor");
    if (fill <= 0.0 || floor <= 0.0) return 1;
    PrintRatio("fill/floor", fill / floor);
    return 0;
}

}  // namespace

KW_BENCH_SUITE("fill", RunFill);

}  // namespace kw::bench
