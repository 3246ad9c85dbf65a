#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "FifoWatchdog.h"
#include "TempFolder.h"
#include "TestSystem.h"
#include "audioinfo/ProbeDispatch.h"
#include "audioinfo/ProbeFile.h"
#include "audioinfo/Probes.h"

namespace kw {
namespace {

// The buffered reader gives, at any offset in any order, the byte a one-byte read there
// would give, and -1 from the end of the file on.
TEST(BufferedFileReader, GivesTheFileBytesAtEveryOffset) {
    test::TempFolder folder;
    QByteArray bytes(3 * BufferedFileReader::kChunkBytes + 123, '\0');
    QRandomGenerator random(42);
    for (char& b : bytes) b = static_cast<char>(random.bounded(256));
    const QString path = folder.writeFile("data", bytes);

    BufferedFileReader reader;
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(reader.length(), quint64(bytes.size()));
    const quint64 chunk = BufferedFileReader::kChunkBytes;
    const quint64 size = bytes.size();
    std::vector<quint64> offsets = {
        0, 1, chunk - 1, chunk, chunk + 1, 5, 3 * chunk + 122, 2 * chunk, size, size + 9};
    for (int i = 0; i < 2000; ++i) offsets.push_back(random.bounded(size + 10));
    for (quint64 offset = 0; offset < size + 5; offset += 97) offsets.push_back(offset);
    for (const quint64 offset : offsets) {
        const int expected = offset < size ? static_cast<unsigned char>(bytes[offset]) : -1;
        ASSERT_EQ(reader.byteAt(offset), expected) << offset;
    }
}

TEST(BufferedFileReader, RefusesAMissingFile) {
    test::TempFolder folder;
    BufferedFileReader reader;
    EXPECT_FALSE(reader.open(folder.filePath("absent")));
    EXPECT_EQ(reader.byteAt(0), -1);
}

// A name that stands for a FIFO or a device when it is probed is left out at once: the
// open does not wait for a writer, and nothing that is not a regular file is read.
TEST(NonRegularFiles, AreNotProbed) {
    KW_SKIP_ON_WINDOWS("FIFOs and device files are POSIX ones");
    test::TempFolder folder;
    const QString fifo = folder.filePath("fifo");
    ASSERT_TRUE(test::makeFifo(fifo));
    const std::vector<ProbeFunction> probes = {&ProbeWav, &ProbeTta, &ProbeMpeg,
                                               &ProbeOgg, &ProbeMpc, &ProbeFlac,
                                               &ProbeTak, &ProbeApe, &ProbeWavpack};
    for (const ProbeFunction probe : probes) {
        test::WithoutBlockingOn(fifo, [&] { EXPECT_FALSE(probe(folder.path(), "fifo")); });
        EXPECT_FALSE(probe("/dev/", "zero"));
    }
    BufferedFileReader reader;
    EXPECT_FALSE(reader.open("/dev/zero"));
}

}  // namespace
}  // namespace kw
