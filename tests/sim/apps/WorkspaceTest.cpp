/*
 * Drives a simulated desktop through its workspace interface and checks the running applications,
 * their launch and termination, activation and hiding, the window list, opened URLs and process
 * identifiers. The first fixture starts one shared scenario and subscribes to six notification
 * kinds, which all append to one list, so a test can compare what was heard, in order. State that
 * the tests query changes at once, while notifications wait until the loop runs or a test asks for
 * the pending ones. Tests that compare notifications therefore act, run the loop and then look at
 * the list. The second fixture has each test start its own scenario, because there the identifiers
 * in it are the subject.
 */
#include <gtest/gtest.h>

#include "sim/SimTestSupport.h"

namespace quorvane::sim::test {
namespace {

using platform::WorkspaceNotification;

// The details are chosen for the tests. Finder starts frontmost, so it is the one to lose and
// regain activation. Tools has an executable name unlike its own name, which shows which of the
// two a path uses, and an extra whose popup a press can open. Stubborn separates a polite
// termination from a forced one.
constexpr std::string_view apps = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true },
    { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
      "executableName": "tools-agent",
      "extras": [ { "identifier": "t", "width": 30, "popup": { "width": 100, "height": 100 } } ] },
    { "pid": 330, "name": "Stubborn", "refusesTermination": true }
  ]
})";

class WorkspaceTest : public DesktopTest {
  protected:
    // The subscriptions are made after start(), and the tests rely on hearing nothing about the
    // three applications that the scenario itself brings up.
    void SetUp() override {
        start(std::string(apps));
        for (auto kind : {WorkspaceNotification::didLaunchApplication,
                          WorkspaceNotification::didTerminateApplication,
                          WorkspaceNotification::didActivateApplication,
                          WorkspaceNotification::didDeactivateApplication,
                          WorkspaceNotification::didHideApplication,
                          WorkspaceNotification::didUnhideApplication}) {
            // The subscription has to be stored, since dropping it ends the delivery. The callback
            // receives only the application, so the kind is captured by value for each turn of the
            // loop.
            subscriptions.push_back(desktop().workspace().observe(
                kind, [this, kind](const platform::RunningApplication& application) {
                    heard.emplace_back(kind, application.processIdentifier);
                }));
        }
    }

    std::vector<Subscription> subscriptions;
    // One list for all six kinds, so that the order between different kinds can be compared too.
    std::vector<std::pair<WorkspaceNotification, std::int32_t>> heard;
};

TEST_F(WorkspaceTest, RunningApplicationsIncludeThisOneInLaunchOrder) {
    auto& workspace = desktop().workspace();
    const auto running = workspace.runningApplications();
    // Three applications from the scenario plus this process, which comes last at index 3. This is
    // an ASSERT because the lines below index up to 3.
    ASSERT_EQ(running.size(), 4u);
    EXPECT_EQ(running[0].processIdentifier, 310);
    EXPECT_EQ(running[3].processIdentifier, ownPid);
    EXPECT_EQ(running[3].bundleIdentifier, "com.quorvane.Quorvane");
    EXPECT_EQ(running[3].executableURL, "/opt/quorvane");
    // The bundle folder comes from the name "Tools", the file inside it from "executableName".
    EXPECT_EQ(running[1].executableURL, "/Applications/Tools.app/Contents/MacOS/tools-agent");
    EXPECT_EQ(workspace.processPath(320), running[1].executableURL);
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, 310);
    EXPECT_TRUE(running[0].isActive);
    EXPECT_EQ(workspace.urlForApplication("com.example.tools"), "/Applications/Tools.app");
}

