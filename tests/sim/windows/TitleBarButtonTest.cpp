/*
 * Clicks the close and miniaturize buttons of a window's title bar as a simulated user and checks
 * the window's state and what its delegate was asked. A test calls startDesktop first and then
 * showWindow, which makes its window key because a button target without a scope means the key
 * window. The fixture's delegate is installed on that window, so a test can set its answer before
 * the click and read its record afterwards. A refused click arrives as a UserActionError, whose
 * text is compared.
 */
#include <gtest/gtest.h>

#include "sim/UserInterfaceDesktop.h"

namespace quorvane::sim::test {
namespace {

namespace style = platform::windowStyle;

// Answers windowShouldClose as told and records what it is asked and told.
class ClosingCalls final : public platform::WindowDelegate {
  public:
    bool windowShouldClose(platform::Window&) override {
        // Noted before the answer is given, so a refused close still leaves "shouldClose" in the
        // record.
        calls.push_back("shouldClose");
        return allows;
    }
    void windowWillClose(platform::Window&) override { calls.push_back("willClose"); }

    bool allows = true;
    std::vector<std::string> calls;
};

class TitleBarButtonTest : public UserInterfaceDesktopTest {
  protected:
    // A titled document window "Notes" of this application, key (the application active).
    std::shared_ptr<platform::Window> showWindow(platform::WindowStyleMask mask) {
        // Activation comes first because an ordinary window takes key status only in an active
        // application.
        application().activateIgnoringOtherApps(true);
        auto window =
            ui().makeWindow(Rect(300, 300, 400, 200), mask, platform::BackingStore::buffered,
                            platform::WindowCreation::deferred);
        window->setTitle("Notes");
        // The tests go on asking the window for its state after a close, so closing is told not to
        // release it.
        window->setReleasedWhenClosed(false);
        window->setDelegate(delegate);
        window->makeKeyAndOrderFront();
        env.runUntilIdle();
        return window;
    }
    // Turns a refused click into its message. A click that goes through gives "clicked", which
    // equals none of the expected refusals and so shows up in the failed comparison.
    std::string refusal(std::string_view target) {
        try {
            user().click(UserTarget(std::string(target)));
        } catch (const UserActionError& error) {
            return error.what();
        }
        return "clicked";
    }

    std::shared_ptr<ClosingCalls> delegate = std::make_shared<ClosingCalls>();
};

struct ButtonCase {
    const char* name;
    const char* target;
    bool allowsClosing;
    bool visible;
    bool miniaturized;
    std::vector<std::string> calls;
};

class TitleBarButtonClickTest : public TitleBarButtonTest,
                                public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(TitleBarButtonClickTest, ActsAsThePlatformsButtonDoes) {
    const ButtonCase& c = GetParam();
    startDesktop();
    auto window = showWindow(style::titled | style::closable | style::miniaturizable);
    delegate->allows = c.allowsClosing;
    user().click(UserTarget(std::string(c.target)));
    EXPECT_EQ(window->isVisible(), c.visible);
    EXPECT_EQ(window->isMiniaturized(), c.miniaturized);
    // Comparing the whole list also catches surplus calls: the refused close expects "shouldClose"
    // alone, and miniaturizing expects no call.
    EXPECT_EQ(delegate->calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, TitleBarButtonClickTest,
    ::testing::Values(
        ButtonCase{
            "closeAsksAndCloses", "close-button", true, false, false, {"shouldClose", "willClose"}},
        ButtonCase{
            "refusedCloseLeavesItShown", "close-button", false, true, false, {"shouldClose"}},
        ButtonCase{"miniaturizeTakesItOffScreen", "miniaturize-button", true, false, true, {}}),
    [](const ::testing::TestParamInfo<ButtonCase>& tested) { return tested.param.name; });

TEST_F(TitleBarButtonTest, LettingGoAwayFromTheButtonDoesNotClose) {
    startDesktop();
    auto window = showWindow(style::titled | style::closable);
    // A press alone must not close. The release completes a click, and here it happens elsewhere,
    // so not even "shouldClose" is recorded.
    user().press(UserTarget(std::string("close-button")));
    user().move(Point{500, 450});
    user().release();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(TitleBarButtonTest, AMiniaturizedWindowComesBackWhenMadeKey) {
    startDesktop();
    auto window = showWindow(style::titled | style::miniaturizable);
    UserTarget button("miniaturize-button");
    button.scope = "Notes";
    user().click(button);
    ASSERT_TRUE(window->isMiniaturized());
    window->makeKeyAndOrderFront();
    env.runUntilIdle();
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isKeyWindow());
}

TEST_F(TitleBarButtonTest, AButtonTheStyleMaskLacksDoesNothing) {
    startDesktop();
    auto window = showWindow(style::titled);
    EXPECT_EQ(refusal("close-button"), "the window \"Notes\" has no close button");
    EXPECT_EQ(refusal("miniaturize-button"), "the window \"Notes\" has no miniaturize button");

    // Where the buttons are drawn, a click by point reaches nothing.
    const Rect frame =
        world().windowList().find(static_cast<std::uint32_t>(window->ref().id))->frame;
    // Unlike a named target, a point that meets no button raises no error, so the state checks
    // below carry this part.
    user().click(Point{frame.x + 15, frame.y + 14});
    user().click(Point{frame.x + 35, frame.y + 14});
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(TitleBarButtonTest, WithoutAKeyWindowTheButtonsNeedAScope) {
    startDesktop();
    EXPECT_EQ(refusal("close-button"),
              "no window is key to click its close button (name the window with in SCOPE, its "
              "identifier or title)");
    UserTarget scoped("close-button");
    scoped.scope = "Nowhere";
    try {
        user().click(scoped);
        // Reached when the click is accepted; without it the test would pass with no message
        // checked.
        ADD_FAILURE() << "clicked";
    } catch (const UserActionError& error) {
        EXPECT_STREQ(error.what(),
                     "no window with the identifier or title \"Nowhere\" is on screen");
    }
}

}  // namespace
}  // namespace quorvane::sim::test
