// The status menu a right click or control-click on the toggle opens: its items, where it shows,
// what they do, and the open-at-login switch through the system's login item service.

#include <gtest/gtest.h>


#include <filesystem>
#include <string>
#include <vector>

#include "app/AppDelegateFixture.h"
#include "sim/files/HomeFolder.h"
#include "sim/settings/SystemSettings.h"
#include "sim/windows/MenuTracker.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/SimWindow.h"

namespace quorvane::test {
namespace {

namespace fs = std::filesystem;
using platform::LoginItemStatus;
using Registration = sim::ScenarioLoginItem::Registration;

// Room right of the toggle for the whole menu, so that the screen's edge does not move it.
constexpr std::string_view menuBar = "A B | | C D E F G H clock!";

// A status bar button seen with its coordinates running upwards, as a button that is not
// flipped has them; everything else is the real button's.
class UnflippedButton final : public platform::StatusBarButton {
  public:
    // The wrapper borrows the button and does not own it, so the real button has to outlive it.
    explicit UnflippedButton(platform::StatusBarButton& real) : real_(real) {}

    // This and the other setters pass straight through, so a change made through the wrapper shows
    // on the real button.
    void setImage(std::optional<platform::Image> image) override { real_.setImage(image); }
    std::optional<platform::Image> image() const override { return real_.image(); }
    void setToolTip(std::optional<std::string> text) override { real_.setToolTip(text); }
    std::optional<std::string> toolTip() const override { return real_.toolTip(); }
    void setAccessibilityLabel(std::optional<std::string> text) override {
        real_.setAccessibilityLabel(text);
    }
    std::optional<std::string> accessibilityLabel() const override {
        return real_.accessibilityLabel();
    }
    void setAccessibilityHelp(std::optional<std::string> text) override {
        real_.setAccessibilityHelp(text);
    }
    std::optional<std::string> accessibilityHelp() const override {
        return real_.accessibilityHelp();
    }
    void setAccessibilityIdentifier(std::string identifier) override {
        real_.setAccessibilityIdentifier(identifier);
    }
    std::string accessibilityIdentifier() const override { return real_.accessibilityIdentifier(); }
    void setAccessibilityElement(bool isElement) override {
        real_.setAccessibilityElement(isElement);
    }
    bool isAccessibilityElement() const override { return real_.isAccessibilityElement(); }
    void setAction(Action action) override { real_.setAction(std::move(action)); }
    void sendActionOn(std::uint64_t eventMask) override { real_.sendActionOn(eventMask); }
    std::shared_ptr<platform::StatusBarWindow> window() override { return real_.window(); }
    std::optional<platform::ViewRef> superview() override { return real_.superview(); }
    Rect bounds() override { return real_.bounds(); }
    // The one answer that differs. The bounds above stay those of the real button, so code that
    // looks for the lower edge has to take the orientation into account to find it.
    bool isFlipped() const override { return false; }

