/*
 * Sorts the command line into one mode and returns that mode's exit status. Process modes come
 * first, then the positions command, then the options, which are collected in one pass before
 * their combinations are checked. Misuse is answered with 64 on standard error; a command line
 * that selects no mode prints the usage and returns 0.
 */
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/PositionsCommand.h"
#include "cli/PrintMenuBarCommand.h"
#include "cli/ProcessModes.h"
#include "cli/ScriptCommand.h"
#include "sim/windows/Canvas.h"

namespace {

constexpr std::string_view usage =
    "Usage: quorvane [options]\n"
    "\n"
    "Quorvane organises the menu bar: it hides the extras you do not need behind a divider,\n"
    "lists them in a small shelf under its own icon, and lets you sort extras into visible and\n"
    "hidden sections. On this machine it runs on a simulated desktop.\n"
    "\n"
    "Commands:\n"
    "  positions [--file PATH]   print the menu bar position table left to right\n"
    "\n"
    "Options:\n"
    "  --help                show this text\n"
    "  --version             show the version\n"
    "  --scenario FILE       the simulated desktop to run on (JSON; see the README)\n"
    "  --print-menubar       print the desktop's menu bars as text and stop\n"
    "  --script FILE         act on the desktop as the file's lines say (see the README)\n"
    "  --interactive         read the same actions from standard input, one a line, and\n"
    "                        print the screen after each\n"
    "  --screenshots DIR     where the script's screenshots go (default: screenshots)\n"
    "  --no-table-access     start as if you had never let Quorvane change the menu bar's\n"
    "                        position table: the shelf then shows the hidden section for a\n"
    "                        moment instead of moving an extra into view\n";

}  // namespace

int main(int argc, char** argv) {
    // Has to come before option parsing, which would reject these modes' arguments as unknown
    // options.
    if (const auto status = quorvane::cli::runProcessMode(argc, argv)) {
        return *status;
    }
    // The command is recognised only in first place. With argc 2 the vector below is empty,
    // because argv + 2 equals argv + argc.
    if (argc > 1 && std::string_view(argv[1]) == "positions") {
        const std::vector<std::string_view> arguments(argv + 2, argv + argc);
        return quorvane::cli::runPositionsCommand(arguments, std::cout, std::cerr);
    }
    std::optional<std::filesystem::path> scenario;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> screenshots;
    bool printMenuBar = false;
    bool interactive = false;
    auto tableAccess = quorvane::cli::TableAccess::remembered;
    // Arguments take effect from left to right: --help followed by an unknown option prints the
    // help and returns 0, while the reverse order returns 64.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << usage;
            return 0;
        }
        if (argument == "--version") {
            std::cout << "quorvane " << QUORVANE_VERSION << "\n";
            return 0;
        }
        if (argument == "--scenario" || argument == "--script" || argument == "--screenshots") {
            // The value is the next argument as it stands, even one that starts with dashes; only
            // the end of the command line counts as missing.
            if (i + 1 >= argc) {
                std::cerr << "quorvane: " << argument << " needs a "
                          << (argument == "--screenshots" ? "folder" : "file") << "\n";
                return 64;
            }
            // The reference picks one of the three optionals, so a single assignment serves all
            // three options and a repeated option keeps its last value. The increment steps over
            // the value, which would otherwise be parsed as an option.
            auto& value = argument == "--scenario" ? scenario
                          : argument == "--script" ? script
                                                   : screenshots;
            value = argv[++i];
            continue;
        }
        if (argument == "--print-menubar") {
            printMenuBar = true;
            continue;
        }
        if (argument == "--interactive") {
            interactive = true;
            continue;
        }
        if (argument == "--no-table-access") {
            tableAccess = quorvane::cli::TableAccess::none;
            continue;
        }
        std::cerr << "quorvane: unknown option " << argument << "\n" << usage;
        return 64;
    }
    const std::filesystem::path scenarioFile =
        scenario.value_or(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios/laptop.json");
    // Settled before the checks below, so --print-menubar takes precedence over --script and
    // --interactive.
    if (printMenuBar) {
        return quorvane::cli::printMenuBar(scenarioFile, std::cout, std::cerr);
    }
    if (script && interactive) {
        std::cerr << "quorvane: --script and --interactive do not go together\n";
        return 64;
    }
    // The braces fill ScriptOptions in the order of its fields. An empty script is what selects
    // interactive play, and the default screenshots folder is relative to the working directory.
    if (script || interactive) {
        const int status = quorvane::cli::runScript(
            {scenarioFile, script, screenshots.value_or("screenshots"), tableAccess}, std::cin,
            std::cout, std::cerr);
        // The program ends here: nothing draws any more.
        quorvane::sim::Canvas::releaseFontCaches();
        return status;
    }
    // Without a script or interactive play these two options would have no effect, so they are
    // refused. When both are given, the message names --screenshots.
    if (screenshots || tableAccess != quorvane::cli::TableAccess::remembered) {
        std::cerr << "quorvane: " << (screenshots ? "--screenshots" : "--no-table-access")
                  << " needs --script or --interactive\n";
        return 64;
    }
    std::cout << usage;
    return 0;
}
