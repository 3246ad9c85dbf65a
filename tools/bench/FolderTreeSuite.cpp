// kwbench foldertree: the cost of expanding wide folders on the real file system, and of
// the tree model alone. The ratio compares the cost per subfolder of a 10,000-wide and a
// 1,000-wide expansion: near 1 when an expansion is linear in its children.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include "BenchSuite.h"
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
    void SetBrowseFolder(const QString& folder) override { browse_ = folder; }
    bool FolderHoldsAudio(const QString& folder) override {
        return kw::FolderHoldsAudio(platform_, folder);
    }
    const TextEntries& texts() const override { return texts_; }
    void Fatal(const QString&) override {}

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
    tree.OpenStartFolder(wide);
    const QModelIndex node = tree.tvMain().Selected();
    if (tree.tvMain().FolderPath(node) != wide) state.SkipWithError("walk did not reach Wide");
    for (auto _ : state) tree.tvMain_Expand(node);
    state.SetItemsProcessed(state.iterations() * width);
}

void BM_ModelReplaceChildren(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    FolderTreeModel model;
    model.ResetToRoot(PathStyle(PathFlavour::Posix), QStringLiteral("/"), 1);
    const QModelIndex root = model.Root();
    for (auto _ : state) {
        model.RemoveChildren(root);
        std::vector<FolderTreeModel::NewFolder> folders(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) {
            folders[static_cast<size_t>(i)].name = QString::number(i);
            folders[static_cast<size_t>(i)].subfolderNames = {QStringLiteral("Inner")};
        }
        model.AddFolders(root, std::move(folders));
    }
    state.SetItemsProcessed(state.iterations() * width);
}

int Run(int argc, char** argv) {
    // Registered here, not at load time, so the other suites do not run these cases.
    benchmark::RegisterBenchmark("BM_ExpandWideFolder", BM_ExpandWideFolder)
        ->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ModelReplaceChildren", BM_ModelReplaceChildren)
        ->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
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
