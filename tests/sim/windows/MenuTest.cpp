/*
 * Opens simulated menus and drives them through the server's menu tracker, mouse events and key
 * equivalents. Validation asks each item's target whether the item may be chosen, and a recording
 * target logs the actions that were run. popUp returns a pending result that becomes true after a
 * choice and false after a dismissal or when the menu cannot be shown. A choice runs its action at
 * once, but a task awaiting the result resumes only when the loop runs, so tests check the log and
 * the answer at different moments.
 */
#include <gtest/gtest.h>

#include "base/AsyncResult.h"
#include "base/Task.h"
#include "platform/StatusBar.h"
#include "sim/WindowServerFixture.h"
#include "sim/windows/MenuContentView.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim::test {
namespace {

// The application's delegate as menus see it: it runs actions and enables "closeEditor" only
// while the editor is open.
class RecordingTarget final : public platform::MenuTarget {
  public:
    // Joins the action and the sender's title, so an entry such as "quit:Quit" shows both which
    // action ran and which item sent it.
    void performAction(std::string_view action, platform::MenuItem& sender) override {
        performed.push_back(std::string(action) + ":" + sender.title());
    }
    // Accepts every action except closeEditor with the editor closed. Any other disabled item in
    // these tests is therefore disabled for a reason of its own, not by this target.
    bool validateMenuItem(platform::MenuItem& item) override {
        return item.action() != "closeEditor" || editorOpen;
    }

    std::vector<std::string> performed;
    bool editorOpen = false;
};

// A status item's button in a 28x24 window at the top right of the display.
class FixedStatusBarWindow final : public platform::StatusBarWindow {
  public:
    Rect frame() override { return Rect(1500, 1093, 28, 24); }
    std::optional<platform::ViewRef> contentView() override { return std::nullopt; }
    std::vector<platform::LayoutConstraint> constraintsAffectingLayout(
        platform::ViewRef, platform::LayoutOrientation) override {
        return {};
    }
    bool setConstraintConstant(std::uint64_t, double) override { return false; }
};

// Gives a pop-up something to be placed against. The setters ignore their arguments; the placement
// test relies on window() and bounds().
class FixedStatusBarButton final : public platform::StatusBarButton {
  public:
    void setImage(std::optional<platform::Image>) override {}
    std::optional<platform::Image> image() const override { return std::nullopt; }
    void setToolTip(std::optional<std::string>) override {}
    std::optional<std::string> toolTip() const override { return std::nullopt; }
    void setAccessibilityLabel(std::optional<std::string>) override {}
    std::optional<std::string> accessibilityLabel() const override { return std::nullopt; }
    void setAccessibilityHelp(std::optional<std::string>) override {}
    std::optional<std::string> accessibilityHelp() const override { return std::nullopt; }
    void setAccessibilityIdentifier(std::string) override {}
    std::string accessibilityIdentifier() const override { return {}; }
    void setAccessibilityElement(bool) override {}
    bool isAccessibilityElement() const override { return true; }
    void setAction(Action) override {}
    void sendActionOn(std::uint64_t) override {}
    std::shared_ptr<platform::StatusBarWindow> window() override { return window_; }
    std::optional<platform::ViewRef> superview() override { return std::nullopt; }
    // The same size as the window's frame and at its origin, so the button fills the window and
    // its screen frame equals that frame.
    Rect bounds() override { return Rect(0, 0, 28, 24); }

    // Public so that a test can reset it and leave the button without a window.
    std::shared_ptr<platform::StatusBarWindow> window_ = std::make_shared<FixedStatusBarWindow>();
};

// Keeps references to both arguments across the suspension, so they must outlive the task. The
// answer stays empty until the pending result completes, which lets a test tell "not yet" from
// false.
Task<void> awaitMenu(AsyncResult<bool>& pending, std::optional<bool>& answer) {
    answer = co_await pending;
}

class MenuTest : public WindowServerTest {
  protected:
    std::shared_ptr<platform::MenuItem> item(std::string title, std::string action,
                                             std::string key = "") {
        auto made = ui().makeMenuItem(std::move(title), std::move(action), std::move(key));
        // Every item made here shares the fixture's target; items made directly through ui() have
        // none.
        made->setTarget(target);
        return made;
    }

    // The status menu's shape: plain items, one the target disables, one without a target,
    // one without an action, a separator and a submenu.
    std::shared_ptr<platform::Menu> statusMenu() {
        // Tests depend on the order and number of these items: the menu has seven rows, with Close
        // at index 1. Adding or moving one means adjusting the row checks.
        auto menu = ui().makeMenu("Status");
        menu->addItem(item("Edit Layout…", "showEditor"));
        menu->addItem(item("Close", "closeEditor", "w"));
        auto orphan = ui().makeMenuItem("Orphan", "orphaned", "");
        menu->addItem(orphan);
        menu->addItem(item("Nothing", ""));
        menu->addItem(ui().makeSeparatorItem());
        auto updates = ui().makeMenu("Updates");
        updates->addItem(item("Check for Updates…", "check"));
        // It has neither action nor target, yet it validates as enabled because it carries a
        // submenu; the item titled Nothing, with an empty action and no submenu, does not.
        auto settings = ui().makeMenuItem("Update Settings", "", "");
        settings->setSubmenu(updates);
        menu->addItem(settings);
        menu->addItem(item("Quit", "quit", "q"));
        return menu;
    }

