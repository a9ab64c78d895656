/*
 * Chooses what the program does from its command line and returns the exit status. main() tries
 * three readings in turn: a process mode, the positions command, and then the general options,
 * which runAction() carries out. The order matters, because the first reading that fits ends the
 * program and the later ones never see its words.
 */
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <span>
#include <string_view>
#include <vector>

#include "cli/ExitStatus.h"
#include "cli/LiveCommand.h"
#include "cli/PositionsCommand.h"
#include "cli/PrintMenuBarCommand.h"
#include "cli/ProcessModes.h"
#include "cli/ProgramOptions.h"
#include "cli/ScriptCommand.h"

namespace {

// A plain literal, tied to neither the options parser nor the exit statuses: a new option or
// status shows up in the help only when it is written here too.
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
    "  --live                show the desktop in X11 windows (one per display) to use with\n"
    "                        the real mouse and keyboard (goes with --scenario, --home and\n"
    "                        --editor only)\n"
    "  --screenshots DIR     where the script's screenshots go (default: screenshots)\n"
    "  --home DIR            the simulated home folder, kept after the run (made when\n"
    "                        missing); without it the run has a temporary one\n"
    "  --app-arguments ARGS  the words (one argument, split at spaces) the application's\n"
    "                        first process is started with\n"
    "  --no-table-access     start as if you had never let Quorvane change the menu bar's\n"
    "                        position table: the shelf then shows the hidden section for a\n"
    "                        moment instead of moving an extra into view (a fresh home only)\n"
    "  --editor              start as the very first launch, which opens the layout editor\n"
    "                        instead of folding the hidden extras away (a fresh home only)\n"
    "\n"
    "Exit status: 0 when all went well, 1 when positions cannot read its table, 64 for\n"
    "arguments it cannot follow, 65 for a scenario or script line that makes no sense, 66 for\n"
    "a scenario or script that cannot be read, 69 when --live finds no X display, 70 when the\n"
    "desktop cannot be built or the application's process ended without a word, 73 for a home\n"
    "folder that cannot be made, 74 when a screenshot cannot be written, 77 for a home folder\n"
    "that is not your own.\n";

int runAction(const quorvane::cli::ProgramOptions& options) {
    using Action = quorvane::cli::ProgramOptions::Action;
    // Without --scenario the run uses the laptop scenario under the resource folder, whose path is
    // fixed when the program is built. The path is worked out for every action, but help and
    // version do not use it.
    const std::filesystem::path scenario = options.scenario.value_or(
        std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios/laptop.json");
    switch (options.action) {
        // Both print to standard output and count as success; arguments that cannot be followed
        // take another way, the UsageError caught in main().
        case Action::usage:
        case Action::help:
            std::cout << usage;
            return 0;
        case Action::version:
            std::cout << "quorvane " << QUORVANE_VERSION << "\n";
            return 0;
        case Action::printMenuBar:
            return quorvane::cli::printMenuBar(scenario, std::cout, std::cerr);
        case Action::live:
            return quorvane::cli::runLive({scenario, options.home, options.firstMode}, std::cout,
                                          std::cerr);
        case Action::script:
        case Action::interactive: {
            // The braces fill ScriptOptions by position, so the order must follow the struct's:
            // `script` and `home` are both optional paths, and swapping them would still compile.
            // One call serves both actions, since runScript() reads standard input when no script
            // is given. The default screenshot folder is relative to the working directory.
            return quorvane::cli::runScript(
                {scenario, options.script, options.screenshots.value_or("screenshots"),
                 options.home, options.applicationArguments, options.tableAccess,
                 options.firstMode},
                std::cout, std::cerr);
        }
    }
    // Reached only by a value that no case above names.
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first so that the options parser does not meet the words the driver writes for its own
    // processes. The test is for a value being present, not for its being nonzero, so a mode that
    // ends with 0 also returns here.
    if (const auto status = quorvane::cli::runProcessMode(argc, argv)) {
        return *status;
    }
    // Skips the program's name yet stays in range when there is none: an argc of 3 gives two
    // words, and an argc of 0 gives an empty list. The views point into argv, which outlasts them.
    const std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    // The word is a command only in first place. subspan(1) drops it, so "positions --file PATH"
    // hands on two words, and ProgramOptions does not see them.
    if (!arguments.empty() && arguments.front() == "positions") {
        return quorvane::cli::runPositionsCommand(std::span(arguments).subspan(1), std::cout,
                                                  std::cerr);
    }
    quorvane::cli::ProgramOptions options;
    // Only the parsing stands inside the try, so an exception from the action itself is not
    // reported as a usage error.
    try {
        options = quorvane::cli::ProgramOptions::parse(arguments);
    } catch (const quorvane::cli::UsageError& error) {
        std::cerr << "quorvane: " << error.what() << "\n";
        return quorvane::cli::exitStatus::usage;
    }
    return runAction(options);
}
