#include <iostream>
#include <string_view>

namespace {

constexpr std::string_view usage =
    "Usage: quorvane [options]\n"
    "\n"
    "Quorvane organises the menu bar: it hides the extras you do not need behind a divider,\n"
    "lists them in a small shelf under its own icon, and lets you sort extras into visible and\n"
    "hidden sections. On this machine it runs on a simulated desktop.\n"
    "\n"
    "Options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

}  // namespace

int main(int argc, char** argv) {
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
