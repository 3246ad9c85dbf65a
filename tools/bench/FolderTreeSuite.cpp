// kwbench foldertree: opening a folder beside crowded neighbours, the cost of expanding wide
// folders on the real file system, and of the tree model alone. The second ratio compares
// the cost per subfolder of a 10,000-wide and a 1,000-wide expansion: near 1 when an
// expansion is linear in its children.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>
#include <string>

#include "BenchFiles.h"
#include "BenchSuite.h"
#include "Paired.h"
#include "browser/FileList.h"
#include "browser/FolderTree.h"
#include "platform/QtPlatform.h"

namespace kw::bench {
namespace {

class BenchHost : public FolderTreeHost {
public:
    explicit BenchHost(Platform& platform) : platform_(platform) {}
    void FillFileList() override { listed_ = browse_; }
    QString ListedFolder() const override { return listed_; }
    QString BrowseFolder() const override { return browse_; }
    void setBrowseFolder(const QString& folder) override { browse_ = folder; }
    bool holdsAudio(const QString& folder) override {
        return kw::FolderHoldsAudio(platform_, folder);
    }
    const TextEntries& texts() const override { return texts_; }
    void fatal(const QString&) override {}

private:
    Platform& platform_;
    QString browse_, listed_;
    TextEntries texts_ = TextEntries::of(UiLanguage::English);
};

// A temporary folder "Wide" with `width` subfolders, each holding one subfolder.
QString MakeWide(QTemporaryDir& temp, int width) {
    QDir dir(temp.path());
    for (int i = 0; i < width; ++i) dir.mkpath(QStringLiteral("Wide/%1/Inner").arg(i));
    return temp.path() + QStringLiteral("/Wide/");
}

void BM_ExpandWideFolder(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    QTemporaryDir temp;
    const QString wide = MakeWide(temp, width);
    QtPlatform platform;
    BenchHost host(platform);
    FolderTree tree(platform, host);
    tree.openStartFolder(wide);
    const QModelIndex node = tree.tvMain().selectedNode();
    if (tree.tvMain().folderPath(node) != wide) state.SkipWithError("walk did not reach Wide");
    for (auto _ : state) tree.tvMain_Expand(node);
    state.SetItemsProcessed(state.iterations() * width);
}

void BM_ModelReplaceChildren(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    FolderTreeModel model;
    model.resetToRoot(PathStyle(PathFlavour::Posix), QStringLiteral("/"), 1);
    const QModelIndex root = model.rootNode();
    for (auto _ : state) {
        model.removeChildren(root);
        std::vector<FolderTreeModel::NewFolder> folders(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) {
            folders[static_cast<size_t>(i)].name = QString::number(i);
            folders[static_cast<size_t>(i)].subfolderNames = {QStringLiteral("Inner")};
        }
        model.addFolders(root, std::move(folders));
    }
    state.SetItemsProcessed(state.iterations() * width);
}

// A host whose file list is the real one, as the window's is.
class FillingHost : public FolderTreeHost {
public:
    explicit FillingHost(Platform& platform) : list_(platform, quiet_) {}
    void FillFileList() override {
        list_.setBrowseFolder(browse_);
        list_.FillFileList();
        forgetListed_ = false;
    }
    QString ListedFolder() const override {
        return forgetListed_ ? QString() : list_.ListedFolder();
    }
    QString BrowseFolder() const override { return browse_; }
    void setBrowseFolder(const QString& folder) override { browse_ = folder; }
    bool holdsAudio(const QString& folder) override { return list_.holdsAudio(folder); }
    const TextEntries& texts() const override { return texts_; }
    void fatal(const QString&) override {}
    // The next click on the listed folder fills again.
    void forgetListed() { forgetListed_ = true; }
    int rows() const { return list_.model().count(); }

private:
    QuietFillHost quiet_;
    FileList list_;
    QString browse_;
    bool forgetListed_ = false;
    TextEntries texts_ = TextEntries::of(UiLanguage::English);
};

void makeFiles(const QString& folder, int count, const QByteArray& bytes) {
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i)
        writeBenchFile(folder + QStringLiteral("Track %1.wav").arg(i, 6, 10, QChar('0')), bytes);
}

// Opening a folder as the user does: its parent expands (every child is listed and tested
// for audio), then a click lists the folder itself.
struct OpenFolder {
    QtPlatform platform;
    FillingHost host{platform};
    FolderTree tree{platform, host};
    QPersistentModelIndex parent;

    explicit OpenFolder(const QString& parentFolder) {
        tree.openStartFolder(parentFolder);
        parent = tree.tvMain().selectedNode();
    }
    void operator()() {
        tree.tvMain_Expand(parent);
        const QModelIndex target = tree.tvMain().folderChild(parent, QStringLiteral("Target"));
        host.forgetListed();
        tree.tvMain_NodeClick(target);
        if (host.rows() != kTargetFiles) {
            std::fprintf(stderr, "the folder listed %d files\n", host.rows());
            std::exit(1);
        }
    }
    static constexpr int kTargetFiles = 10000;
};

// kwbench foldertree's ratio foldertree/neighbours: a 10 000-file folder whose three siblings
// hold 100 000 files each, against the same folder alone.
void neighbours() {
    QTemporaryDir temp(benchBase() + "/kwbench-tree-XXXXXX");
    const QString root = temp.path() + '/';
    const QByteArray wav = wavHeader(2, 44100, 16, 1024) + QByteArray(1024, '\0');
    makeFiles(root + "alone/Target/", OpenFolder::kTargetFiles, wav);
    makeFiles(root + "crowded/Target/", OpenFolder::kTargetFiles, wav);
    for (const char* sibling : {"crowded/Aside/", "crowded/Beside/", "crowded/Zeside/"})
        makeFiles(root + sibling, 100000, QByteArray());
    OpenFolder alone(root + "alone/");
    OpenFolder crowded(root + "crowded/");
    PrintPaired("foldertree/neighbours", MeasurePaired([&] { crowded(); }, [&] { alone(); }));
}

int Run(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--neighbours-only") {
        neighbours();
        return 0;
    }
    neighbours();
    // Registered here, not at load time, so the other suites do not run these cases.
    benchmark::RegisterBenchmark("BM_ExpandWideFolder", BM_ExpandWideFolder)
        ->Arg(1000)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ModelReplaceChildren", BM_ModelReplaceChildren)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);
    const auto times = RunBenchmarks(argc, argv);
    const auto small = times.find("BM_ExpandWideFolder/1000");
    const auto large = times.find("BM_ExpandWideFolder/10000");
    if (small != times.end() && large != times.end() && small->second > 0) {
        PrintRatio("expansion cost per subfolder, 10000 vs 1000 wide",
                   (large->second / 10000) / (small->second / 1000));
    }
    return 0;
}

}  // namespace
KW_BENCH_SUITE("foldertree", Run);
}  // namespace kw::bench
