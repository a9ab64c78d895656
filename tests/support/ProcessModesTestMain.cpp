#include <gtest/gtest.h>

#include "cli/ProcessModes.h"

// Copies of the test program are started as the watcher of a hidden Settings instance; that
// mode comes before the tests.
int main(int argc, char** argv) {
    if (const auto status = quorvane::cli::runProcessMode(argc, argv)) {
        return *status;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
