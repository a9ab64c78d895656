/*
 * Exercises a simulated application from the outside: how it ends, launches, becomes active, hands
 * out events and lists its windows. The fixture installs a delegate that logs its callbacks by
 * name, and several tests compare that log with an exact list, so a missing, repeated or misplaced
 * callback fails them. The host is the other side: tests set its active state and read its
 * terminated flag, which has to agree with the application's own. Answers and sessions are set up
 * before the call that uses them, since terminate() and run() act on what is in place by then.
 */
#include <gtest/gtest.h>

#include "sim/WindowServerFixture.h"

namespace quorvane::sim::test {
namespace {

// Appends a fixed name to one shared list in every callback, so the order between different kinds
// of callback is kept as well as their number.
class RecordingApplicationDelegate final : public platform::ApplicationDelegate {
  public:
    platform::TerminateReply applicationShouldTerminate() override {
        // Logged before the answer is returned, so a request that is then cancelled or put off
        // still shows in calls.
        calls.push_back("shouldTerminate");
        return reply;
    }
    void applicationDidFinishLaunching() override { calls.push_back("finishedLaunching"); }
    void applicationWillTerminate() override { calls.push_back("willTerminate"); }
    void applicationDidBecomeActive() override { calls.push_back("becameActive"); }
    void applicationDidResignActive() override { calls.push_back("resignedActive"); }

    // Ends the application at the first request unless a test sets another reply; the session test
    // relies on this default.
    platform::TerminateReply reply = platform::TerminateReply::now;
    std::vector<std::string> calls;
};

class ApplicationTest : public WindowServerTest {
  protected:
    // The member below has its initializer run before this body, so delegate is already set here
    // although it is declared later.
    ApplicationTest() { application().setDelegate(delegate); }

    // Shared with the test bodies, which change reply before they act and read calls afterwards.
    std::shared_ptr<RecordingApplicationDelegate> delegate =
        std::make_shared<RecordingApplicationDelegate>();
};

// One way of answering a request to terminate, with the state and the callbacks expected once
// everything has been sent.
struct TerminateCase {
    const char* name;
    platform::TerminateReply reply;
    // Empty when the reply settles the matter at once. With a value, that value is the answer
    // given afterwards, and false is an answer too, not a missing one.
    std::optional<bool> laterAnswer;
    // Expected of the application and the host alike; the window's visibility is expected to be
    // the opposite.
    bool terminated;
    std::vector<std::string> calls;
};

class TerminateTest : public ApplicationTest,
                      public ::testing::WithParamInterface<TerminateCase> {};

// Each case asks twice. Once the application has ended, or while an answer is awaited, the second
// request must not reach the delegate; after a cancel it must, as a new question.
TEST_P(TerminateTest, FollowsTheDelegatesReply) {
    const TerminateCase& test = GetParam();
    delegate->reply = test.reply;
    auto window =
        ui().makeWindow(Rect(0, 0, 100, 100), platform::windowStyle::titled,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    // Puts the window on screen first, so that its visibility at the end tells whether terminating
    // took it away.
    window->orderFront();
    application().terminate();
    application().terminate();
    // Tests whether there is an answer, not which: laterThenNo holds false and still takes this
    // branch.
    if (test.laterAnswer) {
        EXPECT_TRUE(application().isAwaitingTerminationReply());
        application().replyToApplicationShouldTerminate(*test.laterAnswer);
    }
    EXPECT_EQ(application().isTerminated(), test.terminated);
    EXPECT_EQ(host.terminated, test.terminated);
    EXPECT_EQ(window->isVisible(), !test.terminated);
    EXPECT_EQ(delegate->calls, test.calls);
}

// The logs tell the cases apart. "cancel" has shouldTerminate twice, as each request is asked
// afresh. "laterThenYes" has it once, as the second request arrives while the first is pending,
// and willTerminate follows only when true is given.
INSTANTIATE_TEST_SUITE_P(Cases, TerminateTest,
                         ::testing::Values(TerminateCase{"now",
                                                         platform::TerminateReply::now,
                                                         std::nullopt,
                                                         true,
                                                         {"shouldTerminate", "willTerminate"}},
                                           TerminateCase{"cancel",
                                                         platform::TerminateReply::cancel,
                                                         std::nullopt,
                                                         false,
                                                         {"shouldTerminate", "shouldTerminate"}},
                                           TerminateCase{"laterThenYes",
                                                         platform::TerminateReply::later,
                                                         true,
                                                         true,
                                                         {"shouldTerminate", "willTerminate"}},
                                           TerminateCase{"laterThenNo",
                                                         platform::TerminateReply::later,
                                                         false,
                                                         false,
                                                         {"shouldTerminate"}}),
                         [](const ::testing::TestParamInfo<TerminateCase>& test) {
                             // Becomes part of the test's name, so it has to be unique in the
                             // suite and made of letters, digits or underscores.
                             return test.param.name;
                         });

// Running tells the delegate, lets what the launch started run, then plays the session and
// returns; without a session the application stays as it is, for whoever drives it then.
TEST_F(ApplicationTest, RunLaunchesRunsUntilIdleThenPlaysTheSession) {
    std::vector<std::string> order;
    env.loop().post([&] { order.push_back("posted at launch"); });
    // Shows where running until idle stops: a timer still a second away does not hold up the
    // session, so this text must be missing from order.
    env.loop().postDelayed(seconds(1), [&] { order.push_back("a second later"); });
    // Set before run(), which plays it. Terminating from inside it puts the delegate's two
    // termination callbacks after finishedLaunching.
    application().setSession([&] {
        order.push_back("session");
        application().terminate();
    });
    application().run();
    EXPECT_EQ(order, (std::vector<std::string>{"posted at launch", "session"}));
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"finishedLaunching", "shouldTerminate", "willTerminate"}));
    EXPECT_TRUE(application().isTerminated());
}

