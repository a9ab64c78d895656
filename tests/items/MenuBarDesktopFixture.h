#pragma once

// A simulated desktop on virtual time with this application's boundary and toggle status items
// in its menu bar, and the items facade reading it, for flow tests of reading and moving. The
// suites run once for each way the position table's weights can run (the parameter): a
// scenario's weights are written descending, and mirrored for the ascending run, so that both
// give the same bar.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>

#include "base/TaskEnvironment.h"
#include "items/NativeMenuItems.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"
#include "support/ForwardingAccessibility.h"
#include "support/TestApplication.h"

namespace quorvane::sim {

inline void PrintTo(WeightOrder order, std::ostream* out) {
    *out << (order == WeightOrder::ascending ? "ascending" : "descending");
}

}  // namespace quorvane::sim

namespace quorvane::test {

// Passes every request on to the simulated system, and notes when each application was first
// asked for its menu bar extras. Optionally lists one element twice among its parent's children
// (as a confused application might).
class ObservedAccessibility : public ForwardingAccessibility {
  public:
    ObservedAccessibility(platform::Accessibility& inner, Clock& clock)
        : ForwardingAccessibility(inner), clock_(clock) {}

    std::map<std::int32_t, TimePoint> firstAsked() {
        std::lock_guard lock(mutex_);
        return firstAsked_;
    }
    void forgetAsked() {
        std::lock_guard lock(mutex_);
        firstAsked_.clear();
    }
    void listTwice(platform::AXElement element) {
        std::lock_guard lock(mutex_);
        duplicate_ = std::move(element);
    }

    platform::AXElement createApplication(std::int32_t pid) override {
        auto element = ForwardingAccessibility::createApplication(pid);
        std::lock_guard lock(mutex_);
        applications_.emplace_back(element, pid);
        return element;
    }
    platform::AXResult copyAttributeValue(const platform::AXElement& element,
                                          std::string_view attribute) override {
        if (attribute == platform::ax::extrasMenuBar) {
            noteAsked(element);
        }
        auto result = ForwardingAccessibility::copyAttributeValue(element, attribute);
        std::lock_guard lock(mutex_);
        if (result && attribute == platform::ax::children && duplicate_) {
            if (auto* list = std::get_if<std::vector<platform::AXElement>>(&*result)) {
                if (std::find(list->begin(), list->end(), *duplicate_) != list->end()) {
                    list->push_back(*duplicate_);
                }
            }
        }
        return result;
    }

  private:
    void noteAsked(const platform::AXElement& element) {
        const TimePoint now = clock_.now();
        std::lock_guard lock(mutex_);
        for (const auto& [application, pid] : applications_) {
            if (application == element) {
                firstAsked_.try_emplace(pid, now);
                return;
            }
        }
    }

    Clock& clock_;
    std::mutex mutex_;
    std::vector<std::pair<platform::AXElement, std::int32_t>> applications_;
    std::map<std::int32_t, TimePoint> firstAsked_;
    std::optional<platform::AXElement> duplicate_;
};

// The snapshot's item with that title; a test failure, and none, when there is no such item.
inline const NativeMenuItem* itemTitled(const NativeMenuSnapshot& snapshot,
                                        std::string_view title) {
    for (const auto& item : snapshot.items) {
        if (item.title == title) {
            return &item;
        }
    }
    ADD_FAILURE() << "no item " << title;
    return nullptr;
}

// The scenario with its position table running the given way: descending weights as written,
// ascending ones mirrored. Systems that keep the order themselves have no table to turn.
inline std::string inWeightOrder(const std::string& scenarioJson, sim::WeightOrder order) {
    auto scenario = nlohmann::json::parse(scenarioJson);
    const auto version = platform::OperatingSystemVersion::parse(
        scenario.value(nlohmann::json::json_pointer("/system/version"), std::string("27.0.0")));
    if (order == sim::WeightOrder::descending || !version ||
        !sim::Scenario::ordersByWeights(*version)) {
        return scenarioJson;
    }
    scenario["system"]["weightOrder"] = "ascending";
    if (scenario.contains("positions")) {
        for (auto& weight : scenario["positions"]) {
            weight = -weight.get<double>();
        }
    }
    return scenario.dump();
}

inline std::string weightOrderName(const testing::TestParamInfo<sim::WeightOrder>& info) {
    return testing::PrintToString(info.param);
}

inline std::string readResource(const std::string& relative) {
    std::ifstream in(std::string(QUORVANE_RESOURCE_DIR) + "/" + relative);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

class MenuBarDesktopTest : public ::testing::TestWithParam<sim::WeightOrder> {
  protected:
    // Builds the desktop, then puts this application's toggle and boundary into its menu bar
    // (the toggle first, as the application does).
    void start(const std::string& scenarioJson) {
        items_.reset();
        boundary_.reset();
        toggle_.reset();
        desktop_.reset();
        sim::Desktop::Options options;
        options.processIdentifier = ownPid;
        options.executablePath = "/Applications/Quorvane.app/Contents/MacOS/Quorvane";
        desktop_ = std::make_unique<sim::Desktop>(
            env.loop(), sim::Scenario::parse(inWeightOrder(scenarioJson, GetParam())), options);
        accessibility_ =
            std::make_unique<ObservedAccessibility>(desktop_->accessibility(), env.clock());
        auto services = desktop_->platform();
        platform_ = std::make_unique<platform::Platform>(
            platform::Platform{*accessibility_,      services.inputEvents,   services.workspace,
                               services.screens,     services.statusBar,     services.systemInfo,
                               services.graphics,    services.preferences,   services.userDefaults,
                               services.bookmarks,   services.files,         services.openPanel,
                               services.application, services.userInterface, services.eventMonitors,
                               services.processes,   services.bundles,       services.launcher,
                               services.loginItems,  services.updater});
        toggle_ = platform_->statusBar.statusItem(28);
        toggle_->setAutosaveName("Toggle");
        boundary_ = platform_->statusBar.statusItem(20);
        boundary_->setAutosaveName("Boundary");
        env.runUntilIdle();
        items_ = std::make_unique<NativeMenuItems>(env.loop(), *platform_);
    }

    NativeMenuAnchors anchors() {
        std::vector<Rect> screens;
        for (const auto& screen : platform_->screens.screens()) {
            screens.push_back(screen.frame);
        }
        return NativeMenuAnchors::fromWindowFrames(boundary_->button()->window()->frame(),
                                                   toggle_->button()->window()->frame(), screens);
    }

    // Runs a task to its end on virtual time; rethrows what it failed with.
    template <class T>
    T run(Task<T> task) {
        std::optional<T> result;
        std::exception_ptr error;
        auto handle = env.start(capture(std::move(task), &result, &error));
        EXPECT_TRUE(env.runUntil([&] { return handle.isFinished(); }));
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*result);
    }

    NativeMenuSnapshot read(std::set<std::string> preserving = {}) {
        return run(items_->snapshot(anchors(), std::move(preserving)));
    }

    sim::World& world() { return desktop_->world(); }
    NativeMenuItems& items() { return *items_; }

    TaskEnvironment env;
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<ObservedAccessibility> accessibility_;
    std::unique_ptr<platform::Platform> platform_;
    std::shared_ptr<platform::StatusItem> toggle_;
    std::shared_ptr<platform::StatusItem> boundary_;
    std::unique_ptr<NativeMenuItems> items_;

  private:
    template <class T>
    static Task<void> capture(Task<T> task, std::optional<T>* result, std::exception_ptr* error) {
        try {
            result->emplace(co_await std::move(task));
        } catch (...) {
            *error = std::current_exception();
        }
    }
};

}  // namespace quorvane::test
