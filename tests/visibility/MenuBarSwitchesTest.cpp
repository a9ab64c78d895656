/*
 * Walks a simulated Settings pane once and checks that the walk either finds both switch rows or
 * gives up with a `structure` error. Fillers enlarge the pane and a response delay slows it, so
 * the element budget and the time limit are tested separately.
 */
#include <gtest/gtest.h>

#include "support/SettingsDesktop.h"
#include "visibility/AppHeadings.h"
#include "visibility/BackendError.h"
#include "visibility/MenuBarSwitches.h"

namespace quorvane {
namespace {

// std::to_string writes a delay of 0.01 as 0.010000, which is still a valid JSON number.
std::string scenario(int fillers, double responseDelay) {
    return R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "settings": { "switches": [ { "label": "Dropbox" }, { "label": "Slack" } ],
                "userInstance": { "frontmost": false }, "paneDelay": 0,
                "fillers": )" +
           std::to_string(fillers) + R"(, "responseDelay": )" + std::to_string(responseDelay) +
           "} }";
}

// One walk of the user's instance's pane, as the backend walks its own.
TEST(MenuBarSwitchesTest, TheWalkIsBoundedByElementsAndTime) {
    struct Case {
        std::string name;
        int fillers;
        double responseDelay;
        bool found;
    };
    // The element budget must lie between the panes with 3400 and 3600 fillers. With 50 fillers,
    // the delay alone decides.
    const Case cases[] = {
        {"a usual pane", 0, 0, true},
        {"a large pane within the budget", 3400, 0, true},
        {"more elements than the budget", 3600, 0, false},
        {"a slow Settings within the time", 50, 0.01, true},
        {"a Settings too slow for the time", 50, 0.05, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SettingsDesktop desktop(scenario(c.fillers, c.responseDelay));
        desktop.env.fastForwardBy(seconds(1));
        // front() needs a running instance, which `userInstance` in the scenario provides.
        const std::int32_t pid = desktop.world().settingsInstances().front();
        auto platform = desktop.platform();
        MenuBarSwitches switches(platform.accessibility, desktop.env.clock(),
                                 AppHeadings::read(platform.files));
        const TimePoint started = desktop.env.now();
        try {
            switches.refreshRows(pid);
            // Reached only if the walk did not throw, so a case that should fail is caught here.
            EXPECT_TRUE(c.found);
            EXPECT_EQ(switches.rows().size(), 2u);
        } catch (const BackendError& error) {
            EXPECT_FALSE(c.found);
            EXPECT_EQ(error.which(), BackendError::Case::structure);
        }
        // However slow Settings is, the walk gives up soon after its time.
        EXPECT_LT(desktop.env.now() - started, MenuBarSwitches::timeLimit + seconds(1));
    }
}

}  // namespace
}  // namespace quorvane
