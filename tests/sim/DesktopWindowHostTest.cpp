/*
 * Checks how the application object and its windows behave on the whole simulated desktop: frames
 * saved under an autosave name, what termination does, and the accessory policy and icon. Each
 * test calls startDesktop() first, acts through the platform interfaces, then reads the result
 * back from the defaults, the simulated world or the window transcript.
 */
#include <gtest/gtest.h>

#include "sim/UserInterfaceDesktop.h"
#include "sim/files/SimFaults.h"
#include "sim/files/SimUserDefaults.h"

namespace quorvane::sim::test {
namespace {

class DesktopWindowHostTest : public UserInterfaceDesktopTest {
  protected:
    // The rectangle is the content's: the title bar adds 28 points of height, so the window's
    // frame is 400x328. The window is never ordered front.
    std::shared_ptr<platform::Window> editor() {
        return ui().makeWindow(Rect(200, 300, 400, 300), platform::windowStyle::titled,
                               platform::BackingStore::buffered,
                               platform::WindowCreation::deferred);
    }
};

TEST_F(DesktopWindowHostTest, AutosavedFramesLiveInTheApplicationsDefaults) {
    startDesktop();
    auto first = editor();
    first->setFrameAutosaveName("Editor");
    first->setFrame(Rect(10, 20, 500, 400), false);
    const auto saved = desktop().userDefaults().object("NSWindow Frame Editor");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->string(), "10 20 500 400");

    auto second = editor();
    // Taking the name is what loads the saved frame, while `first` still holds the same name.
    second->setFrameAutosaveName("Editor");
    EXPECT_EQ(second->frame(), Rect(10, 20, 500, 400));
}

class MalformedFrameTest : public DesktopWindowHostTest,
                           public ::testing::WithParamInterface<PropertyList> {};

TEST_P(MalformedFrameTest, IsNoSavedFrame) {
    startDesktop();
    desktop().userDefaults().set("NSWindow Frame Editor", GetParam());
    auto window = editor();
    // Taken before the name is set, because naming the window is the step that would apply a saved
    // frame.
    const Rect frame = window->frame();
    window->setFrameAutosaveName("Editor");
    EXPECT_EQ(window->frame(), frame);
    EXPECT_EQ(desktop().userDefaults().object("NSWindow Frame Editor")->string(), "200 300 400 328")
        << "the window's own frame replaces it";
}

// In turn: empty, too few numbers, too many, not a number, a negative width, a zero height, and a
// value that is no string.
INSTANTIATE_TEST_SUITE_P(Values, MalformedFrameTest,
                         ::testing::Values(PropertyList(""), PropertyList("1 2 3"),
                                           PropertyList("1 2 3 4 5"), PropertyList("nan 2 3 4"),
                                           PropertyList("1 2 -3 4"), PropertyList("1 2 3 0"),
                                           PropertyList(42)));

TEST_F(DesktopWindowHostTest, TerminatingTakesTheStatusItemsAwayAndActivatesTheNext) {
    startDesktop();
    auto own = addStatusItem();
    // The Finder (310) is frontmost from the start, so without this step the last check would hold
    // even if terminating activated nobody.
    application().activateIgnoringOtherApps(true);
    env.runUntilIdle();
    ASSERT_TRUE(world().findItem("Own"));
    application().terminate();
    env.runUntilIdle();
    EXPECT_TRUE(application().isTerminated());
    EXPECT_FALSE(world().findItem("Own"));
    EXPECT_EQ(world().lock().applications().frontmostPid(), 310);
}

// What the application set without synchronising survives its normal end, not its death.
TEST_F(DesktopWindowHostTest, TerminatingWritesTheDefaultsOut) {
    startDesktop();
    desktop().userDefaults().set("hasShownLayoutEditor", PropertyList(true));
    // Builds a new defaults object on each call, so the answer comes from what was stored and not
    // from the running application's unsaved values.
    const auto onDisk = [&] {
        SimFaults faults;
        return SimUserDefaults(desktop().home(), *desktop().systemInfo().mainBundleIdentifier(),
                               faults)
            .boolean("hasShownLayoutEditor");
    };
    EXPECT_FALSE(onDisk()) << "not yet written";
    application().terminate();
    env.runUntilIdle();
    EXPECT_TRUE(onDisk());
}

TEST_F(DesktopWindowHostTest, TheApplicationIsAnAccessoryAndDrawsItsOwnIcon) {
    startDesktop();
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::accessory);
    auto alert = ui().makeAlert();
    alert->setMessageText("Hello");
    // runModal comes back before anyone answers the alert, which lets the transcript be read while
    // it is up.
    auto shown = alert->runModal();
    env.runUntilIdle();
    const std::string text = user().windowTranscript();
    EXPECT_NE(text.find("image app:Quorvane.app"), std::string::npos) << text;
}

}  // namespace
}  // namespace quorvane::sim::test
