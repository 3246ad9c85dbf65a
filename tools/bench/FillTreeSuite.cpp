// kwbench fill-tree: the list fill with "Include subfolders" of 20 000 WAV files in 2 000
// folders (200 artists, 10 albums each) against the one-folder fill of the same 20 000
// files in one folder. Both are the real FillFileList with its model, sort and totals.
//
// The ratio is files per second of the tree fill over files per second of the one-folder
// fill (the one-folder fill's time over the tree fill's); the figure to keep is 0.8 at least.

#include <QDir>
#include <QTemporaryDir>

#include "BenchFiles.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "platform/QtPlatform.h"

namespace kw::bench {
namespace {

constexpr int kArtists = 200;
constexpr int kAlbums = 10;
constexpr int kTracks = 10;
constexpr int kFiles = kArtists * kAlbums * kTracks;

struct TreeSets {
    QTemporaryDir dir{benchBase() + "/kwbench-filltree-XXXXXX"};
    QString flat;
    QString tree;

    TreeSets() {
        const QString root = dir.path() + '/';
        flat = root + "flat/";
        tree = root + "tree/";
        QDir().mkpath(flat);
        for (int artist = 0; artist < kArtists; ++artist) {
            for (int album = 0; album < kAlbums; ++album) {
                const QString folder = tree + QStringLiteral("Artist %1/Album %2/")
                                                  .arg(artist, 3, 10, QLatin1Char('0'))
                                                  .arg(album, 2, 10, QLatin1Char('0'));
                QDir().mkpath(folder);
                for (int track = 0; track < kTracks; ++track) {
                    const int i = (artist * kAlbums + album) * kTracks + track;
                    const quint32 data = 1024 + (i % 64) * 4;
                    const QByteArray bytes = wavHeader(2, 44100, 16, data) + QByteArray(data, '\0');
                    const QString name =
                        QStringLiteral("%1 Song.wav").arg(track + 1, 2, 10, QLatin1Char('0'));
                    writeBenchFile(folder + name, bytes);
                    writeBenchFile(
                        flat + QStringLiteral("%1 ").arg(i, 5, 10, QLatin1Char('0')) + name, bytes);
                }
            }
        }
    }
};

struct TreeFill {
    QtPlatform platform;
    QuietFillHost host;
    FileList list{platform, host};

    TreeFill(const QString& folder, bool subfolders) {
        list.setBrowseFolder(folder);
        list.setTypeFilter(TypeFilter::Wav);
        list.setIncludeSubfolders(subfolders);
    }
    void operator()() {
        list.FillFileList();
        if (list.model().count() != kFiles) {
            std::fprintf(stderr, "the fill listed %d of %d files\n", list.model().count(), kFiles);
            std::exit(1);
        }
    }
};

int runFillTree(int, char**) {
    TreeSets sets;
    TreeFill flat(sets.flat, false);
    TreeFill tree(sets.tree, true);
    std::printf("fill-tree: %d files in %d folders, %d probe threads\n", kFiles,
                kArtists * kAlbums + kArtists, tree.list.probeThreads());
    // Timed as one-folder / tree, so the ratio is the tree fill's rate over the other's.
    const PairedResult result = MeasurePaired([&] { flat(); }, [&] { tree(); });
    PrintRatio("fill-tree/fill", result.ratio);
    std::printf(
        "spread fill-tree/fill: %.3f .. %.3f over %d pairs (tree %.3g s, one folder %.3g s, "
        "%.0f against %.0f files/s)\n",
        result.lowest, result.highest, result.pairs, result.base, result.ours,
        result.base > 0 ? kFiles / result.base : 0.0, result.ours > 0 ? kFiles / result.ours : 0.0);
    return 0;
}

}  // namespace

KW_BENCH_SUITE("fill-tree", runFillTree);

}  // namespace kw::bench
