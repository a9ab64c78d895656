// This application's login item on the simulated desktop: what registering and unregistering do
// as the scenario says, the user's approval in Settings' Login Items, Settings brought forward,
// and the status the system keeps below the home for a later desktop.

#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "base/StringTable.h"
#include "sim/SimTestSupport.h"
#include "sim/UserActionError.h"
#include "sim/files/HomeFolder.h"
#include "sim/files/SystemPaths.h"
#include "sim/settings/SystemSettings.h"

namespace quorvane::sim::test {
namespace {

namespace fs = std::filesystem;
using platform::LoginItemError;
using platform::LoginItemStatus;

// One temporary home lasts for the whole test while startWith replaces the desktop over it, so
// what one desktop recorded is there for the next. A test that wants a system with no record
// removes systemRoot(home.path()) between two starts.
class LoginItemsTest : public DesktopTest {
  protected:
    // A desktop on the shared home whose scenario's login item is `loginItem` (JSON), with a
    // user's own Settings window when asked for.
    void startWith(const std::string& loginItem, bool settingsRunning = false) {
        // The old desktop is destroyed first. Assigning alone would build the new one while the
        // old one still ran over the same home.
        desktop_.reset();
        Desktop::Options options;
        options.processIdentifier = ownPid;
        options.home = home.path();
        // The scenario is joined from text, so loginItem has to be a complete JSON object. The
        // optional Settings instance is not frontmost, which leaves Finder in front in both
        // variants.
        desktop_ = std::make_unique<Desktop>(
            env.loop(),
            Scenario::parse(
                R"({ "screens": [ { "frame": [0, 0, 1440, 900] } ],
                                 "applications": [ { "pid": 310, "name": "Finder",
                                                     "frontmost": true } ],)" +
                std::string(settingsRunning
                                ? R"("settings": { "userInstance": { "frontmost": false } },)"
                                : "") +
                R"("loginItem": )" + loginItem + " }"),
            options);
        env.runUntilIdle();
    }
    platform::LoginItems& items() { return desktop().loginItems(); }
    std::string frontmostName() {
        // The pointer refers to state guarded by the lock, so the name is copied into the result
        // while the lock is still held. No application in front and one without a name both give
        // an empty string.
        auto held = world().lock();
        const ApplicationState* front = held.applications().frontmost();
        return front ? front->name.value_or("") : std::string();
    }
    int loginItemsWindows() {
        int count = 0;
        // Counting by title, rather than stopping at the first match, lets a test notice a second
        // Login Items window.
        for (const WindowEntry& window : world().windowList().onScreen()) {
            count += window.title == SystemSettings::loginItemsTitle ? 1 : 0;
        }
        return count;
    }
    // The description a refused change gives; none when it was not refused.
    std::optional<std::string> refusal(const std::function<void()>& change) {
        // Another kind of exception is not caught here and fails the test, so a UserActionError
        // cannot pass for a refusal by the system.
        try {
            change();
        } catch (const LoginItemError& error) {
            return error.localizedDescription(StringTable());
        }
        return std::nullopt;
    }

