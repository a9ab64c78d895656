#pragma once

// A simulated user's home with the system's position table file, and the services the table
// works through. `launch()` starts a new process: fresh services over the files on disk.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/TaskEnvironment.h"
#include "items/NativeMenuError.h"
#include "layout/LayoutTestSupport.h"
#include "layout/MenuBarPositionTable.h"
#include "sim/files/SimBookmarks.h"
#include "sim/files/SimFileSystem.h"
#include "sim/files/SimOpenPanel.h"
#include "sim/files/SimPreferences.h"
#include "sim/files/SimUserDefaults.h"
#include "sim/files/SystemPaths.h"

namespace quorvane::test {

namespace fs = std::filesystem;

// Ascending: hidden H at 40, boundary 100, between B at 150, toggle 200, visible V at 300,
// the clock at 400. H is stored as an integer, as the system sometimes does.
// The case of the position table's error the call ends with; none when it succeeds.
inline std::optional<NativeMenuError::Case> errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const NativeMenuError& error) {
        return error.which();
    }
    return std::nullopt;
}

// Ascending: hidden H at 40, boundary 100, between B at 150, toggle 200, visible V at 300,
// the clock at 400. H is stored as an integer, as the system sometimes does.
inline PropertyList::Dictionary standardTable() {
    // The gaps matter to the tests: moving B from 150 to 70 takes it below the boundary at 100,
    // while moving V from 300 to 320 keeps it between the toggle and the clock.
    return {{boundaryKey, PropertyList(100.0)},       {toggleKey, PropertyList(200.0)},
            {"status:com.h::h", PropertyList(40)},    {"status:com.b::b", PropertyList(150.0)},
            {"status:com.v::v", PropertyList(300.0)}, {"module:clock", PropertyList(400.0)}};
}

// Entries of the file that are not ours to touch.
inline PropertyList::Dictionary otherEntries() {
    // The values differ in type, with non-ASCII text and a nested array among them, so a rewrite
    // that loses or converts one kind shows up in the comparison.
    return {{"MenuBarVersion", PropertyList(3)},
            {"Owner", PropertyList("système 系统")},
            {"Flags", PropertyList(PropertyList::Array{PropertyList(true), PropertyList(0.5)})},
            {"Stamp", PropertyList(PropertyList::Date{700000000})},
            {"Blob", PropertyList(PropertyList::Data{1, 2, 3})}};
}

class PositionTableFixture : public testing::Test {
  protected:
    using Sandbox = sim::SimFileSystem::Sandbox;

    void SetUp() override {
        // `mkdtemp` replaces the X's in place, so this has to be a writable array.
        char pattern[] = "/tmp/quorvane-home-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home = pattern;
        tableFile = sim::menuBarPositionFile(home);
        fs::create_directories(tableFile.parent_path());
        writeTable(standardTable());
        launch();
    }
    void TearDown() override {
        table.reset();
        fs::remove_all(home);
    }

    // Writes the file as the system would: our table among the other entries.
    void writeTable(const PropertyList::Dictionary& positions,
                    PropertyList::Format format = PropertyList::Format::xml) {
        // Starts from fresh entries and replaces the whole file, so earlier changes to it are
        // dropped.
        auto contents = otherEntries();
        contents[MenuBarPositionTable::key] = PropertyList(positions);
        PropertyList(contents).writeFile(tableFile, format);
    }
    PropertyList fileContents() const { return PropertyList::readFile(tableFile); }
    PropertyList::Dictionary tableOnDisk() const {
        // The result of `find` is used unchecked: the file must hold the table.
        return fileContents().find(MenuBarPositionTable::key)->dictionary();
    }
    // Every entry but ours is as it was.
    void expectOtherEntriesIntact() const {
        // Comparing whole dictionaries also catches an entry that was added.
        auto contents = fileContents().dictionary();
        contents.erase(std::string(MenuBarPositionTable::key));
        EXPECT_EQ(contents, otherEntries());
    }
    void setOnDisk(const std::string& key, PropertyList value) {
        // Rereads the file first so that only this key changes: with B already moved to 70,
        // setting V to 777 leaves B at 70.
        auto contents = fileContents();
        contents.dictionary()[MenuBarPositionTable::key].dictionary()[key] = std::move(value);
        contents.writeFile(tableFile, PropertyList::Format::xml);
    }

    void launch(Sandbox sandbox = Sandbox::off) {
        // Released in reverse order of construction, so no object outlives one it was built from.
        table.reset();
        panel.reset();
        bookmarks.reset();
        defaults.reset();
        preferences.reset();
        files.reset();
        // A new object drops armed failures and step hooks, which lets an undo after a relaunch
        // run undisturbed.
        faults = std::make_unique<sim::SimFaults>();
        files = std::make_unique<sim::SimFileSystem>(home, *faults, sandbox);
        preferences = std::make_unique<sim::SimPreferences>(*files);
        defaults = std::make_unique<sim::SimUserDefaults>(home, appBundle, *faults);
        bookmarks = std::make_unique<sim::SimBookmarks>(*files);
        panel = std::make_unique<sim::SimOpenPanel>(*files);
        table = std::make_shared<MenuBarPositionTable>(
            MenuBarPositionTable::systemFile(home),
            MenuBarPositionTable::Services{*defaults, *preferences, *bookmarks, *files, *panel,
                                           strings});
    }

    NativeMenuItem hiddenItem() const {
        return extra("H", "com.h", "h", 400, NativeMenuSection::hidden);
    }
    std::vector<NativeMenuItem> inventory() const {
        // Items run in the same order as their stored weights, 40, 150 and 300; the numbers passed
        // here are not those weights.
        return {hiddenItem(), extra("B", "com.b", "b", 550, NativeMenuSection::between),
                extra("V", "com.v", "v", 800, NativeMenuSection::visible)};
    }
    void reveal() { table->revealForShelf(hiddenItem(), inventory(), ownerNames, appBundle); }

    TaskEnvironment environment;
    StringTable strings = englishStrings();
    fs::path home;
    fs::path tableFile;
    // Members are destroyed from the last up, so `table` goes first and `faults` outlasts the
    // services built on it.
    std::unique_ptr<sim::SimFaults> faults;
    std::unique_ptr<sim::SimFileSystem> files;
    std::unique_ptr<sim::SimPreferences> preferences;
    std::unique_ptr<sim::SimUserDefaults> defaults;
    std::unique_ptr<sim::SimBookmarks> bookmarks;
    std::unique_ptr<sim::SimOpenPanel> panel;
    std::shared_ptr<MenuBarPositionTable> table;
};

}  // namespace quorvane::test
