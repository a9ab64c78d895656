/*
 * Checks that the menu item service stops the program when it is used from a thread other than its
 * own. Each statement runs on a fresh thread in a death-test child process, and the message must
 * name the method that was called. The tests exist only in builds without NDEBUG.
 */
#include "items/NativeMenuItems.h"

#include <gtest/gtest.h>

#include <thread>

#include "items/MenuBarDesktopFixture.h"

namespace quorvane::test {
namespace {

#ifndef NDEBUG
using NativeMenuItemsDeathTest = MenuBarDesktopTest;

TEST_P(NativeMenuItemsDeathTest, UseOffTheMainThreadStopsTheProgram) {
    // This style runs the test program anew for each death check instead of only forking, which
    // suits a process that has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    start(R"({ "system": { "version": "15.3.0" },
               "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ] })");
    auto offThread = [](auto use) { std::thread(use).join(); };
    EXPECT_DEATH(offThread([&] { items().openAccessibilitySettings(); }),
                 "NativeMenuItems::openAccessibilitySettings used off its thread");
    EXPECT_DEATH(offThread([&] { (void)items().moving(); }),
                 "NativeMenuItems::moving used off its thread");
    // The task is not awaited, so the check has to fire in the call itself.
    EXPECT_DEATH(offThread([&] {
                     auto task = items().move("id", NativeMenuSection::hidden, std::nullopt,
                                              NativeMenuItems::PeerSide::after, {},
                                              NativeMenuItems::ClickRelease::noWait, {});
                 }),
                 "NativeMenuItems::move used off its thread");
}

// The check does not depend on the table's direction: one is enough.
INSTANTIATE_TEST_SUITE_P(WeightOrders, NativeMenuItemsDeathTest,
                         testing::Values(sim::WeightOrder::descending), weightOrderName);
#endif

}  // namespace
}  // namespace quorvane::test