    HomeFolder home = HomeFolder::temporary();
};

TEST_F(LoginItemsTest, RegisteringEndsAsTheScenarioSaysAndTheSystemKeepsItForALaterDesktop) {
    struct Case {
        const char* registration;
        LoginItemStatus after;
        bool refused;
    };
    for (const Case& c : {
             Case{"succeeds", LoginItemStatus::enabled, false},
             Case{"requiresApproval", LoginItemStatus::requiresApproval, false},
             Case{"fails", LoginItemStatus::notRegistered, true},
         }) {
        SCOPED_TRACE(c.registration);
        // Without this, the first case's record would carry over: "succeeds" leaves enabled, and
        // the next case would fail its notRegistered assertion before registering.
        fs::remove_all(systemRoot(home.path()));
        startWith(std::string(R"({ "registration": ")") + c.registration + "\" }");
        ASSERT_EQ(items().status(), LoginItemStatus::notRegistered);
        // An item that waits for approval is no refusal: nothing is thrown and the status alone
        // tells it apart from an enabled one.
        const auto refused = refusal([&] { items().registerMainApplication(); });
        EXPECT_EQ(refused.has_value(), c.refused);
        if (c.refused) {
            // The scenario gives no "failure" text here, so this is the stock description. The
            // next test supplies its own.
            EXPECT_EQ(*refused,
                      "The operation couldn\u2019t be completed. Operation not permitted");
        }
        EXPECT_EQ(items().status(), c.after);

        // The new scenario contradicts the record in the first two cases, so there the record has
        // to win. In the "fails" case both say notRegistered.
        startWith(R"({ "status": "notRegistered" })");
        EXPECT_EQ(items().status(), c.after) << "the system's record, whatever the scenario says";
    }
}

TEST_F(LoginItemsTest, UnregisteringTurnsItOffUnlessRefused) {
    startWith(R"({ "status": "enabled" })");
    items().unregisterMainApplication();
    EXPECT_EQ(items().status(), LoginItemStatus::notRegistered);
    // The call above already turned the item off, so repeating it is an error and not a silent
    // success.
    EXPECT_EQ(refusal([&] { items().unregisterMainApplication(); }),
              "The specified login item could not be found.")
        << "nothing is registered to unregister";

    // The first half left its own record on this home. It would outrank the "enabled" that the
    // second half starts from.
    fs::remove_all(systemRoot(home.path()));
    startWith(R"({ "status": "enabled", "unregistration": "fails", "failure": "No." })");
    EXPECT_EQ(refusal([&] { items().unregisterMainApplication(); }), "No.");
    EXPECT_EQ(items().status(), LoginItemStatus::enabled);
}

TEST_F(LoginItemsTest, ApprovalInSettingsEnablesOnlyAnItemThatWaitsForIt) {
    startWith(R"({ "status": "enabled" })");
    // Approving raises UserActionError, not LoginItemError, so refusal() cannot be used for it.
    EXPECT_THROW(desktop().user().approveLogin(), UserActionError);
    EXPECT_EQ(items().status(), LoginItemStatus::enabled);

    fs::remove_all(systemRoot(home.path()));
    startWith(R"({ "status": "requiresApproval" })");
    desktop().user().approveLogin();
    EXPECT_EQ(items().status(), LoginItemStatus::enabled);
    EXPECT_THROW(desktop().user().approveLogin(), UserActionError) << "approved already";
    startWith(R"({ "status": "requiresApproval", "registration": "requiresApproval" })");
    EXPECT_EQ(items().status(), LoginItemStatus::enabled) << "kept for a later desktop";
    // Both settings of this scenario say requiresApproval, and a first registration would wait for
    // the user. The remembered approval makes this one end as enabled.
    items().registerMainApplication();
    EXPECT_EQ(items().status(), LoginItemStatus::enabled) << "allowed once, allowed still";
}

TEST_F(LoginItemsTest, ADamagedRecordLeavesTheScenariosStatusAndIsReplaced) {
    fs::create_directories(loginItemsFile(home.path()).parent_path());
    // The temporary stream closes at the end of the statement, so the damaged text is on disk
    // before the desktop starts.
    std::ofstream(loginItemsFile(home.path())) << "not a property list";
    startWith(R"({ "status": "requiresApproval" })");
    EXPECT_EQ(items().status(), LoginItemStatus::requiresApproval);
    desktop().user().approveLogin();
    // This scenario names no status, so enabled can come only from the record that the approval
    // wrote in place of the damaged one.
    startWith(R"({})");
    EXPECT_EQ(items().status(), LoginItemStatus::enabled);
}

TEST_F(LoginItemsTest, AChangeTheSystemCannotRecordIsRefusedAndChangesNothing) {
    startWith(R"({ "status": "requiresApproval" })");
    // A file where the record's folder belongs.
    const fs::path folder = loginItemsFile(home.path()).parent_path();
    // Just the parent is created, so that a plain file can take the folder's own name and keep the
    // folder from being made.
    fs::create_directories(folder.parent_path());
    std::ofstream(folder) << "in the way";
    const auto refused = refusal([&] { items().unregisterMainApplication(); });
    // An assertion, because the text is dereferenced on the next line.
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->starts_with("The login item could not be saved.")) << *refused;
    // The user's approval needs the same record, so it fails too, with the error type of user
    // actions. Neither attempt may leave the status changed in memory.
    EXPECT_THROW(desktop().user().approveLogin(), UserActionError);
    EXPECT_EQ(items().status(), LoginItemStatus::requiresApproval);
}

TEST_F(LoginItemsTest, TheSettingsShortcutBringsSettingsForwardAtLoginItems) {
    for (const bool settingsRunning : {false, true}) {
        SCOPED_TRACE(settingsRunning ? "Settings runs" : "Settings does not run");
        startWith(R"({})", settingsRunning);
        // Compared further down only when Settings already ran. Otherwise the shortcut has to
        // start an instance, and the lists differ.
        const auto before = world().settingsInstances();
        ASSERT_EQ(frontmostName(), "Finder");
        items().openSystemSettingsLoginItems();
        env.runUntilIdle();
        EXPECT_EQ(frontmostName(), "System Settings");
        EXPECT_EQ(loginItemsWindows(), 1);
        // The count belongs to the desktop: it is 1 again in the second round, after startWith has
        // built a new one.
        EXPECT_EQ(world().loginItemsOpenings(), 1);
        if (settingsRunning) {
            EXPECT_EQ(world().settingsInstances(), before) << "the running one comes forward";
        }

        // Finder goes back in front first. Otherwise Settings would still be frontmost and the
        // check below would pass even if the second call did nothing.
        world().activateApplication(310);
        items().openSystemSettingsLoginItems();
        env.runUntilIdle();
        EXPECT_EQ(frontmostName(), "System Settings");
        EXPECT_EQ(world().settingsInstances().size(), 1U) << "no second instance";
        EXPECT_EQ(loginItemsWindows(), 1);
    }
}

}  // namespace
}  // namespace quorvane::sim::test
