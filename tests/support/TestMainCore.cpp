/*
 * Runs tests that need an application object but no widgets.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "PrivateTempFolder.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Comes before InitGoogleTest, which takes the filter option out of argv.
    kw::test::UsePrivateTempFolder(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
