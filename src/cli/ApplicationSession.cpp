#include "cli/ApplicationSession.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ApplicationMain.h"
#include "base/FileContents.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "cli/ExitStatus.h"
#include "cli/InputLines.h"
#include "cli/PositionsCommand.h"
#include "cli/SessionArguments.h"
#include "cli/SessionReport.h"
#include "layout/MenuBarPositionTable.h"
#include "live/LiveSession.h"
#include "live/LiveWindows.h"
#include "sim/Desktop.h"
#include "sim/DesktopUser.h"
#include "sim/apps/ProcessIdentifiers.h"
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
    explicit SessionRun(const SessionArguments& arguments)
        : arguments_(arguments), firstFailure_(arguments.firstFailure) {}

    SessionReport play(InputLines lines, const sim::Scenario& scenario) {
        TaskEnvironment env;
        sim::Desktop desktop(env.loop(), scenario, desktopOptions());
        env.runUntilIdle();
        sim::ScriptPlayer player(env, desktop, std::cout, arguments_.screenshots);
        player.continueNumberingAfter(arguments_.screenshotsTaken);
        player.setHooks({[&] { crash(lines, player); },
                         [&desktop](std::ostream& out) {
                             printPositionTable(desktop.home(),
                                                MenuBarPositionTable::systemFile(desktop.home()),
                                                out, std::cerr);
                         }});
        SessionReport report;
        launch(env, desktop, [&] {
            report = playLines(lines, player, env, desktop);
            if (report.ending == SessionReport::Ending::scriptEnded) {
                quit(env, desktop);
            }
        });
        return report;
    }

    // The person at the desk uses live windows, one per display, until the application is gone.
    SessionReport playLive(const sim::Scenario& scenario) {
        TaskEnvironment env;
        sim::Desktop desktop(env.loop(), scenario, desktopOptions());
        env.runUntilIdle();
        std::vector<live::LiveDisplay> displays;
        for (const sim::ScenarioScreen& screen : scenario.screens) {
            displays.push_back({screen.frame, scenario.applicationName + " - " + screen.name});
        }
        live::LiveWindows windows(displays);
        launch(env, desktop,
               [&] { live::LiveSession(env, desktop, windows, std::cout, std::cerr).run(); });
        return gone(newInstance_ ? SessionReport::Ending::relaunched : SessionReport::Ending::quit,
                    arguments_.firstLine, arguments_.screenshotsTaken);
    }

  private:
    // The application launched on the desktop the way the program starts it; `session` is the
    // person at the desk, who acts once it has finished launching.
    static void launch(TaskEnvironment& env, sim::Desktop& desktop, std::function<void()> session) {
        const StringTable strings =
            StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings",
                              desktop.systemInfo().preferredLocalizations());
        desktop.windowSystem().application().setSession(std::move(session));
        platform::Platform platform = desktop.platform();
        runApplication({env.loop(), platform, strings});
    }

    std::int32_t processIdentifier() const {
        return arguments_.processIdentifier.value_or(sim::processIdentifiers::thisApplication);
    }

    sim::Desktop::Options desktopOptions() {
        sim::Desktop::Options options;
        options.home = arguments_.home;
        options.processIdentifier = processIdentifier();
        options.arguments = arguments_.applicationArguments;
        // The new instance is the driver's next process, once this one has ended.
        options.instanceLauncher = [this](const std::vector<std::string>& arguments) {
            newInstance_ = {processIdentifier() + 1, arguments};
            return std::optional(newInstance_->first);
        };
        return options;
    }

    // The script ran out with the application still running: it quits the normal way, so that
    // its status items leave the menu bar, also when it first finishes what it is doing.
    static void quit(TaskEnvironment& env, sim::Desktop& desktop) {
        sim::SimApplication& application = desktop.windowSystem().application();
        application.terminate();
        application.awaitTerminationReply(env);
    }

    SessionReport playLines(InputLines& lines, sim::ScriptPlayer& player, TaskEnvironment& env,
                            sim::Desktop& desktop) {
        const bool interactive = !arguments_.script;
        sim::SimApplication& application = desktop.windowSystem().application();
        LinePlayer linePlayer(arguments_, player);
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
                firstFailure_ = firstFailure_ == exitStatus::success ? status : firstFailure_;
            }
            // The line that asked for a termination the application put off is the one after
            // which the process ends.
            application.awaitTerminationReply(env);
            if (application.isTerminated()) {
                return gone(
                    newInstance_ ? SessionReport::Ending::relaunched : SessionReport::Ending::quit,
                    lines.number() + 1, player.screenshotCount());
            }
            if (status == exitStatus::success && interactive && acted &&
                acted->kind != sim::ScriptAction::Kind::print) {
                player.printScreen();
            }
        }
        return ended(firstFailure_);
    }

    static SessionReport ended(int status) {
        SessionReport report;
        report.ending = SessionReport::Ending::scriptEnded;
        report.status = status;
        return report;
    }

    SessionReport gone(SessionReport::Ending ending, int nextLine, int screenshotsTaken) const {
        SessionReport report;
        report.ending = ending;
        report.status = firstFailure_;
        report.nextLine = nextLine;
        report.screenshotsTaken = screenshotsTaken;
        if (ending == SessionReport::Ending::relaunched) {
            report.processIdentifier = newInstance_->first;
            report.arguments = newInstance_->second;
        }
        return report;
    }

    // The process dies on the spot, as in a real crash: no destructor runs and nothing is
    // written on the way out, so the home's files stay as the crash found them. Only what was
    // printed so far and the report go out first.
    [[noreturn]] void crash(const InputLines& lines, const sim::ScriptPlayer& player) const {
        const SessionReport report =
            gone(SessionReport::Ending::crashed, lines.number() + 1, player.screenshotCount());
        std::cout << std::flush;
        std::cerr << std::flush;
        report.send(arguments_.reportDescriptor);
        kill(getpid(), SIGKILL);
        _exit(exitStatus::internal);  // never reached: SIGKILL cannot be caught
    }

    const SessionArguments& arguments_;
    // The identifier and arguments of the instance the application asked the system for.
    std::optional<std::pair<std::int32_t, std::vector<std::string>>> newInstance_;
    // Interactively: the status of the first line that failed in this run.
    int firstFailure_;
};

