/*
 * Checks how version texts are parsed and ordered, and that the simulated system information
 * reports what a scenario configures. The version test needs no desktop; the other starts one and
 * compares each answer with the JSON it was given or with the fixture's own process.
 */
#include <gtest/gtest.h>

#include "platform/SystemInfo.h"
#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

using platform::OperatingSystemVersion;

TEST(OperatingSystemVersionTest, ParsesVersionTextsAndOrdersThem) {
    const struct {
        std::string text;
        std::optional<OperatingSystemVersion> expected;
    } cases[] = {
        {"27", OperatingSystemVersion{27, 0, 0}},
        {"27.1", OperatingSystemVersion{27, 1, 0}},
        {"15.3.2", OperatingSystemVersion{15, 3, 2}},
        {"", std::nullopt},
        {"27.", std::nullopt},
        {"27.0.0.1", std::nullopt},
        {"v27", std::nullopt},
        {"27.-1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OperatingSystemVersion::parse(c.text), c.expected) << c.text;
    }
    // The major number decides before the others: 26.9.9 stays below 27.0.0 although its later
    // parts are larger.
    EXPECT_LT((OperatingSystemVersion{26, 9, 9}), (OperatingSystemVersion{27, 0, 0}));
    EXPECT_EQ((OperatingSystemVersion{27, 1, 0}).text(), "27.1.0");
}

class SimSystemInfoTest : public DesktopTest {};

TEST_F(SimSystemInfoTest, DescribesTheSystemAndThisProcess) {
    start(R"({ "system": { "version": "26.4", "languages": ["zh-Hans", "en"] },
               "this": { "bundleIdentifier": "org.example.Q", "name": "Q" },
               "screens": [ { "frame": [0, 0, 100, 100] } ] })");
    auto& info = desktop().systemInfo();
    EXPECT_EQ(info.operatingSystemVersion(), (OperatingSystemVersion{26, 4, 0}));
    EXPECT_FALSE(info.isOperatingSystemAtLeast({27, 0, 0}));
    EXPECT_EQ(info.mainBundleIdentifier(), "org.example.Q");
    EXPECT_EQ(info.mainBundleInfoValue("CFBundleName"), "Q");
    EXPECT_EQ(info.processIdentifier(), ownPid);
    EXPECT_EQ(info.executablePath(), "/opt/quorvane");
    EXPECT_EQ(info.preferredLocalizations(), (std::vector<std::string>{"zh-Hans", "en"}));
    // Only the difference is checked, since the starting uptime is not set by the scenario; it
    // must follow the virtual clock exactly.
    const Duration before = info.systemUptime();
    env.fastForwardBy(seconds(3));
    EXPECT_EQ(info.systemUptime() - before, seconds(3));
    EXPECT_EQ(desktop().workspace().runningApplication(ownPid)->localizedName, "Q");
}

}  // namespace
}  // namespace quorvane::sim::test
