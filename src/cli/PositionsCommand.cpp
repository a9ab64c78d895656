/*
 * Lists one position table through the same MenuBarPositionTable class that the application uses,
 * one tab-separated row per entry. The simulated services share a single home folder, so the
 * table, the preferences and the defaults describe the same simulated user. Anchors worked out
 * from the program's own entries decide both the sort direction and the section column. Status is
 * 0 for a listing or the help text, 64 for an unexpected argument and 1 when reading the table
 * fails with a NativeMenuError.
 */
#include "cli/PositionsCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/StringTable.h"
#include "items/NativeMenuError.h"
#include "layout/MenuBarPositionTable.h"
#include "layout/PlacementError.h"
#include "layout/PositionPlan.h"
#include "sim/files/SimBookmarks.h"
#include "sim/files/SimFileSystem.h"
#include "sim/files/SimOpenPanel.h"
#include "sim/files/SimPreferences.h"
#include "sim/files/SimUserDefaults.h"

namespace quorvane::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view usage =
    "Usage: quorvane positions [--file PATH]\n"
    "\n"
    "Prints the menu bar position table left to right: each key, its weight, and its section\n"
    "(hidden, between, visible, or none) when Quorvane's own entries are in the table. Reads\n"
    "the system's table under the simulated home folder ($QUORVANE_HOME, or\n"
    "$HOME/.quorvane/home) unless --file names another. Changes nothing.\n";

const std::string bundleIdentifier = "com.quorvane.Quorvane";
const std::set<std::string> ownerNames = {bundleIdentifier, "Quorvane"};

// An empty variable counts as unset. With QUORVANE_HOME and HOME both missing or empty the answer
// is ./.quorvane/home, relative to the working directory.
fs::path simulatedHome() {
    if (const char* home = std::getenv("QUORVANE_HOME"); home && *home) {
        return home;
    }
    const char* user = std::getenv("HOME");
    return fs::path(user && *user ? user : ".") / ".quorvane/home";
}

StringTable loadStrings() {
    const char* language = std::getenv("LANG");
    // Only the start of LANG counts: zh_CN.UTF-8 picks zh-Hans, while de_DE, C or no LANG at all
    // picks en.
    const std::string preferred =
        language && std::string_view(language).starts_with("zh") ? "zh-Hans" : "en";
    try {
        return StringTable::load(fs::path(QUORVANE_RESOURCE_DIR) / "strings", {preferred});
    } catch (const std::exception&) {
        // A strings folder that cannot be loaded does not stop the listing; the command goes on
        // with a default table.
        return StringTable();
    }
}

std::string shortest(double value) {
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 prints as 0.1. It adds no terminating null, hence the string is built up to
    // result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

int runPositionsCommand(std::span<const std::string_view> arguments, std::ostream& out,
                        std::ostream& err) {
    const fs::path home = simulatedHome();
    std::optional<fs::path> file;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            out << usage;
            return 0;
        }
        // A --file in last place has no value, fails this test and is reported below as
        // unexpected. When it is repeated, the last path wins.
        if (arguments[i] == "--file" && i + 1 < arguments.size()) {
            file = fs::path(arguments[++i]);
            continue;
        }
        err << "quorvane positions: unexpected argument " << arguments[i] << "\n" << usage;
        return 64;
    }

    // Read as the application reads it, from outside its sandbox, with the shelf's record of a
    // temporary change from its user defaults.
    sim::SimFaults faults;
    sim::SimFileSystem files(home, faults, sim::SimFileSystem::Sandbox::off);
    sim::SimPreferences preferences(files);
    sim::SimUserDefaults defaults(home, bundleIdentifier, faults);
    sim::SimBookmarks bookmarks(files);
    sim::SimOpenPanel panel(files);
    const auto strings = loadStrings();
    const auto table = std::make_shared<MenuBarPositionTable>(
        file.value_or(MenuBarPositionTable::systemFile(home)),
        MenuBarPositionTable::Services{defaults, preferences, bookmarks, files, panel, strings});

    PositionTable positions;
    try {
        positions = table->readPositions();
    } catch (const NativeMenuError& error) {
        err << error.localizedDescription(strings) << "\n";
        return 1;
    }

    std::optional<PositionPlan::Anchors> anchors;
    // Anchors are optional: a PlacementError leaves them empty, which drops the section column but
    // still prints the rows.
    try {
        anchors = PositionPlan::anchors(positions, ownerNames, bundleIdentifier);
    } catch (const PlacementError&) {
    }
    std::vector<std::pair<std::string, double>> rows(positions.begin(), positions.end());
    // Left to right can mean rising or falling weight. Weights 1, 3, 2 print as 1, 2, 3 when
    // ascending or without anchors, and as 3, 2, 1 otherwise; equal weights keep the table's own
    // order.
    const bool ascending = !anchors || anchors->ascending();
    std::stable_sort(rows.begin(), rows.end(), [ascending](const auto& a, const auto& b) {
        return ascending ? a.second < b.second : a.second > b.second;
    });
    for (const auto& [key, weight] : rows) {
        out << key << "\t" << shortest(weight);
        if (anchors) {
            const auto section = anchors->section(weight);
            out << "\t" << (section ? rawValue(*section) : "none");
        }
        out << "\n";
    }
    return 0;
}

}  // namespace quorvane::cli
