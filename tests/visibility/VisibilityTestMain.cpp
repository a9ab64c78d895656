#include <gtest/gtest.h>

#include "cli/ProcessModes.h"
#include "support/SettingsOwner.h"

// The program is also started as the watcher of a hidden Settings instance, and as the owner of
// one for the tests that end the owner; those modes come before the tests.
int main(int argc, char** argv) {
    if (const auto status = quorvane::cli::runProcessMode(argc, argv)) {
        return *status;
    }
    if (const auto status = quorvane::test::runSettingsOwner(argc, argv)) {
        return *status;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
