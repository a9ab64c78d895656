#include "cli/ApplicationSession.h"

#include <fcntl.h>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/FileContents.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "cli/ExitStatus.h"
#include "cli/InputLines.h"
#include "cli/SessionArguments.h"
#include "cli/SessionReport.h"
#include "cli/ShelfApplication.h"
#include "sim/Desktop.h"
#include "sim/DesktopUser.h"
#include "sim/scenario/Scenario.h"
#include "sim/script/ScriptPlayer.h"
#include "sim/script/ScriptReader.h"
#include "sim/windows/Canvas.h"

namespace quorvane::cli {
namespace {

// Plays one line at a time and says what is wrong with one that fails.
class LinePlayer {
  public:
    LinePlayer(const SessionArguments& arguments, sim::ScriptPlayer& player)
        : where_(arguments.script ? arguments.script->string() + ":" : std::string("line ")),
          player_(player) {}

    // Answers the exit status; `acted` tells whether the line was an action that was done.
    int play(const std::string& line, int number, std::optional<sim::ScriptAction>& acted) {
        try {
            acted = sim::ScriptReader::read(line);
            if (acted) {
                player_.perform(*acted);
            }
            return exitStatus::success;
        } catch (const sim::ScriptError& error) {
            return fail(number, error.what(), exitStatus::badInput);
        } catch (const sim::UserActionError& error) {
            return fail(number, error.what(), exitStatus::badInput);
        } catch (const std::runtime_error& error) {
            return fail(number, error.what(), exitStatus::cannotWrite);
        }
    }

  private:
    int fail(int number, const std::string& message, int status) {
        std::cerr << "quorvane: " << where_ << number << ": " << message << "\n";
        return status;
    }

    std::string where_;
    sim::ScriptPlayer& player_;
};

// The process's run: the desktop over the home, the application on it, and the lines.
class SessionRun {
  public:
    explicit SessionRun(const SessionArguments& arguments) : arguments_(arguments) {}

    SessionReport play(InputLines lines, const sim::Scenario& scenario) {
        TaskEnvironment env;
        sim::Desktop desktop(env.loop(), scenario, desktopOptions());
        env.runUntilIdle();
        const StringTable strings =
            StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings",
                              desktop.systemInfo().preferredLocalizations());
        ShelfApplication application(env, desktop, strings, TableAccess::none);
        application.begin(arguments_.firstMode);
        sim::ScriptPlayer player(env, desktop, std::cout, arguments_.screenshots);
        return playLines(lines, player);
    }

  private:
    sim::Desktop::Options desktopOptions() const {
        sim::Desktop::Options options;
        options.home = arguments_.home;
        options.processIdentifier = arguments_.processIdentifier;
        options.arguments = arguments_.applicationArguments;
        return options;
    }

    SessionReport playLines(InputLines& lines, sim::ScriptPlayer& player) {
        const bool interactive = !arguments_.script;
        LinePlayer linePlayer(arguments_, player);
        int firstFailure = arguments_.firstFailure;
        if (interactive) {
            player.printScreen();
        }
        while (const auto line = lines.next()) {
            std::optional<sim::ScriptAction> acted;
            const int status = linePlayer.play(*line, lines.number(), acted);
            if (status != exitStatus::success && !interactive) {
                return ended(status);
            }
            if (status != exitStatus::success) {
                firstFailure = firstFailure == exitStatus::success ? status : firstFailure;
            } else if (interactive && acted && acted->kind != sim::ScriptAction::Kind::print) {
                player.printScreen();
            }
        }
        return ended(firstFailure);
    }

    static SessionReport ended(int status) {
        SessionReport report;
        report.ending = SessionReport::Ending::scriptEnded;
        report.status = status;
        return report;
    }

    const SessionArguments& arguments_;
};

SessionReport failedStart(const std::string& message, int status) {
    std::cerr << "quorvane: " << message << "\n";
    SessionReport report;
    report.status = status;
    return report;
}

SessionReport playSession(const SessionArguments& arguments) {
    std::optional<InputLines> lines;
    if (arguments.script) {
        std::error_code error;
        const auto contents = readFileContents(*arguments.script, error);
        if (!contents) {
            return failedStart(
                arguments.script->string() + ": cannot be read (" + error.message() + ")",
                exitStatus::unreadable);
        }
        lines = InputLines::ofScript(*contents, arguments.firstLine);
    } else {
        lines = InputLines::ofDescriptor(STDIN_FILENO, arguments.firstLine);
    }
    sim::Scenario scenario;
    try {
        scenario = sim::Scenario::load(arguments.scenario);
    } catch (const sim::ScenarioError& error) {
        return failedStart(error.what(), exitStatus::ofScenario(error));
    }
    try {
        return SessionRun(arguments).play(std::move(*lines), scenario);
    } catch (const sim::ScenarioError& error) {
        return failedStart(arguments.scenario.string() + ": " + error.what(), exitStatus::badInput);
    } catch (const std::exception& error) {
        return failedStart(std::string("cannot build the desktop: ") + error.what(),
                           exitStatus::internal);
    }
}

}  // namespace

int ApplicationSession::run(std::span<const std::string_view> arguments) {
    SessionArguments given;
    try {
        given = SessionArguments::parse(arguments);
    } catch (const std::invalid_argument& error) {
        std::cerr << "quorvane: " << SessionArguments::flag << ": " << error.what() << "\n";
        return exitStatus::usage;
    }
    // Nothing the application starts may hold the driver's end open.
    fcntl(given.reportDescriptor, F_SETFD, FD_CLOEXEC);
    const SessionReport report = playSession(given);
    sim::Canvas::releaseFontCaches();
    std::cout << std::flush;
    if (!report.send(given.reportDescriptor)) {
        return exitStatus::internal;
    }
    return report.status;
}

}  // namespace quorvane::cli
