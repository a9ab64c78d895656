/*
 * Prints a position table in menu bar order for a command line. runPositionsCommand() settles the
 * arguments, the home and the file, and printPositionTable() serves callers that already have both
 * paths; the two meet in printTable(), which sets up the simulated services, reads the table
 * through MenuBarPositionTable and passes the result to printRows(). Rows go to the output stream,
 * and refusals and read errors to the error stream. The home matters even when a file is named,
 * since the application's user defaults are read from it.
 */
#include "cli/PositionsCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/FileContents.h"
#include "base/StringTable.h"
#include "cli/ExitStatus.h"
#include "items/NativeMenuError.h"
#include "layout/MenuBarPositionTable.h"
#include "layout/PlacementError.h"
#include "layout/PositionPlan.h"
#include "layout/StatusKey.h"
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
    "(hidden, between, visible, or none for Quorvane's own entries) when Quorvane's own\n"
    "entries are in the table. Without them the weights are taken to run as the system's\n"
    "usually do, smaller ones further right. Reads the system's table under the simulated\n"
    "home folder ($QUORVANE_HOME, or $HOME/.quorvane/home) unless --file names another.\n"
    "Changes nothing. Exit status: 0, 1 when the table cannot be read or is not in the\n"
    "expected form, 64 for arguments it cannot follow.\n";

const std::string bundleIdentifier = "com.quorvane.Quorvane";
// The owner names looked for when the anchors, this application's own entries, are sought in a
// table.
const std::set<std::string> ownerNames = {bundleIdentifier, "Quorvane"};

// A variable that is set but empty counts as unset. With neither variable the path is relative to
// the working directory: ./.quorvane/home.
fs::path simulatedHome() {
    if (const char* home = std::getenv("QUORVANE_HOME"); home && *home) {
        return home;
    }
    const char* user = std::getenv("HOME");
    return fs::path(user && *user ? user : ".") / ".quorvane/home";
}

// Any LANG that begins with "zh", such as zh_CN.UTF-8, picks zh-Hans, and everything else, unset
// included, picks en. When the strings cannot be loaded an empty table stands in, so that the
// positions can still be printed.
StringTable loadStrings() {
    const char* language = std::getenv("LANG");
    const std::string preferred =
        language && std::string_view(language).starts_with("zh") ? "zh-Hans" : "en";
    try {
        return StringTable::load(fs::path(QUORVANE_RESOURCE_DIR) / "strings", {preferred});
    } catch (const std::exception&) {
        return StringTable();
    }
}

std::string shortest(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

struct Arguments {
    // None stands for the system's table under the simulated home.
    std::optional<fs::path> file;
    bool help = false;
};

// Throws std::invalid_argument with the line that says what is wrong.
Arguments readArguments(std::span<const std::string_view> arguments) {
    Arguments result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Help ends the reading at once: words after it are not looked at, while a wrong word
        // before it is still refused.
        if (arguments[i] == "--help" || arguments[i] == "-h") {
            result.help = true;
            return result;
        }
        if (arguments[i] == "--file") {
            if (result.file) {
                throw std::invalid_argument("--file is given twice");
            }
            if (i + 1 >= arguments.size()) {
                throw std::invalid_argument("--file needs a file");
            }
            // The next word is the path whatever it looks like, so "--file --help" names a file
            // called --help. Raising i here keeps the loop from reading the path as an option.
            result.file = fs::path(arguments[++i]);
            continue;
        }
        throw std::invalid_argument("unexpected argument " + std::string(arguments[i]));
    }
    return result;
}

// Whether the user named the table file, or it is the system's under the simulated home.
enum class TableFile { named, system };

// The file the table was looked for in, why it cannot be read, and how to name another: the
// application's own text asks for the user's permission, which a command line has no way to
// give.
void explainUnreadable(const fs::path& path, TableFile which, std::ostream& err) {
    std::error_code error;
    // Read again just for the error code, as the caller passes on no reason; the contents are
    // dropped. If this read succeeds, the line is printed without a reason.
    readFileContents(path, error);
    err << "quorvane positions: cannot read the position table " << path.string();
    if (error) {
        err << " (" << error.message() << ")";
    }
    err << "\n";
    if (which == TableFile::system) {
        err << "Name a table file with --file PATH (the simulated home is $QUORVANE_HOME, or\n"
               "$HOME/.quorvane/home).\n";
    }
}