TEST_F(WorkspaceTest, LaunchAndTerminationAreAnnouncedOnTheLoop) {
    ScenarioApplication helper;
    helper.name = "Helper";
    ScenarioExtra extra;
    extra.identifier = "h";
    helper.extras.push_back(extra);
    const std::int32_t pid = world().launch(helper);
    // launch() only queues the announcement; observers are not called from inside it.
    EXPECT_TRUE(heard.empty());
    env.runUntilIdle();
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(heard, (decltype(heard){{WorkspaceNotification::didLaunchApplication, pid}}));
    EXPECT_TRUE(item("h").onScreen);

    heard.clear();
    // Opens the popup of "t" first, so that the termination below has a popup to take away and not
    // just a status item.
    ax().performAction(ax().element(world().elementOf(item("t").id)), "AXPress");
    // Made while 320 still runs: the last check needs an element that was created for a living
    // application and then outlived it.
    const auto element = ax().createApplication(320);
    EXPECT_TRUE(desktop().workspace().terminate(320));
    env.runUntilIdle();
    // Just one entry, because Finder stayed frontmost all along and no activation changes hands
    // when Tools goes.
    EXPECT_EQ(heard, (decltype(heard){{WorkspaceNotification::didTerminateApplication, 320}}));
    EXPECT_FALSE(desktop().workspace().runningApplication(320));
    EXPECT_FALSE(desktop().workspace().processPath(320));
    EXPECT_FALSE(world().findItem("t"));
    EXPECT_TRUE(world().popups().empty());
    EXPECT_EQ(ax().copyAttributeValue(element, "AXRole").error(),
              platform::AXError::invalidUIElement);
}

TEST_F(WorkspaceTest, TerminationMayBeRefusedButNotForced) {
    // True means that the request was accepted, not that the application is gone: 330 refuses and
    // is still listed on the next line. forceTerminate() removes it without a turn of the loop,
    // and this process cannot be terminated this way at all.
    EXPECT_TRUE(desktop().workspace().terminate(330));
    EXPECT_TRUE(desktop().workspace().runningApplication(330));
    EXPECT_TRUE(desktop().workspace().forceTerminate(330));
    EXPECT_FALSE(desktop().workspace().runningApplication(330));
    EXPECT_FALSE(desktop().workspace().terminate(ownPid));
}

TEST_F(WorkspaceTest, ActivationHidingAndUnhiding) {
    auto& workspace = desktop().workspace();
    EXPECT_TRUE(workspace.activate(320));
    // Tools is active at this point, so hiding it hands activation back to Finder. Unhiding does
    // not take it back, which is why 310 is frontmost at the end.
    EXPECT_TRUE(workspace.hide(320));
    EXPECT_TRUE(workspace.runningApplication(320)->isHidden);
    EXPECT_TRUE(workspace.unhide(320));
    env.runUntilIdle();
    using N = WorkspaceNotification;
    // Three calls give six entries: activate() a deactivation and an activation, hide() its own
    // entry followed by another such pair, unhide() one. The hiding is announced before the
    // activation change that it causes.
    EXPECT_EQ(heard, (decltype(heard){{N::didDeactivateApplication, 310},
                                      {N::didActivateApplication, 320},
                                      {N::didHideApplication, 320},
                                      {N::didDeactivateApplication, 320},
                                      {N::didActivateApplication, 310},
                                      {N::didUnhideApplication, 320}}));
    EXPECT_EQ(workspace.frontmostApplication()->processIdentifier, 310);

    heard.clear();
    // Destroying the subscriptions ends them. Activating 320 would otherwise add two entries, as
    // it did above.
    subscriptions.clear();
    workspace.activate(320);
    env.runUntilIdle();
    EXPECT_TRUE(heard.empty()) << "a dropped subscription hears nothing";
}

TEST_F(WorkspaceTest, WhatHappenedIsDeliveredAtOnceWhenAskedForAndOnlyOnce) {
    auto& workspace = desktop().workspace();
    // Tools is not active here, so hiding it moves no activation and the two calls leave exactly
    // two entries.
    workspace.hide(320);
    workspace.unhide(320);
    EXPECT_TRUE(heard.empty());
    workspace.deliverPendingNotifications();
    using N = WorkspaceNotification;
    const decltype(heard) both{{N::didHideApplication, 320}, {N::didUnhideApplication, 320}};
    EXPECT_EQ(heard, both);
    // Running the loop afterwards must not repeat them: whatever was handed over early has left
    // the queue.
    env.runUntilIdle();
    EXPECT_EQ(heard, both);
}

