/*
 * Launches the application on a scripted desktop and gives tests the user's actions along with
 * ways to observe the result. start() builds desktop, platform and application in that order, each
 * on top of the one before, and stop() takes them down in reverse. crash() and launch() replace
 * the application alone, so its defaults and the position table file carry over from one run to
 * the next. Time passes as a test runs the loop of env, so an action's later effects are looked
 * for after runUntil, runUntilIdle or fastForwardBy.
 */
#pragma once

// The real shelf behind the real menu bar controller on a simulated desktop on virtual time
// (27.0.0): the clock and one visible extra right of the toggle, and hidden extras that open in
// different ways: a popup, a menu only (its presses are refused), a popup whose press answers
// -25204, and a press that answers -25204 and opens nothing.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/PropertyList.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "items/NativeMenuError.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "menubar/SampleScenarios.h"
#include "shelf/HiddenItemsShelf.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"
#include "support/LaunchedApplication.h"
#include "support/RememberedTableAccess.h"

namespace quorvane::test {

// A larger weight puts an item further left. Read from the right: clock 10, Shown 50, toggle 100,
// segments 148 and 149, boundary 150. The extras at 200 to 230 lie left of the boundary, which
// makes them the hidden section.
inline constexpr std::string_view shelfFlowDesktop = R"({
  "system": { "version": "27.0.0" },
  "screens": [ { "name": "Main", "frame": [0, 0, 1200, 800] } ],
  "pointer": [600, 500],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true,
      "menus": ["", "Finder", "File"] },
    { "pid": 320, "name": "Control Center", "bundleIdentifier": "com.apple.controlcenter",
      "extras": [ { "identifier": "com.apple.menuextra.clock", "title": "Wed 9:41", "width": 90,
                    "key": "module:clock", "fixed": true } ] },
    { "pid": 401, "name": "Popper", "bundleIdentifier": "com.example.popper",
      "extras": [ { "identifier": "pop", "title": "Pop", "width": 30,
                    "popup": { "width": 200, "height": 300 } } ] },
    { "pid": 402, "name": "Menus", "bundleIdentifier": "com.example.menus",
      "extras": [ { "identifier": "menus", "title": "Menus", "width": 30, "pressable": false,
                    "menu": [ { "title": "First" }, { "title": "Second" } ] } ] },
    { "pid": 403, "name": "Laggy", "bundleIdentifier": "com.example.laggy",
      "extras": [ { "identifier": "late", "title": "Late", "width": 30, "pressResult": -25204,
                    "popup": { "width": 200, "height": 300 } } ] },
    { "pid": 404, "name": "Broken", "bundleIdentifier": "com.example.broken",
      "extras": [ { "identifier": "stuck", "title": "Stuck", "width": 30,
                    "pressResult": -25204 } ] },
    { "pid": 405, "name": "Shown", "bundleIdentifier": "com.example.shown",
      "extras": [ { "identifier": "shown", "title": "Shown", "width": 30 } ] }
  ],
  "positions": {
    "module:clock": 10,
    "status:com.example.shown::shown": 50,
    "status:com.quorvane.Quorvane::Toggle": 100,
    "status:com.quorvane.Quorvane::Segment-0": 149,
    "status:com.quorvane.Quorvane::Segment-1": 148,
    "status:com.quorvane.Quorvane::Boundary": 150,
    "status:com.example.popper::pop": 200,
    "status:com.example.menus::menus": 210,
    "status:com.example.laggy::late": 220,
    "status:com.example.broken::stuck": 230
  }
})";

class ShelfFlowTest : public testing::Test {
  protected:
    void TearDown() override { stop(); }

    // With granted, access to the table is remembered before the launch. With missing, the shelf
    // has no remembered items to list before a reading, and moves through the table are refused.
    enum class TableAccess { granted, missing };

    void start(const std::string& json = std::string(shelfFlowDesktop),
               TableAccess access = TableAccess::granted) {
        // A test may call start() several times, once for each case of a loop, so whatever an
        // earlier call built goes first.
        stop();
        sim::Desktop::Options options;
        options.processIdentifier = ownPid;
        options.executablePath = "/Applications/Quorvane.app/Contents/MacOS/Quorvane";
        desktop_ = std::make_unique<sim::Desktop>(env.loop(), sim::Scenario::parse(json), options);
        platform_ = std::make_unique<platform::Platform>(desktop_->platform());
        if (access == TableAccess::granted) {
            // This has to precede launch(), so that the application finds the access when it
            // starts. A failed assertion leaves start() alone: the launch is skipped, but the test
            // body goes on.
            ASSERT_TRUE(rememberTableAccess(*desktop_, platform_->userDefaults));
        }
        launch();
    }

    // Launches the application as the program does.
    void launch() {
        auto launched = launchApplication(env.loop(), *platform_, strings);
        application_ = launched.application;
        table_ = launched.table;
        shelf_ = launched.shelf;
        controller_ = launched.controller;
        env.runUntilIdle();
    }

