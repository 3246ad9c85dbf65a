#include <gtest/gtest.h>

#include <QFile>

#include "FakeFileListHost.h"
#include "FakePlatform.h"
#include "FifoWatchdog.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "browser/FileList.h"

namespace kw {
namespace {

// The real file system, except that once a folder has been listed the file named `swapped`
// is replaced by a FIFO: the fill meets it exactly where another program could have put it
// between the listing and the probe.
class SwappingPlatform : public test::FakePlatform {
public:
    explicit SwappingPlatform(QString swapped)
        : FakePlatform(PathFlavour::Posix), swapped_(std::move(swapped)) {
        useRealFileSystem();
    }
    bool visitFiles(const QString& folder,
                    const std::function<bool(const QString& name)>& visit) const override {
        const bool listed = FakePlatform::visitFiles(folder, visit);
        const QString path = folder + swapped_;
        if (!QFile::remove(path) || !test::makeFifo(path)) ADD_FAILURE() << "no FIFO";
        return listed;
    }

private:
    QString swapped_;
};

TEST(FileListFifo, AFifoSwappedInAfterTheListingIsLeftOutWithoutBlocking) {
    KW_SKIP_ON_WINDOWS("FIFOs are POSIX ones");
    test::TempFolder folder;
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        folder.writeFile(name, test::MakeWav(2, 44100, 16, 176400));
    SwappingPlatform platform("b.wav");
    test::FakeFileListHost host;
    FileList list(platform, host);
    list.setBrowseFolder(folder.path());

    test::WithoutBlockingOn(folder.filePath("b.wav"), [&] { list.FillFileList(); });
    ASSERT_EQ(list.model().count(), 2);
    EXPECT_EQ(list.model().cellText(0, 0), "a.wav");
    EXPECT_EQ(list.model().cellText(1, 0), "c.wav");
}

}  // namespace
}  // namespace kw
