/*
 * Runs widget tests under a QApplication, offscreen unless the environment names a platform.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "PrivateTempFolder.h"

int main(int argc, char** argv) {
    // Widget tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Building the application picks the platform, so the variable is set first.
    QApplication app(argc, argv);
    kw::test::UsePrivateTempFolder(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
