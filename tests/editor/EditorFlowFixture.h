#pragma once

// The layout editor model with the real menu bar controller, shelf, reader and position table on
// a simulated desktop on virtual time. A desktop is described as a bar, left to right, in the
// text form of EditorTestSupport ("A B | C | D clock!": hidden, between, visible), on a system
// of either mode; what the simulator lays out is read back in the same form.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "editor/LayoutEditorModel.h"
#include "items/NativeMenuError.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "shelf/HiddenItemsShelf.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"
#include "support/ItemLookup.h"
#include "support/LaunchedApplication.h"
#include "support/RememberedTableAccess.h"
#include "support/TestApplication.h"
#include "visibility/LegacySwitchRecovery.h"

namespace quorvane::test {

inline constexpr std::int32_t editorOwnPid = 4242;
inline constexpr std::string_view tableSystem = "27.0.0";
inline constexpr std::string_view dragSystem = "15.3.0";

// One extra of a described bar.
struct BarExtra {
    std::string name;
    bool fixed = false;
    double width = 30;
    // A second table entry for the same extra under its executable name (table mode).
    bool executableAlias = false;
};

// The scenario of a bar: one application per extra (bundle "com.example.<name>", executable
// "<name>Exec", the extra's identifier and title <name>), this application's boundary and toggle
// at the section marks, and the system's clock for "clock". "!" marks an extra the system
// refuses to drag. Weights run descending, ten apart.
inline std::string barDesktop(const std::string& bar, std::string_view version,
                              const std::map<std::string, BarExtra>& details = {}) {
    const bool table =
        sim::Scenario::ordersByWeights(*platform::OperatingSystemVersion::parse(version));
    // Each key with the alias that stands beside it, if any.
    std::vector<std::pair<std::string, std::optional<std::string>>> keys;
    std::string applications;
    std::istringstream words(bar);
    int part = 0;
    std::int32_t pid = 500;
    for (std::string word; words >> word;) {
        if (word == "|") {
            keys.emplace_back(part++ == 0 ? "status:com.quorvane.Quorvane::Boundary"
                                          : "status:com.quorvane.Quorvane::Toggle",
                              std::nullopt);
            if (part == 1 && table) {
                keys.emplace_back("status:com.quorvane.Quorvane::Segment-0", std::nullopt);
                keys.emplace_back("status:com.quorvane.Quorvane::Segment-1", std::nullopt);
            }
            continue;
        }
        BarExtra extra{.name = word};
        if (word.back() == '!') {
            extra.name = word.substr(0, word.size() - 1);
            extra.fixed = true;
        }
        if (const auto found = details.find(extra.name); found != details.end()) {
            extra = found->second;
        }
        // The clock is the system's, which keeps it last and never lets it move.
        const bool clock = extra.name == "clock";
        const std::string bundle = clock ? "com.apple.controlcenter" : "com.example." + extra.name;
        const std::string identifier = clock ? "com.apple.menuextra.clock" : extra.name;
        keys.emplace_back("status:" + bundle + "::" + identifier,
                          extra.executableAlias
                              ? std::optional("status:" + extra.name + "Exec::" + extra.name)
                              : std::nullopt);
        applications += R"(, { "pid": )" + std::to_string(pid++) + R"(, "name": ")" + extra.name +
                        R"(", "bundleIdentifier": ")" + bundle + R"(", "executableName": ")" +
                        extra.name + R"(Exec", "extras": [ { "identifier": ")" + identifier +
                        R"(", "title": ")" + extra.name + R"(", "width": )" +
                        std::to_string(extra.width) + (extra.fixed ? R"(, "fixed": true)" : "") +
                        " } ] }";
    }
    std::string order;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const double weight = 10.0 * static_cast<double>(keys.size() - i);
        const auto& [key, alias] = keys[i];
        order += (i ? ", \"" : "\"") + key + "\"" + (table ? ": " + std::to_string(weight) : "");
        if (table && alias) {
            // Just beside its extra's entry, so both names give the same place.
            order += ", \"" + *alias + "\": " + std::to_string(weight - 1);
        }
    }
    return std::string(R"({ "system": { "version": ")") + std::string(version) + R"(" },
      "screens": [ { "name": "Main", "frame": [0, 0, 1400, 800] } ],
      "pointer": [700, 500],
      "applications": [
        { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true,
          "menus": ["", "Finder"] })" +
           applications + R"( ],
      )" + (table ? R"("positions": {)" : R"("order": [)") +
           order + (table ? "}" : "]") + " }";
}

// The desktop a scenario describes, for an application that runs as this program, so that the
// watcher it starts for a hidden Settings instance is a copy of it; the instances run the
// command-line program.
inline std::unique_ptr<sim::Desktop> editorDesktop(RunLoop& loop, const std::string& json) {
    sim::Desktop::Options options;
    options.processIdentifier = editorOwnPid;
    options.processProgram = QUORVANE_BINARY;
    return std::make_unique<sim::Desktop>(loop, sim::Scenario::parse(json), options);
}

class EditorFlowTest : public testing::Test {
  protected:
    enum class TableAccess { granted, missing };

    void TearDown() override { stop(); }

    void start(const std::string& json, TableAccess access = TableAccess::granted) {
        stop();
        desktop_ = editorDesktop(env.loop(), json);
        platform_ = std::make_unique<platform::Platform>(desktop_->platform());
        auto& p = *platform_;
        if (access == TableAccess::granted && desktop_->world().usesPositionTable()) {
            ASSERT_TRUE(rememberTableAccess(*desktop_, p.userDefaults));
        }
        auto application = launchApplication(env.loop(), p, strings);
        application_ = application.application;
        table_ = application.table;
        shelf_ = application.shelf;
        bar_ = application.controller;
        model_ = std::make_unique<LayoutEditorModel>(
            LayoutEditorModel::Services{env.loop(), p, strings}, bar_, *shelf_,
            LegacySwitchRecovery::make(env.loop(), p, strings));
        env.runUntilIdle();
    }

    // Opens the editor as the application does: arranging, active, refreshed and read.
    void open() {
        bar_->setArranging(true);
        model_->setActive(true);
        model_->refresh(LayoutEditorModel::MessageReset::clear,
                        LayoutEditorModel::RecoveryRetry::no);
        settle();
    }

    void settle() {
        ASSERT_TRUE(env.runUntil([&] { return !model_->hasWork() || workDone(); }));
        env.runUntilIdle();
    }
    bool workDone() { return !model_->loading().get() && !model_->moving().get(); }

    void stop() {
        model_.reset();
        application_.reset();
        bar_.reset();
        shelf_ = nullptr;
        table_.reset();
        platform_.reset();
        desktop_.reset();
    }

    // The identifier of the item the model read under that title.
    std::string id(std::string_view title) {
        return test::idOfTitle(model_->observedItems().get(), title);
    }

    // The bar as the simulator lays it out, in the text form of the scenario (without "!").
    std::string laidOut() {
        desktop_->world().layoutIfNeeded();
        auto placed = desktop_->world().statusItems();
        std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
            return a.frame.minX() < b.frame.minX();
        });
        std::string text;
        for (const auto& item : placed) {
            std::string word;
            if (item.own) {
                if (item.key.ends_with("::Boundary") || item.key.ends_with("::Toggle")) {
                    word = "|";
                }
            } else if (item.onScreen) {
                word = item.title.value_or(item.label);
            }
            if (!word.empty()) {
                text += (text.empty() ? "" : " ") + word;
            }
        }
        return text;
    }