TEST_F(WorkspaceTest, WindowListShowsPopupsStatusItemWindowsAndTheMenuBar) {
    ax().performAction(ax().element(world().elementOf(item("t").id)), "AXPress");
    const auto windows =
        desktop().workspace().windowList(platform::windowListOption::onScreenOnly |
                                         platform::windowListOption::excludeDesktopElements);
    ASSERT_TRUE(windows);
    // Front to back: the popup, the window of the status item, the menu bar. The first two belong
    // to the same process, so owner alone does not tell them apart; the popup is known by its
    // layer and by being taller than the bar.
    ASSERT_EQ(windows->size(), 3u);
    EXPECT_EQ((*windows)[0].ownerProcessIdentifier, 320);
    EXPECT_EQ((*windows)[0].layer, 101);
    EXPECT_GT((*windows)[0].bounds.height, 24);
    EXPECT_EQ((*windows)[1].ownerProcessIdentifier, 320);
    EXPECT_EQ((*windows)[1].bounds, item("t").frame);
    EXPECT_EQ((*windows)[1].bounds.height, 24) << "status item windows are as thick as the bar";
    EXPECT_EQ((*windows)[2].layer, 24);
}

TEST_F(WorkspaceTest, OpenedAddressesAreKept) {
    EXPECT_TRUE(desktop().workspace().openURL(
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    EXPECT_FALSE(desktop().workspace().openURL("no scheme"));
    // The refused address is not recorded, so two calls leave one entry.
    EXPECT_EQ(world().openedURLs().size(), 1u);
}

}  // namespace
}  // namespace quorvane::sim::test

namespace quorvane::sim::test {
namespace {

// Starts nothing in SetUp(), so each test can supply its own scenario.
class ProcessIdentifierTest : public DesktopTest {};

TEST_F(ProcessIdentifierTest, GivenIdentifiersAreKeptFreeAndThisProcessKeepsItsOwn) {
    // "First" has no identifier and stands before "Second", so choosing one for it must already
    // respect the 301 that is given further down.
    start(R"({ "screens": [ { "frame": [0, 0, 100, 100] } ],
               "applications": [ { "name": "First" }, { "name": "Second", "pid": 301 } ] })");
    std::map<std::string, std::int32_t> pids;
    for (const auto& application : desktop().workspace().runningApplications()) {
        // An application without a name goes under the empty string, and equal names would share
        // one entry. The size check below therefore also shows that the three names are distinct.
        pids[application.localizedName.value_or("")] = application.processIdentifier;
    }
    EXPECT_EQ(pids.at("Second"), 301);
    EXPECT_NE(pids.at("First"), 301);
    EXPECT_EQ(pids.at("Quorvane"), ownPid);
    EXPECT_EQ(pids.size(), 3u);

    // An application launched later gets neither a taken identifier nor one the system keeps.
    ScenarioApplication late;
    late.name = "Late";
    for (std::int32_t pid : {301, 88, ownPid}) {
        late.processIdentifier = pid;
        // launch() answers 0 when the requested identifier cannot be given: 301 is held by
        // "Second" and ownPid by this process.
        EXPECT_EQ(world().launch(late), 0) << pid;
    }
    // The loop left ownPid in the field. It has to be emptied, as an empty one is what asks
    // launch() to choose.
    late.processIdentifier.reset();
    const std::int32_t assigned = world().launch(late);
    EXPECT_GT(assigned, 0);
    EXPECT_NE(assigned, 88);
    EXPECT_NE(assigned, ownPid);
}

}  // namespace
}  // namespace quorvane::sim::test
