#include "cli/ScriptCommand.h"

#include <optional>
#include <sstream>
#include <string>

#include "base/FileContents.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "cli/ExitStatus.h"
#include "cli/ShelfApplication.h"
#include "sim/Desktop.h"
#include "sim/DesktopUser.h"
#include "sim/scenario/Scenario.h"
#include "sim/script/ScriptPlayer.h"
#include "sim/script/ScriptReader.h"

namespace quorvane::cli {
namespace {

// Plays lines one by one; answers the exit status of the first failure, or 0.
class Session {
  public:
    Session(const ScriptOptions& options, sim::Desktop& desktop, TaskEnvironment& env,
            std::ostream& out, std::ostream& errors)
        : where_(options.script ? options.script->string() + ":" : std::string("line ")),
          player_(env, desktop, out, options.screenshots),
          errors_(errors) {}

    sim::ScriptPlayer& player() { return player_; }

    // Answers the exit status; `acted` tells whether the line was an action that was done.
    int play(const std::string& line, int number,
             std::optional<sim::ScriptAction>* acted = nullptr) {
        try {
            const auto action = sim::ScriptReader::read(line);
            if (action) {
                player_.perform(*action);
            }
            if (acted) {
                *acted = action;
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
        errors_ << "quorvane: " << where_ << number << ": " << message << "\n";
        return status;
    }

    std::string where_;
    sim::ScriptPlayer player_;
    std::ostream& errors_;
};

int playFile(Session& session, std::istream& script) {
    std::string line;
    for (int number = 1; std::getline(script, line); ++number) {
        if (const int status = session.play(line, number)) {
            return status;
        }
    }
    return exitStatus::success;
}

// Goes on after a failed line, and ends with the status of the first one that failed.
int playInteractively(Session& session, std::istream& in) {
    session.player().printScreen();
    int firstFailure = exitStatus::success;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::optional<sim::ScriptAction> acted;
        const int status = session.play(line, number, &acted);
        if (status != exitStatus::success) {
            firstFailure = firstFailure == exitStatus::success ? status : firstFailure;
        } else if (acted && acted->kind != sim::ScriptAction::Kind::print) {
            session.player().printScreen();
        }
    }
    return firstFailure;
}

}  // namespace

int runScript(const ScriptOptions& options, std::istream& in, std::ostream& out,
              std::ostream& errors) {
    // The whole script is read first: a file that cannot be read runs nothing.
    std::istringstream file;
    if (options.script) {
        std::error_code error;
        const auto contents = readFileContents(*options.script, error);
        if (!contents) {
            errors << "quorvane: " << options.script->string() << ": cannot be read ("
                   << error.message() << ")\n";
            return exitStatus::unreadable;
        }
        file.str(*contents);
    }
    sim::Scenario scenario;
    try {
        scenario = sim::Scenario::load(options.scenario);
    } catch (const sim::ScenarioError& error) {
        errors << "quorvane: " << error.what() << "\n";
        return exitStatus::ofScenario(error);
    }
    int status = exitStatus::success;
    try {
        TaskEnvironment env;
        sim::Desktop::Options desktopOptions;
        // As this very program, which the watcher of a hidden Settings instance is a copy of.
        sim::Desktop desktop(env.loop(), scenario, desktopOptions);
        env.runUntilIdle();
        const StringTable strings =
            StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings",
                              desktop.systemInfo().preferredLocalizations());
        ShelfApplication application(env, desktop, strings, options.tableAccess);
        application.begin(options.firstMode);
        Session session(options, desktop, env, out, errors);
        status = options.script ? playFile(session, file) : playInteractively(session, in);
    } catch (const sim::ScenarioError& error) {
        errors << "quorvane: " << options.scenario.string() << ": " << error.what() << "\n";
        return exitStatus::badInput;
    } catch (const std::exception& error) {
        errors << "quorvane: cannot build the desktop: " << error.what() << "\n";
        return exitStatus::internal;
    }
    return status;
}

}  // namespace quorvane::cli