  private:
    platform::StatusBarButton& real_;
};

// Adds a launch into shelf mode and helpers that read the open menu from the simulated window
// server, so the tests check what is on screen and not what the application believes it shows.
class AppStatusMenuTest : public AppDelegateTest {
  protected:
    // A later launch, in shelf mode, folded.
    void launchShelfMode() {
        makeDesktop(std::string(menuBar));
        launchAgain();
        // Waiting for the fold gives each test the same start: the shelf is closed and the first
        // menu item offers to expand.
        ASSERT_TRUE(env.runUntil([&] { return bar().folded().get(); }));
        env.runUntilIdle();
    }
    // Usable only once a launch has given the bar its toggle, since both the toggle and its button
    // are dereferenced unchecked.
    platform::StatusBarButton& toggleButton() { return *bar().toggle()->button(); }
    sim::MenuTracker& menus() { return desktop_->windowSystem().server().menus(); }
    void rightClickToggle() {
        desktop_->user().click("Toggle", sim::DesktopUser::Click::right);
        env.runUntilIdle();
    }
    void choose(const std::string& key) {
        // The item is picked by its displayed title, looked up from the key, so the menu must be
        // open and must show that very title at the time.
        desktop_->user().chooseMenuItem({text(key)});
        env.runUntilIdle();
    }
    // The open menu's items: a title with its key equivalent and state when it has them, "-"
    // for a separator; nothing when no menu is open.
    std::vector<std::string> rows() {
        std::vector<std::string> result;
        const auto menu = menus().rootMenu();
        if (!menu) {
            return result;
        }
        for (const auto& item : menu->items()) {
            if (item->isSeparatorItem()) {
                result.emplace_back("-");
                continue;
            }
            std::string row = item->title();
            // The key equivalent comes before the state. Quit reads as its title followed by " key
            // q", and a switched-on login item as its title followed by " on".
            if (!item->keyEquivalent().empty()) {
                row += " key " + item->keyEquivalent();
            }
            if (item->state() == platform::ControlState::on) {
                row += " on";
            }
            result.push_back(row);
        }
        return result;
    }
    // The open menu's login item: the row before the separator above Quit.
    std::string loginRow() {
        const auto all = rows();
        // With the usual 9 rows this is index 6, followed by the separator at 7 and Quit at 8.
        // Fewer than three rows give an empty string, because the unsigned subtraction would
        // otherwise wrap around.
        return all.size() >= 3 ? all[all.size() - 3] : std::string();
    }
    // The open menu's window frame (bottom-left origin).
    Rect menuFrame() { return menus().windows().front()->frame(); }
    LoginItemStatus loginStatus() { return platform_->loginItems.status(); }
    bool thisApplicationFrontmost() {
        return world().lock().applications().frontmostPid() == editorOwnPid;
    }
};

TEST_F(AppStatusMenuTest, ARightClickOrControlClickOnTheToggleShowsTheStatusMenu) {
    launchShelfMode();
    // The complete menu in order, separators included, so an item added, dropped or moved makes
    // the comparison fail. Both ways of clicking have to give this same list.
    const std::vector<std::string> expected{text("action.expand"),
                                            text("menu.editor"),
                                            "-",
                                            text("update.check"),
                                            text("update.settings"),
                                            "-",
                                            text("menu.login"),
                                            "-",
                                            text("menu.quit") + " key q"};
    rightClickToggle();
    EXPECT_EQ(rows(), expected);
    EXPECT_FALSE(app().shelf()->isPanelVisible()) << "a right click does not open the shelf";

    // The first menu is closed before the second click, so the rows read afterwards belong to the
    // menu which that click opened.
    menus().dismiss();
    const Rect toggle = *toggleButton().screenFrame();
    // The control modifier is what makes this click open the menu. Its horizontal position comes
    // from the toggle's frame, so it follows the toggle wherever the bar places it.
    world().click({toggle.midX(), 12}, platform::eventFlags::control);
    env.runUntilIdle();
    EXPECT_EQ(rows(), expected);
    EXPECT_FALSE(app().shelf()->isPanelVisible());
}

TEST_F(AppStatusMenuTest, TheMenuShowsJustBelowTheButtonWhicheverWayItsCoordinatesRun) {
    launchShelfMode();
    const Rect toggle = *toggleButton().screenFrame();
    // Both buttons stand for the same spot on screen, so the expected menu frame is the same for
    // both passes.
    UnflippedButton unflipped(toggleButton());
    for (platform::StatusBarButton* button :
         {&toggleButton(), static_cast<platform::StatusBarButton*>(&unflipped)}) {
        SCOPED_TRACE(button->isFlipped() ? "flipped" : "not flipped");
        // Called directly, without a click, so that the wrapper can be handed over in place of the
        // real button.
        app().openMenu(*button);
        env.runUntilIdle();
        // The frame below is taken from the first menu window, which exists only while a menu is
        // open.
        ASSERT_TRUE(menus().isTracking());
        EXPECT_EQ(menuFrame().minX(), toggle.minX());
        // Screen coordinates run upwards here, so the menu's top edge is its largest y. If the
        // button's lower edge were at 876, the menu would have to start at 872.
        EXPECT_EQ(menuFrame().maxY(), toggle.minY() - 4) << "its top edge 4 points below";
        menus().dismiss();
    }
}

TEST_F(AppStatusMenuTest, BeforeTheLaunchMadeTheControllerNoMenuOpens) {
    makeDesktop(std::string(menuBar));
    // The application is installed but not launched, which is the state before the controller
    // exists.
    application_ = installApplication({env.loop(), *platform_, strings});
    // There is no toggle yet to open a menu from, so the test makes a status item of its own to
    // supply a button.
    const auto item = platform_->statusBar.statusItem(28);
    env.runUntilIdle();
    // Both entry points have to cope with the missing controller: they return without a crash and
    // leave no menu open.
    app().openMenu(*item->button());
    app().toggleFold();
    env.runUntilIdle();
    EXPECT_FALSE(menus().isTracking());
}

TEST_F(AppStatusMenuTest, TheFirstItemOpensOrClosesTheShelf) {
    launchShelfMode();
    rightClickToggle();
    choose("action.expand");
    EXPECT_TRUE(app().shelf()->isPanelVisible());

    rightClickToggle();
    // Taking the front of an empty list is undefined, so a menu that failed to open stops the test
    // here.
    ASSERT_FALSE(rows().empty());
    EXPECT_EQ(rows().front(), text("action.collapse"));
    choose("action.collapse");
    EXPECT_FALSE(app().shelf()->isPanelVisible());
}

TEST_F(AppStatusMenuTest, TheEditorItemShowsTheEditor) {
    launchShelfMode();
    rightClickToggle();
    choose("menu.editor");
    EXPECT_TRUE(isEditorShown());
}

TEST_F(AppStatusMenuTest, TheLoginItemSwitchesOpenAtLogin) {
    // The defaults describe a plain item that is off and a choice that brings neither an alert nor
    // Settings, so a case names only what differs. Designated initialisers must keep the order in
    // which the members are declared.
    struct Case {
        std::string name;
        LoginItemStatus before;
        Registration registration = Registration::succeeds;
        bool unregistrationFails = false;
        // What the menu shows before the choice.
        std::string title = "menu.login";
        bool on = false;
        LoginItemStatus after;
        int settingsOpenings = 0;
        bool alert = false;
    };
    for (const Case& c : {
             // Traced through: the item starts without a mark, choosing it leaves the status
             // enabled, Settings is not opened, no alert comes, and the next menu shows the item
             // with " on".
             Case{.name = "registers",
            .before = LoginItemStatus::notRegistered,
            .after = LoginItemStatus::enabled},
             Case{.name = "waiting for approval: Settings, not another registration",
             .before = LoginItemStatus::requiresApproval,
             .title = "menu.approveLogin",
             .after = LoginItemStatus::requiresApproval,
             .settingsOpenings = 1},
             Case{.name = "registration that needs approval",
             .before = LoginItemStatus::notRegistered,
             .registration = Registration::requiresApproval,
             .after = LoginItemStatus::requiresApproval,
             .settingsOpenings = 1},
             Case{.name = "failing registration",
             .before = LoginItemStatus::notRegistered,
             .registration = Registration::fails,
             .after = LoginItemStatus::notRegistered,
             .alert = true},
             Case{.name = "unregisters",
             .before = LoginItemStatus::enabled,
             .on = true,
             .after = LoginItemStatus::notRegistered},
             Case{.name = "failing unregistration",
             .before = LoginItemStatus::enabled,
             .unregistrationFails = true,
             .on = true,
             .after = LoginItemStatus::enabled,
             .alert = true},
         }) {
        SCOPED_TRACE(c.name);
        // The scenario belongs to the fixture, so it is reset to keep one case's failures out of
        // the next. It is filled in before the launch, which makes the desktop.
        loginItem = {};
        loginItem.status = c.before;
        loginItem.registration = c.registration;
        loginItem.unregistrationFails = c.unregistrationFails;
        launchShelfMode();
        rightClickToggle();
        // The login row is found by its distance from the end, so the number of rows is checked
        // before that position is relied on.
        ASSERT_EQ(rows().size(), 9U);
        EXPECT_EQ(loginRow(), text(c.title) + (c.on ? " on" : ""));

        choose(c.title);
        EXPECT_EQ(loginStatus(), c.after);
        // Two neighbouring cases each expect exactly 1, so this also relies on the count starting
        // afresh with each new desktop.
        EXPECT_EQ(world().loginItemsOpenings(), c.settingsOpenings);
        if (c.settingsOpenings) {
            EXPECT_EQ(world().lock().applications().frontmost()->name,
                      std::string(sim::SystemSettings::name));
        }
        // Stops both when an expected alert is missing, which the lines below would dereference,
        // and when an unexpected one is open.
        ASSERT_EQ(alert() != nullptr, c.alert);
        if (c.alert) {
            EXPECT_EQ(alert()->messageText(), text("login.error"));
            // The fixed advice comes first, then an empty line, then the service's own failure
            // text.
            EXPECT_EQ(alert()->informativeText(),
                      text("login.advice") + "\n\n" + loginItem.failure);
            EXPECT_TRUE(thisApplicationFrontmost()) << "activated for its alert";
            // The alert has to be answered before the menu can be tried again; the first button is
            // taken whatever its title.
            alert()->answer(alert()->buttonTitles().front());
            env.runUntilIdle();
        }

        // The menu is opened afresh to see the outcome. After a failing unregistration the status
        // is still enabled, so the row must carry " on" again.
        rightClickToggle();
        const bool approval = c.after == LoginItemStatus::requiresApproval;
        EXPECT_EQ(loginRow(), text(approval ? "menu.approveLogin" : "menu.login") +
                                  (c.after == LoginItemStatus::enabled ? " on" : ""))
            << "the status the service reports now";
    }
}

TEST_F(AppStatusMenuTest, OpenAtLoginHoldsForTheNextProcessOnTheSameHome) {
    // The folder is held by the test and not by a launch, so both launches find the same home.
    sim::HomeFolder kept = sim::HomeFolder::temporary();
    home = kept.path();
    launchShelfMode();
    rightClickToggle();
    choose("menu.login");
    ASSERT_EQ(loginStatus(), LoginItemStatus::enabled);

    // This second launch plays the next process. Nothing sets the login item in between, so the
    // mark can only come from what the first one left behind.
    launchShelfMode();
    rightClickToggle();
    EXPECT_EQ(loginRow(), text("menu.login") + " on");
    // The application is stopped while its home still exists, because the folder object goes at
    // the end of this body, before the fixture is torn down.
    stop();
}

}  // namespace
}  // namespace quorvane::test