    // The position table file's bytes.
    std::string tableBytes() {
        std::ifstream in(MenuBarPositionTable::systemFile(desktop_->home()), std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    struct Applied {
        std::optional<bool> result;
        int calls = 0;
    };
    // Starts an apply whose completion lands in `applied`.
    void apply(Applied& applied) {
        model_->applyChanges(platform::WindowRef{7}, [&applied](bool ok) {
            applied.result = ok;
            ++applied.calls;
        });
    }
    // Applies and waits for the end.
    Applied applyAndWait() {
        Applied applied;
        apply(applied);
        EXPECT_TRUE(env.runUntil([&] { return applied.calls > 0; }));
        env.runUntilIdle();
        return applied;
    }

    // Lets virtual time pass in small steps until `done` holds (at most a minute). For
    // conditions that read files, which a clock condition must not.
    bool advanceUntil(const std::function<bool()>& done) {
        for (int step = 0; step < 6000 && !done(); ++step) {
            env.fastForwardBy(seconds(0.01));
        }
        return done();
    }

    std::string text(std::string_view key) { return strings.text(key); }
    std::string errorText(NativeMenuError::Case which) {
        return NativeMenuError(which).localizedDescription(strings);
    }

    TaskEnvironment env;
    StringTable strings = englishStrings();
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<platform::Platform> platform_;
    std::shared_ptr<AppDelegate> application_;
    std::shared_ptr<MenuBarPositionTable> table_;
    HiddenItemsShelf* shelf_ = nullptr;
    std::shared_ptr<MenuBarController> bar_;
    std::unique_ptr<LayoutEditorModel> model_;
};

}  // namespace quorvane::test
