#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/TaskEnvironment.h"
#include "sim/Desktop.h"
#include "sim/apps/ProcessTable.h"
#include "sim/apps/SharedWorkspace.h"
#include "support/RealProcessWait.h"

namespace quorvane::sim {
namespace {

using platform::RunningApplication;
using platform::WorkspaceNotification;

constexpr std::string_view workspaceDesktopJson = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true }
  ],
  "settings": { "switches": [ { "label": "Dropbox" } ] }
})";

// A desktop running a hidden Settings instance as a real process, and the same desktop seen from
// outside through its state files, on a loop of its own.
class SharedWorkspaceTest : public ::testing::Test {
  protected:
    SharedWorkspaceTest() {
        Desktop::Options options;
        options.processProgram = QUORVANE_BINARY;
        desktop =
            std::make_unique<Desktop>(env.loop(), Scenario::parse(workspaceDesktopJson), options);
        env.runUntilIdle();
        pid = desktop->world()
                  .lock()
                  .settings()
                  .open(SystemSettings::menuBarPaneURL, {false, true, true, false})
                  .value_or(0);
        env.fastForwardBy(seconds(1));
    }

    TaskEnvironment env;
    std::unique_ptr<Desktop> desktop;
    std::int32_t pid = 0;
    SharedWorkspace outside{env.loop()};
};

TEST_F(SharedWorkspaceTest, TheInstanceLooksFromOutsideAsItDoesInside) {
    ASSERT_GT(pid, 0);
    const auto inside = desktop->workspace().runningApplication(pid);
    const auto seen = outside.runningApplication(pid);
    ASSERT_TRUE(inside && seen);
    EXPECT_EQ(seen->bundleIdentifier, inside->bundleIdentifier);
    EXPECT_EQ(seen->bundleURL, inside->bundleURL);
    EXPECT_EQ(seen->executableURL, inside->executableURL);
    EXPECT_EQ(seen->launchDate, inside->launchDate);
    EXPECT_TRUE(seen->isHidden);
    EXPECT_FALSE(seen->isActive);
    EXPECT_EQ(outside.processPath(pid), inside->executableURL);
    // Any other process: the file it runs.
    EXPECT_EQ(outside.processPath(::getpid()), ProcessTable::executable(::getpid()));
    EXPECT_FALSE(outside.runningApplication(::getpid()));
    // Settings instances of tests running beside this one may be frontmost too; Finder never is.
    const auto frontBefore = outside.frontmostApplication();
    EXPECT_FALSE(frontBefore && frontBefore->bundleIdentifier == "com.apple.finder")
        << "Finder lives only in the simulation";
    EXPECT_FALSE(outside.activate(pid));
    EXPECT_FALSE(outside.windowList(0));

    desktop->world().activateApplication(pid);
    const auto frontAfter = outside.frontmostApplication();
    ASSERT_TRUE(frontAfter);
    EXPECT_EQ(frontAfter->bundleIdentifier, inside->bundleIdentifier);
    EXPECT_TRUE(outside.runningApplication(pid)->isActive);
}

TEST_F(SharedWorkspaceTest, ChangesBetweenTwoLooksAreStillAnnounced) {
    std::vector<std::pair<WorkspaceNotification, std::int32_t>> heard;
    std::vector<Subscription> subscriptions;
    // The outside sees every instance on this machine, those of tests running beside this one too:
    // only this desktop's instance counts here.
    for (const auto kind : {WorkspaceNotification::didActivateApplication,
                            WorkspaceNotification::didUnhideApplication,
                            WorkspaceNotification::didTerminateApplication}) {
        subscriptions.push_back(
            outside.observe(kind, [&heard, kind, this](const RunningApplication& a) {
                if (a.processIdentifier == pid) {
                    heard.emplace_back(kind, a.processIdentifier);
                }
            }));
    }
    // Shown and hidden again, activated and hidden again, all before the next look.
    desktop->world().unhideApplication(pid);
    desktop->world().activateApplication(pid);
    desktop->world().hideApplication(pid);
    env.fastForwardBy(SharedWorkspace::defaultPollInterval);
    EXPECT_EQ(heard, (std::vector<std::pair<WorkspaceNotification, std::int32_t>>{
                         {WorkspaceNotification::didUnhideApplication, pid},
                         {WorkspaceNotification::didActivateApplication, pid}}));
    heard.clear();
    ASSERT_TRUE(outside.terminate(pid)) << "asked for real";
    ASSERT_TRUE(quorvane::test::waitForRealProcesses(env, [this, &heard] {
        env.fastForwardBy(SharedWorkspace::defaultPollInterval);
        return !heard.empty();
    }));
    EXPECT_EQ(heard, (std::vector<std::pair<WorkspaceNotification, std::int32_t>>{
                         {WorkspaceNotification::didTerminateApplication, pid}}));
    EXPECT_FALSE(outside.terminate(pid)) << "gone: nothing to ask";
}

// Asked for, what the state files tell arrives before the next look.
TEST_F(SharedWorkspaceTest, ChangesAreDeliveredAtOnceWhenAskedFor) {
    std::vector<WorkspaceNotification> heard;
    std::vector<Subscription> subscriptions;
    for (const auto kind : {WorkspaceNotification::didActivateApplication,
                            WorkspaceNotification::didHideApplication}) {
        subscriptions.push_back(
            outside.observe(kind, [&heard, kind, this](const RunningApplication& a) {
                if (a.processIdentifier == pid) {
                    heard.push_back(kind);
                }
            }));
    }
    desktop->world().activateApplication(pid);
    desktop->world().hideApplication(pid);
    EXPECT_TRUE(heard.empty());
    outside.deliverPendingNotifications();
    EXPECT_EQ(heard,
              (std::vector<WorkspaceNotification>{WorkspaceNotification::didHideApplication,
                                                  WorkspaceNotification::didActivateApplication}));
}

TEST_F(SharedWorkspaceTest, AStateFileLeftByAnEndedProcessSpeaksForNoOther) {
    const ApplicationRecords records;
    auto record = records.live(pid);
    ASSERT_TRUE(record);
    // This process given the instance's record, as if it had the identifier before.
    record->pid = ::getpid();
    ASSERT_TRUE(records.publish(*record));
    EXPECT_FALSE(outside.runningApplication(::getpid()));
    EXPECT_FALSE(outside.terminate(::getpid()));
    EXPECT_FALSE(outside.forceTerminate(::getpid()));
    records.remove(::getpid());
}

}  // namespace
}  // namespace quorvane::sim
