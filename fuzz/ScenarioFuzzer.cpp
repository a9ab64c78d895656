// Reading a scenario from any bytes: the answer is a scenario that keeps every promise of the
// format, or ScenarioError; never a crash, a hang or another exception.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "sim/apps/ProcessIdentifiers.h"
#include "sim/scenario/Scenario.h"

using quorvane::Rect;
using quorvane::sim::Scenario;
using quorvane::sim::ScenarioError;
using quorvane::sim::ScenarioLimits;
using quorvane::sim::ScenarioMenuItem;

namespace {

// Aborts instead of throwing, so the fuzzer sees a crash and the catch below cannot swallow a
// broken promise. Unlike assert, it also works with NDEBUG defined.
void expect(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Both ends are allowed: 0 and exactly ScenarioLimits::duration pass, while NaN and infinity do
// not.
bool withinDuration(double seconds) {
    return std::isfinite(seconds) && seconds >= 0 && seconds <= ScenarioLimits::duration;
}

// How deep the submenus below a menu go (0 when it has none).
int submenuDepth(const std::vector<ScenarioMenuItem>& menu) {
    int deepest = 0;
    for (const ScenarioMenuItem& item : menu) {
        if (!item.submenu.empty()) {
            // Each level adds one: an item whose submenu holds an item with a plain submenu of its
            // own gives 0 + 1 + 1 = 2.
            deepest = std::max(deepest, submenuDepth(item.submenu) + 1);
        }
    }
    return deepest;
}

void checkScreens(const Scenario& scenario) {
    expect(!scenario.screens.empty());
    // The first screen is the origin of the coordinates, and the others are placed relative to it.
    expect(scenario.screens.front().frame.x == 0 && scenario.screens.front().frame.y == 0);
    // The sign is tested first, as a negative index would turn into a huge value in the cast.
    expect(scenario.menuBarScreen >= 0 &&
           static_cast<std::size_t>(scenario.menuBarScreen) < scenario.screens.size());
    for (std::size_t i = 0; i < scenario.screens.size(); ++i) {
        const Rect& frame = scenario.screens[i].frame;
        expect(frame.width > 0 && frame.width <= ScenarioLimits::screenSide);
        expect(frame.height > 0 && frame.height <= ScenarioLimits::screenSide);
        // Comparing with the earlier screens only meets each pair once: for three screens, 1-0,
        // 2-0 and 2-1.
        for (std::size_t j = 0; j < i; ++j) {
            expect(!frame.intersects(scenario.screens[j].frame));
        }
    }
}

void checkApplications(const Scenario& scenario) {
    // Both sets span all applications, so a pid or table key used by two different applications is
    // caught as well as a repeat within one.
    std::set<std::int32_t> pids;
    std::set<std::string> keys;
    int frontmost = 0;
    for (const auto& application : scenario.applications) {
        if (application.processIdentifier) {
            const std::int32_t pid = *application.processIdentifier;
            expect(pid >= 1 && pid <= 99999);
            expect(!quorvane::sim::processIdentifiers::isReserved(pid));
            // insert() reports false in second when the value was already there, that is, on a
            // duplicate.
            expect(pids.insert(pid).second);
        }
        frontmost += application.frontmost ? 1 : 0;
        expect(withinDuration(application.responseDelay));
        // The key's owner is the bundle identifier, else the name, else empty; two applications
        // with the same owner must still end up with different keys.
        const std::string owner =
            application.bundleIdentifier.value_or(application.name.value_or(""));
        for (std::size_t i = 0; i < application.extras.size(); ++i) {
            const auto& extra = application.extras[i];
            expect(keys.insert(extra.tableKey(owner, i)).second);
            expect(extra.nesting >= 0 && extra.nesting <= ScenarioLimits::nesting);
            expect(submenuDepth(extra.menu) <= ScenarioLimits::submenuDepth);
            // Both parts are optional: a popup without closeAfter has no time to check.
            if (extra.popup && extra.popup->closeAfter) {
                expect(withinDuration(*extra.popup->closeAfter));
            }
        }
    }
    // No frontmost application at all is also valid.
    expect(frontmost <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The view carries its length, since the fuzzer's bytes have no closing null and may contain
    // nulls.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Scenario scenario = Scenario::parse(text);
        checkScreens(scenario);
        checkApplications(scenario);
        expect(scenario.statusBarThickness >= ScenarioLimits::smallestThickness &&
               scenario.statusBarThickness <= ScenarioLimits::largestThickness);
        // An explicit order may be given only for a system version that does not order by weights.
        expect(scenario.order.empty() || !Scenario::ordersByWeights(scenario.systemVersion));
    } catch (const ScenarioError&) {
        // The documented answer to a scenario that makes no sense.
    }
    return 0;
}
