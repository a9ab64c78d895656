/*
 * Runs simulated alerts as tasks on a virtual-time loop, answers them by title, by Return or by a
 * click, and checks the response and what the alert held back meanwhile. Each test starts runAlert
 * through the environment, and the task fills an optional once the alert ends, so an empty
 * optional means the alert is still up. The loop has to run after the start and again after an
 * answer before the outcome is examined.
 */
#include <gtest/gtest.h>

#include "base/Task.h"
#include "sim/WindowServerFixture.h"
#include "sim/windows/SimAlert.h"

namespace quorvane::sim::test {
namespace {

// Both parameters are references that the coroutine uses again after it resumes, so the alert and
// the optional must outlive the task. The tests declare them before the handle for that reason.
Task<void> runAlert(platform::Alert& alert, std::optional<platform::AlertResponse>& answer) {
    answer = co_await alert.runModal();
}

class AlertTest : public WindowServerTest {
  protected:
    std::shared_ptr<platform::Alert> discardAlert() {
        auto alert = ui().makeAlert();
        alert->setMessageText("Discard the pending changes?");
        alert->setInformativeText("The layout editor opens again in a new instance.");
        // The order of these calls fixes the responses: Cancel becomes firstButton and Reopen
        // secondButton.
        alert->addButton("Cancel");
        alert->addButton("Reopen");
        return alert;
    }
};

TEST_F(AlertTest, TheUserAnswersWhileVirtualTimeGoesOn) {
    application().activateIgnoringOtherApps(true);
    auto alert = discardAlert();
    std::optional<platform::AlertResponse> answer;
    auto handle = env.start(runAlert(*alert, answer));
    std::vector<double> ticks;
    const TimePoint start = env.now();
    env.loop().postDelayed(seconds(5), [&] { ticks.push_back(toSeconds(env.now() - start)); });
    env.loop().postDelayed(seconds(10), [&] { server().modalAlert()->answer("Reopen"); });

    // Runs what is ready without moving on to the delayed callbacks, so the alert is still
    // unanswered in the checks below.
    env.runUntilIdle();
    auto* simulated = dynamic_cast<SimAlert*>(alert.get());
    ASSERT_TRUE(simulated->isRunning());
    EXPECT_TRUE(simulated->window()->isVisible());
    EXPECT_TRUE(simulated->window()->isKeyWindow());
    EXPECT_EQ(simulated->window()->level(), platform::windowLevel::modalPanel);

    // Lets virtual time advance until the answer arrives: the tick fires at 5 seconds, the answer
    // at 10, and the elapsed time is exactly 10.
    EXPECT_TRUE(env.runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, platform::AlertResponse::secondButton);
    EXPECT_EQ(ticks, std::vector<double>{5}) << "timers ran while the alert was up";
    EXPECT_EQ(env.now() - start, seconds(10));
    EXPECT_FALSE(simulated->window()->isVisible());
    EXPECT_EQ(server().modalAlert(), nullptr);
}

TEST_F(AlertTest, ItTakesEveryClickAndKeyWhileItRuns) {
    application().activateIgnoringOtherApps(true);
    auto editor =
        ui().makeWindow(Rect(100, 100, 300, 200), platform::windowStyle::titled,
                        platform::BackingStore::buffered, platform::WindowCreation::deferred);
    auto done = ui().makeButton("Done");
    done->setFrame(Rect(10, 10, 80, 22));
    int presses = 0;
    done->setAction([&presses](platform::Button&) { ++presses; });
    editor->contentView()->addSubview(done);
    editor->makeKeyAndOrderFront();

    auto alert = discardAlert();
    std::optional<platform::AlertResponse> answer;
    auto handle = env.start(runAlert(*alert, answer));
    env.runUntilIdle();
    // The same click is repeated after the alert has ended, where it does reach the button; that
    // shows the alert, not a wrong position, stopped this one.
    click(*editor, centerOf(*done));
    EXPECT_EQ(presses, 0) << "the alert is modal for the user";

    application().sendEvent(keyDown(platform::keyCode::returnKey, "\r"));
    env.runUntilIdle();
    EXPECT_EQ(answer, platform::AlertResponse::firstButton) << "Return answers the first button";
    click(*editor, centerOf(*done));
    EXPECT_EQ(presses, 1);
}

TEST_F(AlertTest, ItsButtonsCanBeClickedAndNamesTheButtonsItLacks) {
    auto alert = ui().makeAlert();
    alert->setMessageText("Could not open at login");
    std::optional<platform::AlertResponse> answer;
    auto handle = env.start(runAlert(*alert, answer));
    env.runUntilIdle();
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"OK"});
    auto* simulated = dynamic_cast<SimAlert*>(alert.get());
    // A try block rather than EXPECT_THROW, because the message is examined too: it has to list
    // the titles that do exist.
    try {
        simulated->answer("Cancel");
        FAIL() << "an unknown button was answered";
    } catch (const std::invalid_argument& error) {
        EXPECT_NE(std::string(error.what()).find("\"OK\""), std::string::npos) << error.what();
    }
    SimWindow& window = *simulated->window();
    // The search below reads view bounds, so the layout has to be up to date first.
    window.layoutIfNeeded();
    // Click the button where it is drawn.
    Point buttonCenter;
    // A std::function because the lambda calls itself for each child. It keeps the last button
    // found, which is enough for an alert with one button.
    std::function<void(SimView&)> find = [&](SimView& view) {
        if (view.kind() == ViewKind::button) {
            buttonCenter = view.convertRectTo(view.bounds(), nullptr).center();
        }
        for (const auto& child : view.children()) {
            find(*child);
        }
    };
    find(window.root());
    click(window, buttonCenter);
    env.runUntilIdle();
    EXPECT_EQ(answer, platform::AlertResponse::firstButton);
    // The exception comes from the call itself, before anything is awaited.
    EXPECT_THROW(static_cast<void>(alert->runModal()), std::logic_error) << "an alert runs once";
}

}  // namespace
}  // namespace quorvane::sim::test