TEST_F(ApplicationTest, RunWithoutASessionReturnsWithTheApplicationRunning) {
    // No session is set, so nothing asks to terminate and the log ends with the launch.
    application().run();
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"finishedLaunching"});
    EXPECT_FALSE(application().isTerminated());
}

TEST_F(ApplicationTest, ActivationIsToldOnceEachWay) {
    host.setActive(true);
    // Repeats a state that already holds; a second becameActive in the log would mean that calls
    // are passed on rather than changes.
    host.setActive(true);
    host.setActive(false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"becameActive", "resignedActive"}));
}

TEST_F(ApplicationTest, TheCurrentEventIsTheOneBeingHandled) {
    auto window =
        ui().makeWindow(Rect(0, 0, 200, 100), platform::windowStyle::borderless,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    auto button = ui().makeButton("Toggle");
    button->setFrame(Rect(10, 10, 80, 22));
    window->contentView()->addSubview(button);
    window->orderFront();
    std::optional<platform::ApplicationEvent> seen;
    // The event is stored while the action runs, because by the time sendEvent returns there is no
    // current event left to read.
    button->setAction([this, &seen](platform::Button&) { seen = application().currentEvent(); });
    // Only the release carries the command flag. The type and the flag read in the action
    // therefore show that it ran for this event and not for the press sent before it.
    auto up = event(platform::EventType::leftMouseUp, window.get(), centerOf(*button));
    up.modifierFlags = platform::eventFlags::command;
    application().sendEvent(
        event(platform::EventType::leftMouseDown, window.get(), centerOf(*button)));
    application().sendEvent(up);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->type, platform::EventType::leftMouseUp);
    EXPECT_EQ(seen->modifierFlags, platform::eventFlags::command);
    EXPECT_FALSE(application().currentEvent()) << "only while it is handled";

    // A click on a status item button: the desktop delivers it outside any window.
    auto right = event(platform::EventType::rightMouseUp, nullptr);
    right.modifierFlags = platform::eventFlags::control;
    std::optional<platform::ApplicationEvent> during;
    // This form of sendEvent takes the handling as a function. With no window to deliver to, that
    // function is where the current event can be observed.
    application().sendEvent(right, [&] { during = application().currentEvent(); });
    ASSERT_TRUE(during);
    EXPECT_EQ(during->type, platform::EventType::rightMouseUp);
    EXPECT_EQ(during->modifierFlags, platform::eventFlags::control);
}

TEST_F(ApplicationTest, AnAccessoryApplicationListsItsWindowsButNotItsMenus) {
    EXPECT_TRUE(application().setActivationPolicy(platform::ActivationPolicy::accessory));
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::accessory);
    auto window =
        ui().makeWindow(Rect(0, 0, 200, 100), platform::windowStyle::titled,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    auto menu = ui().makeMenu("Menu");
    menu->addItem(ui().makeMenuItem("Item", "", ""));
    auto pending = menu->popUp(nullptr, {10, 500});
    const auto windows = application().windows();
    // The application made one window and opened one menu, so a count of two here would mean that
    // the menu's window is listed too.
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows.front(), window);
    // The window made above was never ordered front, so the one window the server counts is the
    // menu's. The two counts of one are about different windows.
    EXPECT_EQ(server().windowsFrontToBack().size(), 1u) << "the menu's window is on screen";
}

}  // namespace
}  // namespace quorvane::sim::test
