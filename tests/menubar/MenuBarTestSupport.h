#pragma once

// The menu bar controller on a simulated desktop on virtual time, with a shelf stand-in that
// records what the controller asks of it, and the sample scenarios with this application's own
// items placed in their menu bars.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "items/NativeMenuItems.h"
#include "menubar/MenuBarController.h"
#include "menubar/MenuBarShelf.h"
#include "menubar/RecordingShelf.h"
#include "menubar/SampleScenarios.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::test {

class MenuBarTest : public testing::Test {
  protected:
    void TearDown() override { stopApplication(); }

    // Builds the desktop and starts the controller on it, as the application does at launch.
    void start(const std::string& scenarioJson) {
        stopApplication();
        sim::Desktop::Options options;
        options.processIdentifier = ownPid;
        options.executablePath = "/Applications/Quorvane.app/Contents/MacOS/Quorvane";
        desktop_ =
            std::make_unique<sim::Desktop>(env.loop(), sim::Scenario::parse(scenarioJson), options);
        platform_ = std::make_unique<platform::Platform>(desktop_->platform());
        auto shelf = std::make_unique<RecordingShelf>(env.loop(), *platform_);
        shelf_ = shelf.get();
        controller_ =
            MenuBarController::create({env.loop(), *platform_, strings}, std::move(shelf));
        controller_->setShowMenu([this](platform::StatusBarButton& button) {
            menusShown.push_back(button.accessibilityIdentifier());
        });
        controller_->setWarnAboutOrder([this] { ++orderWarnings; });
        env.runUntilIdle();
    }

    void stopApplication() {
        controller_.reset();
        shelf_ = nullptr;
        platform_.reset();
        desktop_.reset();
    }

    // Lets the preparation run to its end.
    void finishPreparing() {
        EXPECT_TRUE(env.runUntil([&] { return !controller_->isPreparing(); }));
        env.runUntilIdle();
    }
    void beginUsingShelf() {
        controller_->beginUsingShelf();
        finishPreparing();
    }

    sim::World& world() { return desktop_->world(); }
    MenuBarController& controller() { return *controller_; }
    RecordingShelf& shelf() { return *shelf_; }

    sim::PlacedItem item(std::string_view name) {
        world().layoutIfNeeded();
        auto found = world().findItem(name);
        EXPECT_TRUE(found) << "no item " << name;
        return found.value_or(sim::PlacedItem{});
    }
    Point centreOf(std::string_view name) { return item(name).frame.center(); }
    // A click of the user's on an item, run to its end.
    void clickOn(std::string_view name, platform::EventFlags flags = 0,
                 platform::MouseButton button = platform::MouseButton::left) {
        world().click(centreOf(name), flags, button);
        env.runUntilIdle();
    }

    // Labels of the items on a display, left to right.
    std::vector<std::string> shownLabels() {
        world().layoutIfNeeded();
        std::vector<std::string> labels;
        for (const sim::PlacedItem& placed : world().statusItems()) {
            if (placed.onScreen) {
                labels.push_back(placed.label);
            }
        }
        return labels;
    }
    // Where each item is: its frame on a display, or none when it is off every display.
    std::map<std::string, std::optional<Rect>> placesByKey() {
        world().layoutIfNeeded();
        std::map<std::string, std::optional<Rect>> places;
        for (const sim::PlacedItem& placed : world().statusItems()) {
            places[placed.key] = placed.onScreen ? std::optional<Rect>(placed.frame) : std::nullopt;
        }
        return places;
    }

    TaskEnvironment env;
    StringTable strings = englishStrings();
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<platform::Platform> platform_;
    RecordingShelf* shelf_ = nullptr;
    std::shared_ptr<MenuBarController> controller_;
    std::vector<std::string> menusShown;
    int orderWarnings = 0;
};

}  // namespace quorvane::test