    // The application ends at once, as a crashed process does: its objects go without running
    // the loop, so nothing of theirs runs again. The desktop and its files stay.
    void crash() {
        application_.reset();
        controller_.reset();
        shelf_ = nullptr;
        table_.reset();
    }

    // Also fine before the first start(), since resetting empty pointers does nothing. The
    // platform is built from the desktop's services and therefore goes before it.
    void stop() {
        crash();
        platform_.reset();
        desktop_.reset();
    }

    // Runs the loop until the first reading is over, then lays the menu bar out, so that the
    // extras' titles and places are settled. A test that looks at the loading state calls the
    // controller directly instead.
    void beginUsingShelf() {
        controller_->beginUsingShelf();

        EXPECT_TRUE(env.runUntil([&] { return !controller_->isPreparing(); }));
        env.runUntilIdle();
        world().layoutIfNeeded();
    }

    sim::World& world() { return desktop_->world(); }
    sim::DesktopUser& user() { return desktop_->user(); }
    MenuBarController& controller() { return *controller_; }
    HiddenItemsShelf& shelf() { return *shelf_; }

    void clickToggle() {
        world().layoutIfNeeded();
        user().click("Toggle");
    }
    // The listed item with that title.
    NativeMenuItem listed(std::string_view title) {
        for (const auto& item : shelf().panel().items()) {
            if (item.title == title) {
                return item;
            }
        }
        // The failure is recorded without ending the test, and an empty item is returned. pick()
        // then clicks the bare identifier prefix.
        ADD_FAILURE() << "nothing listed as " << title;
        return {};
    }
    void pick(std::string_view title) { user().click("Quorvane.hiddenItem." + listed(title).id); }
    std::vector<std::string> listedTitles() {
        std::vector<std::string> titles;
        for (const auto& item : shelf().panel().items()) {
            titles.push_back(item.title);
        }
        return titles;
    }
    // Empty when no status label is found or the view found is not a label; the cast of a null
    // view is null as well.
    std::optional<std::string> statusText() {
        auto* label = dynamic_cast<platform::Label*>(user().findView("Quorvane.hiddenItemsStatus"));
        if (!label) {
            return std::nullopt;
        }
        return label->text();
    }
    std::size_t popupsOf(std::int32_t pid) {
        std::size_t count = 0;
        for (const auto& popup : world().popups()) {
            count += popup.ownerProcessIdentifier == pid ? 1 : 0;
        }
        return count;
    }
    // Lays out first, because a pending change of weight or width would otherwise leave the old
    // frame. An unknown name counts as not on screen.
    bool onScreen(std::string_view name) {
        world().layoutIfNeeded();
        const auto found = world().findItem(name);
        return found && found->onScreen;
    }
    // Reads through the application's table object, so it cannot be used between crash() and
    // launch(). fileWeights() needs just the desktop and can.
    PositionTable positions() { return table_->readPositions(); }
    // The table file's weights as the system reads them, past any pending shelf change.
    PropertyList fileWeights() {
        return *PropertyList::readFile(world().positionFile()).find(MenuBarPositionTable::key);
    }
    // The record lies in the user defaults, which outlive crash() because the platform does.
    bool recoveryOnRecord() {
        return platform_->userDefaults.object(MenuBarPositionTable::shelfRecoveryKey).has_value();
    }
    std::string errorText(NativeMenuError::Case which) {
        return NativeMenuError(which).localizedDescription(strings);
    }
    // The texts of this application's alert on screen, message first; empty without one.
    std::vector<std::string> alertTexts() {
        std::vector<std::string> texts;
        const std::string screen = user().windowTranscript();
        const auto alert = screen.find("alert ");
        if (alert == std::string::npos) {
            return texts;
        }
        // Takes the labels from the alert to the end of the transcript. The prefix, label, a space
        // and a quote, is 7 characters long, so the text starts at at + 7 and ends before the next
        // quote.
        for (std::size_t at = screen.find("label \"", alert); at != std::string::npos;
             at = screen.find("label \"", at + 1)) {
            const std::size_t start = at + 7;
            texts.push_back(screen.substr(start, screen.find('"', start) - start));
        }
        return texts;
    }

    // Declared first and so destroyed last: the desktop below runs on this environment's loop.
    TaskEnvironment env;
    StringTable strings = englishStrings();
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<platform::Platform> platform_;
    std::shared_ptr<AppDelegate> application_;
    std::shared_ptr<MenuBarPositionTable> table_;
    // Not owned here. It points into what launchApplication() made, so crash() clears it together
    // with the owners.
    HiddenItemsShelf* shelf_ = nullptr;
    std::shared_ptr<MenuBarController> controller_;
};

}  // namespace quorvane::test
