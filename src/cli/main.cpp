#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/PositionsCommand.h"
#include "cli/PrintMenuBarCommand.h"
#include "cli/ProcessModes.h"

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
    "  --print-menubar       print the desktop's menu bars as text and stop\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = quorvane::cli::runProcessMode(argc, argv)) {
        return *status;
    }
    if (argc > 1 && std::string_view(argv[1]) == "positions") {
        const std::vector<std::string_view> arguments(argv + 2, argv + argc);
        return quorvane::cli::runPositionsCommand(arguments, std::cout, std::cerr);
    }
    std::optional<std::filesystem::path> scenario;
    bool printMenuBar = false;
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
        if (argument == "--scenario") {
            if (i + 1 >= argc) {
                std::cerr << "quorvane: --scenario needs a file\n";
                return 64;
            }
            scenario = argv[++i];
            continue;
        }
        if (argument == "--print-menubar") {
            printMenuBar = true;
            continue;
        }
        std::cerr << "quorvane: unknown option " << argument << "\n" << usage;
        return 64;
    }
    if (printMenuBar) {
        return quorvane::cli::printMenuBar(
            scenario.value_or(std::filesystem::path(QUORVANE_RESOURCE_DIR) /
                              "scenarios/laptop.json"),
            std::cout, std::cerr);
    }
    std::cout << usage;
    return 0;
}
