// kwbench fill and kwbench cold: the real list fill (FillFileList with its model, sort and
// totals) against a floor that does exactly the I/O of the probe with the cheapest calls, one
// file after another: the folder listing, and per file open, the length, the header read
// (for MP3 the whole scanned range in the probe's 64 KiB chunks), close.
//
// fill: warm page cache. cold: the page cache of every file is dropped before each run of
// either side (posix_fadvise DONTNEED), so both read from the disk.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "BenchFiles.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "audioinfo/ProbeFile.h"
#include "platform/QtPlatform.h"

namespace kw::bench {
namespace {

constexpr int kWavFiles = 10000;
constexpr int kMp3Files = 24;
constexpr int kMp3Seconds = 240;

struct Sets {
    QTemporaryDir dir{benchBase() + "/kwbench-fill-XXXXXX"};
    QString wav;  // 10 000 small WAV files
    QString mp3;  // 4-minute VBR MP3 files, as lame writes them
    bool haveMp3 = false;

    Sets() {
        const QString root = dir.path() + '/';
        wav = root + "wav/";
        mp3 = root + "mp3/";
        QDir().mkpath(wav);
        QDir().mkpath(mp3);
        for (int i = 0; i < kWavFiles; ++i) {
            // Not in name order on disk, so the enumeration has something to sort.
            const QString name =
                QStringLiteral("Track %1.wav").arg((i * 7919) % kWavFiles, 5, 10, QLatin1Char('0'));
            const quint32 data = 1024 + (i % 64) * 4;
            writeBenchFile(wav + name, wavHeader(2, 44100, 16, data) + QByteArray(data, '\0'));
        }
        // Four different songs, each copied to several files.
        for (int song = 0; song < 4; ++song) {
            const QString source = root + QStringLiteral("song%1.wav").arg(song);
            writeBenchFile(source, musicWav(kMp3Seconds - 20 + 13 * song, 16, song));
            const QString coded = QStringLiteral("song%1.mp3").arg(song);
            if (!runCoder(root, "lame", {"--quiet", "-V2", source, coded})) return;
            QFile::remove(source);
            for (int copy = song; copy < kMp3Files; copy += 4)
                QFile::copy(root + coded,
                            mp3 + QStringLiteral("%1 Song.mp3").arg(copy, 2, 10, QChar('0')));
        }
        haveMp3 = true;
    }
};

Sets& sets() {
    static Sets instance;
    return instance;
}

struct Listing {
    std::string folder;
    std::vector<std::string> names;
};

// The listing as the enumeration reads it: every entry's name and type.
Listing listFolder(const QString& folder) {
    Listing listing{QFile::encodeName(folder).toStdString(), {}};
    DIR* dir = ::opendir(listing.folder.c_str());
    if (!dir) return listing;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' && entry->d_type == DT_REG)
            listing.names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return listing;
}

// Open, length, read the first `prefix` bytes, close: what the WAV probe needs.
void headerFloor(const QString& folder, qint64 prefix) {
    const Listing listing = listFolder(folder);
    char buffer[64];
    for (const std::string& name : listing.names) {
        const int fd = ::open((listing.folder + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        KeepResult(::lseek(fd, 0, SEEK_END));
        KeepResult(::pread(fd, buffer, static_cast<size_t>(prefix), 0));
        ::close(fd);
    }
}

// The same for the MP3 scan: these files hold fewer frames than the scan's bound, so the
// probe reads each of them to its end, in its own chunk size.
void mpegFloor(const QString& folder) {
    const Listing listing = listFolder(folder);
    static std::vector<char> chunk(BufferedFileReader::kChunkBytes);
    for (const std::string& name : listing.names) {
        const int fd = ::open((listing.folder + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const off_t length = ::lseek(fd, 0, SEEK_END);
        for (off_t at = 0; at < length;) {
            const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
            if (got <= 0) break;
            at += got;
        }
        ::close(fd);
    }
}

// The bound of a parallel fill on a disk: the same reads as mpegFloor, the files shared out
// to as many threads as the fill uses, no probing.
void parallelMpegFloor(const QString& folder, int threads) {
    const Listing listing = listFolder(folder);
    std::atomic<size_t> next{0};
    auto reader = [&] {
        std::vector<char> chunk(BufferedFileReader::kChunkBytes);
        for (size_t i = next++; i < listing.names.size(); i = next++) {
            const int fd =
                ::open((listing.folder + listing.names[i]).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            const off_t length = ::lseek(fd, 0, SEEK_END);
            for (off_t at = 0; at < length;) {
                const ssize_t got = ::pread(fd, chunk.data(), chunk.size(), at);
                if (got <= 0) break;
                at += got;
            }
            ::close(fd);
        }
    };
    std::vector<std::thread> crew;
    for (int t = 0; t < threads; ++t) crew.emplace_back(reader);
    for (std::thread& t : crew) t.join();
}

struct Fill {
    QtPlatform platform;
    QuietFillHost host;
    FileList list{platform, host};
    int expected = 0;

    Fill(const QString& folder, TypeFilter filter, int expectedRows, int threads = 0) {
        list.setBrowseFolder(folder);
        list.setTypeFilter(filter);
        if (threads > 0) list.setProbeThreads(threads);
        expected = expectedRows;
    }
    void operator()() {
        list.FillFileList();
        if (list.model().count() != expected) {
            std::fprintf(stderr, "the fill listed %d of %d files\n", list.model().count(),
                         expected);
            std::exit(1);
        }
    }
};

int runFill(int, char**) {
    Sets& s = sets();
    Fill fill(s.wav, TypeFilter::Wav, kWavFiles);
    std::printf("fill: %d probe threads\n", fill.list.probeThreads());
    PrintPaired("fill/floor", MeasurePaired([&] { fill(); }, [&] { headerFloor(s.wav, 44); }));
    Fill single(s.wav, TypeFilter::Wav, kWavFiles, 1);
    PrintPaired("fill-one-thread/floor",
                MeasurePaired([&] { single(); }, [&] { headerFloor(s.wav, 44); }));
    if (s.haveMp3) {
        Fill mp3(s.mp3, TypeFilter::Mp3, kMp3Files);
        PrintPaired("fill-vbr-mp3/floor", MeasurePaired([&] { mp3(); }, [&] { mpegFloor(s.mp3); }));
    } else {
        std::printf("note: lame missing, no MP3 set\n");
    }
    return 0;
}

int runCold(int, char**) {
    Sets& s = sets();
    PairedOptions cold;
    cold.pairs = 5;
    cold.prepare = [&] { dropCache(s.wav); };
    Fill fill(s.wav, TypeFilter::Wav, kWavFiles);
    PrintPaired("cold-fill/floor wav",
                MeasurePaired([&] { fill(); }, [&] { headerFloor(s.wav, 44); }, cold));
    if (s.haveMp3) {
        cold.prepare = [&] { dropCache(s.mp3); };
        Fill mp3(s.mp3, TypeFilter::Mp3, kMp3Files);
        PrintPaired("cold-fill/floor vbr-mp3",
                    MeasurePaired([&] { mp3(); }, [&] { mpegFloor(s.mp3); }, cold));
        // What bounds it: the disk's rate for these bytes, however many read at once.
        const int threads = mp3.list.probeThreads();
        PrintPaired("cold-parallel-read/floor vbr-mp3",
                    MeasurePaired([&] { parallelMpegFloor(s.mp3, threads); },
                                  [&] { mpegFloor(s.mp3); }, cold));
    }
    return 0;
}

}  // namespace

KW_BENCH_SUITE("fill", runFill);
KW_BENCH_SUITE("cold", runCold);

}  // namespace kw::bench
