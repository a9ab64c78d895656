/*
 * Turns the argument words into ProgramOptions in two steps. read() goes through the words in
 * order, stores values and notes each flag in Given; parse() then checks the flags against each
 * other and picks the action. Because the flags are kept by name, the later checks can tell a flag
 * that was given from a default value. Refusals leave as UsageError from either step, and --help
 * or --version skips the second step.
 */
#include "cli/ProgramOptions.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane::cli {
namespace {

using Action = ProgramOptions::Action;

// What the arguments said, before they are checked against each other.
struct Given {
    std::optional<Action> early;  // --help or --version, which end the reading
    // Views of the caller's words, used while parse() runs.
    std::vector<std::string_view> flags;
    // Filled in while reading, except for the action, which parse() sets.
    ProgramOptions options;
    bool printMenuBar = false;
    bool interactive = false;
    bool live = false;
};

bool has(const Given& given, std::string_view flag) {
    return std::find(given.flags.begin(), given.flags.end(), flag) != given.flags.end();
}

// A second value would silently replace the first.
void once(Given& given, std::string_view flag) {
    if (has(given, flag)) {
        throw UsageError(std::string(flag) + " is given twice");
    }
    // Switches without a value are noted here too, so a repeated --live is refused like a repeated
    // --home.
    given.flags.push_back(flag);
}

// The application's arguments come as one word of the program's, split at white space.
std::vector<std::string> splitWords(std::string_view text) {
    // Quotes mean nothing here: the text --name "a b" becomes three words, and an empty text gives
    // none.
    std::istringstream in{std::string(text)};
    std::vector<std::string> result;
    for (std::string word; in >> word;) {
        result.push_back(word);
    }
    return result;
}

Given read(std::span<const std::string_view> arguments) {
    Given given;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // The order of the words counts: "--help --bogus" shows the help, while "--bogus --help"
        // is refused at its first word.
        if (argument == "--help" || argument == "-h") {
            given.early = Action::help;
            return given;
        }
        if (argument == "--version") {
            given.early = Action::version;
            return given;
        }
        if (argument == "--scenario" || argument == "--script" || argument == "--screenshots" ||
            argument == "--home") {
            // Comes before the check for a value, so a second --home at the end of the line is
            // reported as given twice.
            once(given, argument);
            if (i + 1 >= arguments.size()) {
                const bool folder = argument == "--screenshots" || argument == "--home";
                throw UsageError(std::string(argument) + " needs a " +
                                 (folder ? "folder" : "file"));
            }
            // A reference to the field the flag fills. The last case is --screenshots, as the
            // condition above lets in just these four flags; a new one needs a case of its own
            // here.
            auto& value = argument == "--scenario" ? given.options.scenario
                          : argument == "--script" ? given.options.script
                          : argument == "--home"   ? given.options.home
                                                   : given.options.screenshots;
            // The next word is taken as it is, even if it looks like an option; raising i skips it
            // in the loop.
            value = std::filesystem::path(arguments[++i]);
            continue;
        }
        if (argument == "--app-arguments") {
            once(given, argument);
            if (i + 1 >= arguments.size()) {
                throw UsageError("--app-arguments needs the arguments, as one word");
            }
            given.options.applicationArguments = splitWords(arguments[++i]);
            continue;
        }
        if (argument == "--print-menubar" || argument == "--interactive" || argument == "--live" ||
            argument == "--no-table-access" || argument == "--editor") {
            once(given, argument);
            // Each switch keeps what an earlier word set, since this branch runs once for every
            // switch given.
            given.printMenuBar = given.printMenuBar || argument == "--print-menubar";
            given.interactive = given.interactive || argument == "--interactive";
            given.live = given.live || argument == "--live";
            if (argument == "--no-table-access") {
                given.options.tableAccess = TableAccess::none;
            }
            if (argument == "--editor") {
                given.options.firstMode = FirstMode::editor;
            }
            continue;
        }
        throw UsageError("unknown option " + std::string(argument) +
                         " (quorvane --help lists the options)");
    }
    return given;
}

// The flags that only a run of the application uses.
constexpr std::string_view runFlags[] = {"--screenshots", "--home", "--app-arguments",
                                         "--no-table-access", "--editor"};

void refuseBeside(const Given& given, std::string_view mode) {
    // The first match in the order of runFlags is reported, not the first on the command line.
    for (const std::string_view flag : runFlags) {
        if (has(given, flag)) {
            throw UsageError(std::string(flag) + " does not go with " + std::string(mode));
        }
    }
}

// A flag given without the mode it belongs to: the line names every mode it goes with.
void refuseWithoutRun(const Given& given) {
    for (const std::string_view flag : runFlags) {
        if (!has(given, flag)) {
            continue;
        }
        // The run flags that --live accepts as well. This must agree with the list parse() refuses
        // beside --live, or the line would suggest a mode that then refuses the flag.
        const bool live = flag == "--home" || flag == "--editor";
        throw UsageError(std::string(flag) + " needs --script" +
                         (live ? ", --interactive or --live" : " or --interactive"));
    }
    // Checked after the run flags, so "--scenario FILE --home DIR" is told about --home first.
    if (has(given, "--scenario")) {
        throw UsageError("--scenario needs --print-menubar, --script, --interactive or --live");
    }
}

}  // namespace

ProgramOptions ProgramOptions::parse(std::span<const std::string_view> arguments) {
    Given given = read(arguments);
    // Nothing given before --help or --version is checked for fitting together.
    if (given.early) {
        given.options.action = *given.early;
        return given.options;
    }
    ProgramOptions& options = given.options;
    const bool script = options.script.has_value();
    if (given.live) {
        // The other modes and the run flags that live windows have no use for. The list is
        // separate from runFlags, so a flag added there is accepted beside --live until it is
        // named here too.
        for (const std::string_view flag :
             {"--print-menubar", "--script", "--interactive", "--screenshots", "--app-arguments",
              "--no-table-access"}) {
            if (has(given, flag)) {
                throw UsageError(std::string(flag) + " does not go with --live");
            }
        }
        options.action = Action::live;
        return options;
    }
    if (given.printMenuBar) {
        // Both modes beside --print-menubar are refused; when both are given, the line names
        // --script.
        if (script || given.interactive) {
            throw UsageError(std::string("--print-menubar does not go with ") +
                             (script ? "--script" : "--interactive"));
        }
        refuseBeside(given, "--print-menubar");
        options.action = Action::printMenuBar;
        return options;
    }
    if (script && given.interactive) {
        throw UsageError("--script and --interactive do not go together");
    }
    if (script || given.interactive) {
        // The scenario is not asked for in any mode here: without --scenario the field stays
        // empty, and the caller has to deal with that.
        options.action = script ? Action::script : Action::interactive;
        return options;
    }
    // No mode was chosen. What passes this check is an empty command line, which shows the usage.
    refuseWithoutRun(given);
    options.action = Action::usage;
    return options;
}

}  // namespace quorvane::cli
