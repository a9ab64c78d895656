// Opening this application's own bundle: the running instance answers, unless a new instance is
// asked for, which the instance launcher starts with the configuration's arguments.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Task.h"
#include "base/TaskEnvironment.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::sim::test {
namespace {

// Differs from Finder's 310 and from the launcher's 5150, so the identifier in an answer tells
// which process gave it.
constexpr std::int32_t runningPid = 4242;
constexpr std::string_view ownBundleDesktop = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true }
  ]
})";

// A test calls start and then open. No real process is launched: the launcher notes the arguments
// in launched and returns nextPid.
class OwnBundleLaunchTest : public ::testing::Test {
  protected:
    using Answer = std::optional<platform::RunningApplication>;

    void start(bool withInstanceLauncher) {
        desktop_.reset();
        Desktop::Options options;
        options.processIdentifier = runningPid;
        if (withInstanceLauncher) {
            // The lambda captures the fixture and reads nextPid at each call, so a test can change
            // the outcome without a new desktop.
            options.instanceLauncher = [this](const std::vector<std::string>& arguments) {
                launched.push_back(arguments);
                return nextPid;
            };
        }
        desktop_ = std::make_unique<Desktop>(
            env.loop(), Scenario::parse(std::string(ownBundleDesktop)), options);
    }

    // The path and configuration are taken by value, so the coroutine owns them while it is
    // suspended. The launcher and answer are references and must outlive the task.
    static Task<void> opening(platform::ApplicationLauncher& launcher, std::string path,
                              platform::OpenConfiguration configuration, Answer& answer) {
        answer = co_await launcher.openApplication(std::move(path), std::move(configuration));
    }
    Answer open(std::string path, bool newInstance) {
        platform::OpenConfiguration configuration;
        configuration.createsNewApplicationInstance = newInstance;
        configuration.arguments = {"--reopen-layout-editor"};
        Answer answer;
        auto task =
            env.start(opening(desktop_->launcher(), std::move(path), configuration, answer));
        // The answer is filled in while the loop runs. A request that had not finished by then
        // would look like one that opened nothing.
        env.runUntilIdle();
        return answer;
    }
    std::string ownBundle() { return desktop_->systemInfo().mainBundlePath(); }

    TaskEnvironment env;
    std::unique_ptr<Desktop> desktop_;
    std::vector<std::vector<std::string>> launched;
    std::optional<std::int32_t> nextPid = 5150;
};

TEST_F(OwnBundleLaunchTest, ANewInstanceComesFromTheInstanceLauncher) {
    start(true);
    const auto opened = open(ownBundle(), true);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->processIdentifier, 5150);
    // The launcher returns no more than a process identifier, so the bundle identifier and name
    // are expected from this application's system information.
    EXPECT_EQ(opened->bundleIdentifier, desktop_->systemInfo().mainBundleIdentifier());
    EXPECT_EQ(opened->localizedName, desktop_->systemInfo().processName());
    EXPECT_EQ(launched, (std::vector<std::vector<std::string>>{{"--reopen-layout-editor"}}));

    // A launcher that returns no identifier stands for a failed start, and the caller then gets no
    // application.
    nextPid = std::nullopt;
    EXPECT_FALSE(open(ownBundle(), true).has_value()) << "it could not start";
}

TEST_F(OwnBundleLaunchTest, WithoutANewInstanceTheRunningOneAnswers) {
    start(true);
    // The trailing slash checks that the path is still recognised as the own bundle.
    const auto opened = open(ownBundle() + "/", false);
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->processIdentifier, runningPid);
    EXPECT_TRUE(launched.empty());
}

TEST_F(OwnBundleLaunchTest, NothingElseOpensAndNoNewInstanceStartsWithoutALauncher) {
    start(true);
    EXPECT_FALSE(open("/Applications/Other.app", true).has_value());
    EXPECT_TRUE(launched.empty());
    // The request that gave 5150 with a launcher gives nothing without one, and does not fall back
    // to the running instance.
    start(false);
    EXPECT_FALSE(open(ownBundle(), true).has_value());
}

}  // namespace
}  // namespace quorvane::sim::test
