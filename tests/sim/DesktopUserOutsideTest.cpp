/*
 * Drives the simulated user's actions outside the application's own views: bringing an application
 * forward, reopening, quitting through the main menu and granting a privacy permission. In the
 * first group a delegate and a menu target append what they hear to vectors, and the tests compare
 * those lists whole, so an extra call fails as surely as a missing one. The grant tests build
 * their desktop themselves, twice within a test, to tell what lives in the home folder from what
 * lives in the scenario.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "sim/UserInterfaceDesktop.h"
#include "sim/files/HomeFolder.h"

namespace quorvane::sim::test {
namespace {

namespace fs = std::filesystem;

// Records what the application hears of the person outside it.
class OutsideCalls final : public platform::ApplicationDelegate {
  public:
    void applicationDidBecomeActive() override { calls.push_back("becameActive"); }
    void applicationDidResignActive() override { calls.push_back("resignedActive"); }
    // The flag goes into the recorded text, so one comparison of the list covers the call, its
    // argument and its place in the order.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override {
        calls.push_back(hasVisibleWindows ? "reopen with windows" : "reopen");
        return true;
    }
    std::vector<std::string> calls;
};

class MenuCalls final : public platform::MenuTarget {
  public:
    void performAction(std::string_view action, platform::MenuItem&) override {
        performed.emplace_back(action);
    }
    std::vector<std::string> performed;
};

class DesktopUserOutsideTest : public UserInterfaceDesktopTest {
  protected:
    // A main menu: the application menu with "Quit Quorvane" (command-Q) unless `withQuit` is
    // false, and a File menu with "Close" (command-W).
    void setMainMenu(bool withQuit = true) {
        auto bar = ui().makeMenu("Main");
        auto appMenu = ui().makeMenu("Quorvane");
        // Without Quit the application menu is still added, empty, so a refusal then concerns the
        // missing key and not a missing main menu.
        if (withQuit) {
            auto quit = ui().makeMenuItem("Quit Quorvane", "terminate:", "q");
            quit->setTarget(menuCalls);
            appMenu->addItem(quit);
        }
        auto file = ui().makeMenu("File");
        auto close = ui().makeMenuItem("Close", "performClose:", "w");
        close->setTarget(menuCalls);
        file->addItem(close);
        // A menu hangs in the bar through an item that carries its title and has neither action
        // nor key of its own.
        for (const auto& submenu : {appMenu, file}) {
            auto title = ui().makeMenuItem(submenu->title(), "", "");
            title->setSubmenu(submenu);
            bar->addItem(title);
        }
        application().setMainMenu(bar);
    }

    bool isFrontmost(std::int32_t pid) {
        // The temporary that lock() returns lives to the end of the full expression, so the pid is
        // read while it is held.
        return world().lock().applications().frontmostPid() == pid;
    }

    std::shared_ptr<OutsideCalls> calls = std::make_shared<OutsideCalls>();
    std::shared_ptr<MenuCalls> menuCalls = std::make_shared<MenuCalls>();
};

TEST_F(DesktopUserOutsideTest, ActivatingBringsTheNamedApplicationForward) {
    startDesktop();
    application().setDelegate(calls);
    user().activate("Quorvane");
    EXPECT_TRUE(isFrontmost(ownPid));
    user().activate("Finder");
    EXPECT_TRUE(isFrontmost(310));
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"becameActive", "resignedActive"}));

    EXPECT_EQ(refusal([&] { user().activate("Safari"); }),
              "no running application is called \"Safari\"");
    EXPECT_TRUE(isFrontmost(310)) << "nothing changed";
}

TEST_F(DesktopUserOutsideTest, ReopeningTellsTheApplicationWhetherWindowsShow) {
    startDesktop();
    application().setDelegate(calls);
    // Reopened once before the panel shows and once after, which gives the delegate both values of
    // its flag.
    user().reopen();
    showPanel();
    user().reopen();
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"reopen", "reopen with windows"}));
}

TEST_F(DesktopUserOutsideTest, QuitTypesCommandQIntoTheMainMenuActivatingTheApplication) {
    startDesktop();
    setMainMenu();
    // If the application were frontmost already, the check after quit() would not show that
    // quitting activates it.
    ASSERT_TRUE(isFrontmost(310));
    user().quit();
    EXPECT_TRUE(isFrontmost(ownPid)) << "activated first, as clicking its window would";
    EXPECT_EQ(menuCalls->performed, (std::vector<std::string>{"terminate:"}));
}

TEST_F(DesktopUserOutsideTest, QuitNeedsAMainMenuWithCommandQ) {
    startDesktop();
    EXPECT_EQ(refusal([&] { user().quit(); }), "this application has no main menu to quit from");
    // The order matters: the refusal for having no main menu can be seen only before one is set.
    setMainMenu(false);
    EXPECT_EQ(refusal([&] { user().quit(); }),
              "this application's main menu has no item for command+q");
    EXPECT_TRUE(isFrontmost(310)) << "the refused quit activated nothing";
    EXPECT_TRUE(menuCalls->performed.empty());
}

// `name` becomes the test's suffix; the two flags are the permissions expected after the grant,
// not a state to set up.
struct GrantCase {
    const char* name;
    PrivacyService service;
    bool trusted;
    bool postEvents;
};

class GrantTest : public DesktopTest, public ::testing::WithParamInterface<GrantCase> {
  protected:
    void startOn(const fs::path& folder) {
        // The former desktop is destroyed before the next is built, so two never use the loop and
        // the folder together.
        desktop_.reset();
        Desktop::Options options;
        options.processIdentifier = ownPid;
        options.home = folder;
        // Both permissions are denied at each start, so one that holds right after a restart must
        // come from the home folder.
        desktop_ = std::make_unique<Desktop>(
            env.loop(), Scenario::parse(R"({ "system": { "accessibilityTrusted": false,
                                                        "postEventAccess": false },
                                             "screens": [ { "frame": [0, 0, 1440, 900] } ] })"),
            options);
        env.runUntilIdle();
    }
    std::pair<bool, bool> permissions() {
        // One lock spans both reads, so the pair describes a single moment.
        auto held = world().lock();
        return {held.permissions().accessibilityTrusted, held.permissions().postEventAccess};
    }

    HomeFolder home = HomeFolder::temporary();
};

TEST_P(GrantTest, AGrantHoldsAtOnceAndForADesktopBuiltLaterOnTheSameHome) {
    const GrantCase& c = GetParam();
    // Comparing the pair also shows that granting one permission leaves the other denied.
    const std::pair<bool, bool> granted{c.trusted, c.postEvents};
    startOn(home.path());
    ASSERT_EQ(permissions(), (std::pair{false, false}));
    desktop().user().grant(c.service);
    EXPECT_EQ(permissions(), granted);

    startOn(home.path());
    EXPECT_EQ(permissions(), granted) << "the system kept it, whatever the scenario says";
}

INSTANTIATE_TEST_SUITE_P(
    Services, GrantTest,
    ::testing::Values(GrantCase{"accessibility", PrivacyService::accessibility, true, false},
                      GrantCase{"eventAccess", PrivacyService::postEvent, false, true}),
    [](const ::testing::TestParamInfo<GrantCase>& tested) { return tested.param.name; });

// Runs once without a parameter, so it must not call GetParam().
TEST_F(GrantTest, ANewHomeStartsWithWhatTheScenarioSays) {
    startOn(home.path());
    desktop().user().grant(PrivacyService::accessibility);
    HomeFolder other = HomeFolder::temporary();
    // The scenario is the same as in the first start and the folder alone differs, so the grant
    // must not outlive its home.
    startOn(other.path());
    EXPECT_EQ(permissions(), (std::pair{false, false}));
}

}  // namespace
}  // namespace quorvane::sim::test
