#include <iostream>
#include <string_view>
#include <vector>

#include "cli/PositionsCommand.h"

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
    "  --help       show this text\n"
    "  --version    show the version\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "positions") {
        const std::vector<std::string_view> arguments(argv + 2, argv + argc);
        return quorvane::cli::runPositionsCommand(arguments, std::cout, std::cerr);
    }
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
        std::cerr << "quorvane: unknown option " << argument << "\n" << usage;
        return 64;
    }
    std::cout << usage;
    return 0;
}