SessionReport failedStart(const std::string& message, int status) {
    std::cerr << "quorvane: " << message << "\n";
    SessionReport report;
    report.status = status;
    return report;
}

// Plays the process's session on the scenario; a scenario that cannot be read, or a desktop
// that cannot be built from it, ends the process with a report instead.
template <typename Play>
SessionReport playOnScenario(const SessionArguments& arguments, Play play) {
    sim::Scenario scenario;
    try {
        scenario = sim::Scenario::load(arguments.scenario);
    } catch (const sim::ScenarioError& error) {
        return failedStart(error.what(), exitStatus::ofScenario(error));
    }
    try {
        return play(scenario);
    } catch (const sim::ScenarioError& error) {
        return failedStart(arguments.scenario.string() + ": " + error.what(), exitStatus::badInput);
    } catch (const live::NoDisplayError& error) {
        return failedStart(error.what(), exitStatus::unavailable);
    } catch (const std::exception& error) {
        return failedStart(std::string("cannot build the desktop: ") + error.what(),
                           exitStatus::internal);
    }
}

SessionReport playSession(const SessionArguments& arguments) {
    if (arguments.input == SessionArguments::Input::liveWindows) {
        return playOnScenario(arguments, [&](const sim::Scenario& scenario) {
            return SessionRun(arguments).playLive(scenario);
        });
    }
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
    return playOnScenario(arguments, [&](const sim::Scenario& scenario) {
        return SessionRun(arguments).play(std::move(*lines), scenario);
    });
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
