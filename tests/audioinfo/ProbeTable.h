#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "TempFolder.h"
#include "audioinfo/ProbeDispatch.h"

namespace kw::test {

// One file written into the temporary folder and the cells its probe must give.
struct ProbeCase {
    const char* name;
    QByteArray bytes;
    qint64 sparseSize;  // 0: the bytes are the whole file
    QStringList cells;  // empty: not listed
};

class ProbeTable : public ::testing::Test {
protected:
    void check(ProbeFunction probe, const std::vector<ProbeCase>& cases) {
        for (const ProbeCase& c : cases) {
            if (c.sparseSize > 0)
                folder.writeSparseFile(c.name, c.bytes, c.sparseSize);
            else
                folder.writeFile(c.name, c.bytes);
            const auto info = probe(folder.path(), c.name);
            if (c.cells.isEmpty()) {
                EXPECT_FALSE(info.has_value()) << c.name;
            } else {
                ASSERT_TRUE(info.has_value()) << c.name;
                EXPECT_EQ(info->cells().join(" | ").toStdString(),
                          c.cells.join(" | ").toStdString())
                    << c.name;
            }
        }
    }
    TempFolder folder;
};

}  // namespace kw::test