// This application's own entries: those of the anchors' owner.
bool isOwnEntry(std::string_view key, const PositionPlan::Anchors& anchors) {
    // Compares with the owner of the boundary anchor rather than with ownerNames, so an entry
    // under another of those names is not counted as own. A key that does not parse is not own
    // either.
    const auto entry = StatusKeyView::parse(key);
    const auto boundary = StatusKeyView::parse(anchors.boundary);
    return entry && boundary && entry->owner == boundary->owner;
}

// Left to right: the anchors settle the direction; without them the system's usual one
// (descending: smaller weights further right) is assumed.
void printRows(const PositionTable& positions, std::ostream& out) {
    std::optional<PositionPlan::Anchors> anchors;
    try {
        // A table without usable anchors is no failure here: the optional stays empty, and the
        // rows are printed without the section column.
        anchors = PositionPlan::anchors(positions, ownerNames, bundleIdentifier);
    } catch (const PlacementError&) {
    }
    const WeightDirection direction = anchors ? anchors->direction() : WeightDirection::descending;
    std::vector<std::pair<std::string, double>> rows(positions.begin(), positions.end());
    // Descending weights 120 and 300 print as 300, then 120. The stable sort keeps entries of
    // equal weight in the order the table gave them, so the output does not vary between runs.
    std::stable_sort(rows.begin(), rows.end(), [direction](const auto& a, const auto& b) {
        return isLeftOf(a.second, b.second, direction);
    });
    for (const auto& [key, weight] : rows) {
        out << key << "\t" << shortest(weight);
        if (anchors) {
            // Own entries mark the sections instead of lying in one, so they print "none" although
            // their weight could be placed.
            const auto section =
                isOwnEntry(key, *anchors) ? std::nullopt : anchors->section(weight);
            out << "\t" << (section ? rawValue(*section) : "none");
        }
        out << "\n";
    }
}

// Reads as the application reads it, from outside its sandbox, with the shelf's record of a
// temporary change from its user defaults.
int printTable(const fs::path& home, const fs::path& file, TableFile which, std::ostream& out,
               std::ostream& err) {
    sim::SimFaults faults;
    sim::SimFileSystem files(home, faults, sim::SimFileSystem::Sandbox::off);
    sim::SimPreferences preferences(files);
    sim::SimUserDefaults defaults(home, bundleIdentifier, faults);
    sim::SimBookmarks bookmarks(files);
    sim::SimOpenPanel panel(files);
    const auto strings = loadStrings();
    const auto table = std::make_shared<MenuBarPositionTable>(
        file,
        MenuBarPositionTable::Services{defaults, preferences, bookmarks, files, panel, strings});

    PositionTable positions;
    try {
        positions = table->readPositions();
    } catch (const NativeMenuError& error) {
        // Failed access gets the command's own explanation; other errors, such as a table in an
        // unexpected form, keep the application's text. Both end with the same status.
        if (error.which() == NativeMenuError::Case::positionAccess) {
            explainUnreadable(file, which, err);
        } else {
            err << error.localizedDescription(strings) << "\n";
        }
        return exitStatus::positionsFailed;
    }
    printRows(positions, out);
    return exitStatus::success;
}

}  // namespace

int printPositionTable(const fs::path& home, const fs::path& file, std::ostream& out,
                       std::ostream& err) {
    // Counts as named, so an unreadable file is reported without the hint about --file.
    return printTable(home, file, TableFile::named, out, err);
}

int runPositionsCommand(std::span<const std::string_view> arguments, std::ostream& out,
                        std::ostream& err) {
    Arguments given;
    try {
        given = readArguments(arguments);
    } catch (const std::invalid_argument& error) {
        // One line, as the program's other refusals: the usage is one --help away.
        err << "quorvane positions: " << error.what()
            << " (quorvane positions --help shows the usage)\n";
        return exitStatus::usage;
    }
    if (given.help) {
        out << usage;
        return exitStatus::success;
    }
    const fs::path home = simulatedHome();
    // The same home gives the default table file and, in printTable(), the user defaults, so the
    // two belong together.
    const fs::path file = given.file.value_or(MenuBarPositionTable::systemFile(home));
    return printTable(home, file, given.file ? TableFile::named : TableFile::system, out, err);
}

}  // namespace quorvane::cli