    // Looks at the menu's own items only, so entries of a submenu never appear in the result.
    std::vector<std::string> enabledTitles(const platform::Menu& menu) {
        std::vector<std::string> titles;
        for (const auto& entry : menu.items()) {
            if (entry->isEnabled()) {
                titles.push_back(entry->title());
            }
        }
        return titles;
    }

    std::shared_ptr<RecordingTarget> target = std::make_shared<RecordingTarget>();
};

TEST_F(MenuTest, ValidationEnablesWhatTheTargetAllows) {
    auto menu = statusMenu();
    menu->update();
    EXPECT_EQ(enabledTitles(*menu),
              (std::vector<std::string>{"Edit Layout…", "Update Settings", "Quit"}))
        << "disabled: refused by the target, without a target, without an action, a separator";
    target->editorOpen = true;
    // Changing the flag alone does nothing to the items; they follow it at the next update.
    menu->update();
    EXPECT_EQ(enabledTitles(*menu),
              (std::vector<std::string>{"Edit Layout…", "Close", "Update Settings", "Quit"}));
    // The fixture holds the owning pointer, and the items do not keep the target alive. After
    // this, even items that were enabled a moment ago are disabled, leaving only the one that
    // needs no target.
    target.reset();
    menu->update();
    EXPECT_EQ(enabledTitles(*menu), std::vector<std::string>{"Update Settings"})
        << "a target that is gone disables its items";

    auto manual = ui().makeMenu("Manual");
    // With this off, update() leaves the item's state alone, so it stays enabled despite having no
    // action and no target.
    manual->setAutoenablesItems(false);
    auto unvalidated = ui().makeMenuItem("Kept", "", "");
    manual->addItem(unvalidated);
    manual->update();
    EXPECT_TRUE(unvalidated->isEnabled()) << "a menu that does not enable items leaves them";
}

TEST_F(MenuTest, ChoosingRunsTheActionThenAnswersThePopUp) {
    auto menu = statusMenu();
    auto pending = menu->popUp(nullptr, {400, 600});
    std::optional<bool> answer;
    auto handle = env.start(awaitMenu(pending, answer));
    env.runUntilIdle();
    ASSERT_TRUE(server().menus().isTracking());
    auto windows = server().menus().windows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->level(), platform::windowLevel::popUpMenu);
    EXPECT_EQ(windows[0]->frame().minX(), 400);
    EXPECT_EQ(windows[0]->frame().maxY(), 600) << "its top-left corner at the point";

    // Close exists but is disabled, because the editor is not open, and Missing is in no menu.
    // Both are refused with the same exception type.
    EXPECT_THROW(server().menus().choose({"Close"}), std::invalid_argument);
    EXPECT_THROW(server().menus().choose({"Missing"}), std::invalid_argument);
    EXPECT_TRUE(server().menus().isTracking()) << "a refused choice leaves the menu open";

    // The titles form a path, from the item that opens the submenu to the item inside it.
    server().menus().choose({"Update Settings", "Check for Updates…"});
    // Already logged although the loop has not run since the choice; only the awaiting task has to
    // wait for it.
    EXPECT_EQ(target->performed, std::vector<std::string>{"check:Check for Updates…"});
    EXPECT_FALSE(server().menus().isTracking());
    EXPECT_FALSE(answer) << "the task hears of it on the loop";
    env.runUntilIdle();
    EXPECT_EQ(answer, true);

    // The same menu can be opened again after a choice, with a new pending result of its own.
    auto again = menu->popUp(nullptr, {400, 600});
    std::optional<bool> dismissed;
    auto second = env.start(awaitMenu(again, dismissed));
    env.runUntilIdle();
    // An event without a window counts as outside the menu. It ends tracking with false and runs
    // no action, so the log keeps its single entry.
    application().sendEvent(event(platform::EventType::leftMouseDown, nullptr));
    env.runUntilIdle();
    EXPECT_EQ(dismissed, false) << "a click outside the menu dismisses it";
    EXPECT_EQ(target->performed.size(), 1u);
}

