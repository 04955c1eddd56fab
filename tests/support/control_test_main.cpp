// Test main for widget tests of the controls: a QApplication, and a registry file of this
// test run's own, so tests never touch the user's registry.
#include "platform/components/component_registry.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    QTemporaryDir registryFolder;
    qputenv(melodrix::components::ComponentRegistry::kRegistryVariable,
            registryFolder.filePath(QStringLiteral("components.reg")).toUtf8());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
