#pragma once

// The application launched as the program launches it (process entry, then the delegate's
// launch) on a simulated desktop on virtual time, with what an earlier run left in the user
// defaults and the process arguments chosen per test. A new instance of the application that it
// starts is recorded (its arguments) and answers the process identifier the test gives, or none.
// The scenario's login item, the software-update service's feed and the home folder (by default
// a fresh one) are the test's too.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/ApplicationMain.h"
#include "base/PropertyList.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "editor/EditorFlowFixture.h"
#include "sim/Desktop.h"
#include "sim/input/Keyboard.h"
#include "sim/scenario/Scenario.h"
#include "sim/windows/SimAlert.h"
#include "sim/windows/SimApplication.h"
#include "sim/windows/WindowServer.h"
#include "support/ItemLookup.h"
#include "support/RememberedTableAccess.h"
#include "support/TestApplication.h"

namespace quorvane::test {

class AppDelegateTest : public testing::Test {
  protected:
    void TearDown() override { stop(); }

    // The desktop of a described bar (see barDesktop), with the position table allowed; the
    // application is not launched yet.
    void makeDesktop(const std::string& bar, std::string_view version = tableSystem,
                     std::vector<std::string> arguments = {}) {
        stop();
        sim::Desktop::Options options;
        options.processIdentifier = editorOwnPid;
        options.processProgram = QUORVANE_BINARY;
        options.arguments = std::move(arguments);
        options.home = home;
        options.instanceLauncher = [this](const std::vector<std::string>& instanceArguments) {
            launches.push_back(instanceArguments);
            if (duringLaunch) {
                duringLaunch();
            }
            return newInstance;
        };
        std::string json = barDesktop(bar, version);
        if (!updatesFeed.empty()) {
            json.insert(json.rfind('}'), R"(, "updates": )" + updatesFeed);
        }
        auto scenario = sim::Scenario::parse(json);
        scenario.loginItem = loginItem;
        desktop_ = std::make_unique<sim::Desktop>(env.loop(), scenario, options);
        platform_ = std::make_unique<platform::Platform>(desktop_->platform());
        if (desktop_->world().usesPositionTable()) {
            ASSERT_TRUE(rememberTableAccess(*desktop_, platform_->userDefaults));
        }
    }
    void launch() {
        application_ = installApplication({env.loop(), *platform_, strings});
        platform_->application.run();
        env.runUntilIdle();
    }
    // A later launch: the editor was shown on an earlier run.
    void launchAgain() {
        platform_->userDefaults.set(AppDelegate::editorSeenKey, PropertyList(true));
        launch();
    }
    // The first launch, which opens the editor, and its reading.
    void launchWithEditor(const std::string& bar, std::string_view version = tableSystem) {
        makeDesktop(bar, version);
        launch();
        settle();
        ASSERT_TRUE(isEditorShown());
    }

    void stop() {
        application_.reset();
        platform_.reset();
        desktop_.reset();
    }

    void settle() {
        ASSERT_TRUE(
            env.runUntil([&] { return !model().loading().get() && !model().moving().get(); }));
        env.runUntilIdle();
    }

    AppDelegate& app() { return *application_; }
    LayoutEditorModel& model() { return *app().editor(); }
    MenuBarController& bar() { return *app().bar(); }
    sim::World& world() { return desktop_->world(); }
    sim::SimApplication& simApplication() { return desktop_->windowSystem().application(); }
    sim::SimAlert* alert() { return desktop_->windowSystem().server().modalAlert(); }
    bool isEditorShown() {
        const auto window = app().editorWindow();
        return window && window->isVisible();
    }

    // The identifier the model read for the item with that title.
    std::string id(std::string_view title) {
        return test::idOfTitle(model().observedItems().get(), title);
    }
    // One pending move in the editor.
    void moveToHidden(std::string_view title) {
        model().move(id(title), NativeMenuSection::hidden);
        env.runUntilIdle();
        ASSERT_FALSE(model().draft()->destinations().empty());
    }
    void typeKey(std::string_view combination) {
        desktop_->user().typeKey(*sim::Keyboard::combination(combination));
        env.runUntilIdle();
    }
    std::size_t ownStatusItems() {
        std::size_t count = 0;
        for (const auto& item : world().statusItems()) {
            count += item.own ? 1 : 0;
        }
        return count;
    }

    std::string text(std::string_view key) { return strings.text(key); }

    TaskEnvironment env;
    StringTable strings = englishStrings();
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<platform::Platform> platform_;
    std::shared_ptr<AppDelegate> application_;

    // What the next desktop's scenario says of the login item, and the home it is built on.
    sim::ScenarioLoginItem loginItem;
    std::optional<std::filesystem::path> home;

    // What new instances were started with, and what the system answers for the next one.
    std::vector<std::vector<std::string>> launches;
    std::optional<std::int32_t> newInstance = 5150;
    // Runs while a new instance starts, before its answer arrives.
    std::function<void()> duringLaunch;
    // The scenario's "updates" object for the next desktop; empty: none.
    std::string updatesFeed;
};

}  // namespace quorvane::test