TEST_F(MenuTest, AReleaseOnARowChoosesIt) {
    // Set before the menu opens, so that Close is enabled by the time the release lands on it.
    target->editorOpen = true;
    auto menu = statusMenu();
    auto pending = menu->popUp(nullptr, {400, 600});
    auto window = server().menus().windows().at(0);
    // The row frames are read next, so the layout must be done by then.
    window->layoutIfNeeded();
    auto& content = dynamic_cast<MenuContentView&>(window->root());
    const auto rows = content.rows();
    ASSERT_EQ(rows.size(), 7u);
    // Index 1 is Close; the assertion above stops the test before this access if the rows are not
    // the expected ones.
    const Point close = content.convertRectTo(rows[1].frame, nullptr).center();
    // A release alone is enough; no press on the row comes before it.
    application().sendEvent(event(platform::EventType::leftMouseUp, window.get(), close));
    EXPECT_EQ(target->performed, std::vector<std::string>{"closeEditor:Close"});
}

TEST_F(MenuTest, PopsUpJustBelowAStatusItemButton) {
    FixedStatusBarButton button;
    auto menu = statusMenu();
    // The button is flipped: 4 points below its bottom edge.
    auto pending = menu->popUp(nullptr, {0, button.bounds().maxY() + 4}, button);
    // The offset is 24 + 4 = 28 points down from the button's top. On the screen the top is at
    // 1093 + 24 = 1117, so the menu's top edge belongs at 1117 - 28 = 1089, which is 4 points
    // under the button's bottom edge at 1093.
    auto window = server().menus().windows().at(0);
    EXPECT_EQ(window->frame().minX(), 1500);
    EXPECT_EQ(window->frame().maxY(), 1089);
    EXPECT_EQ(button.screenFrame(), Rect(1500, 1093, 28, 24));

    // Without a window the button has no place on the screen. The pop-up is not an error then: its
    // result completes with false once the loop has run.
    button.window_.reset();
    auto nowhere = menu->popUp(nullptr, {0, 28}, button);
    std::optional<bool> answer;
    auto handle = env.start(awaitMenu(nowhere, answer));
    env.runUntilIdle();
    EXPECT_EQ(answer, false) << "a button off the menu bar shows no menu";
}

TEST_F(MenuTest, StaysOnTheScreenAndKeepsItemsInOneMenu) {
    auto menu = statusMenu();
    // Close to the bottom right corner, so that a menu hanging from this point would cross both
    // edges. It is moved until its right side is at 1728 and its bottom at 0.
    auto pending = menu->popUp(nullptr, {1700, 60});
    const Rect frame = server().menus().windows().at(0)->frame();
    EXPECT_EQ(frame.maxX(), 1728) << "shifted left of the display's edge";
    EXPECT_EQ(frame.minY(), 0) << "raised above the bottom";
    server().menus().dismiss();

    auto other = ui().makeMenu("Other");
    // A copy of the pointer, not a reference into the list, so the item survives its removal
    // below.
    const auto first = menu->items().front();
    EXPECT_THROW(other->addItem(first), std::invalid_argument) << "it is in the status menu";
    // The refused call leaves the second menu unchanged. An item has to be removed from its menu
    // before another one accepts it.
    EXPECT_TRUE(other->items().empty());
    menu->removeItem(*first);
    other->addItem(first);
    EXPECT_EQ(first->menu(), other.get());
}

TEST_F(MenuTest, TheMainMenuAnswersItsKeyEquivalents) {
    auto main = ui().makeMenu("Main");
    auto appItem = ui().makeMenuItem("Quorvane", "", "");
    // Puts Quit one level down, so the key equivalent must be found inside a submenu, with no menu
    // open.
    appItem->setSubmenu(statusMenu());
    main->addItem(appItem);
    application().setMainMenu(main);
    application().sendEvent(keyDown(12, "q", platform::eventFlags::command));
    // Has the right modifier, but the editor is closed and Close is therefore disabled.
    application().sendEvent(keyDown(13, "w", platform::eventFlags::command));
    // Repeats the first key without command, so the log must still hold one entry.
    application().sendEvent(keyDown(12, "q"));
    EXPECT_EQ(target->performed, std::vector<std::string>{"quit:Quit"})
        << "a disabled item and a key without command choose nothing";
}

TEST_F(MenuTest, TheTranscriptListsTheRows) {
    auto menu = statusMenu();
    auto pending = menu->popUp(nullptr, {400, 600});
    // Opening the submenu highlights its parent row and brings the submenu's own row into the
    // text; the last two checks need both.
    server().menus().openSubmenu("Update Settings");
    const std::string text = WindowTranscript::describe(server());
    // The expected key is a capital W although the item was made with "w". A hex escape in a
    // string literal takes in all hex digits that follow it, so a letter from A to F in place of
    // the W would need the literal split there.
    EXPECT_NE(text.find("item \"Close\" \xE2\x8C\x98W disabled\n"), std::string::npos) << text;
    EXPECT_NE(text.find("separator\n"), std::string::npos);
    EXPECT_NE(text.find("item \"Update Settings\" submenu highlighted\n"), std::string::npos);
    EXPECT_NE(text.find("item \"Check for Updates…\"\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::sim::test
