/*
 * Carries out script actions one at a time: perform() sends what the user does to DesktopUser,
 * update prompts to the updater, and output to the private methods below. Whatever reports on the
 * desktop first runs the environment until idle, so that text and pictures show the settled state
 * and not one halfway through pending work. Output goes to one stream that is flushed after each
 * report. The screenshot number is the only state the player itself changes while it plays.
 */
#include "sim/script/ScriptPlayer.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "sim/windows/SimWindow.h"

namespace quorvane::sim {

using Kind = ScriptAction::Kind;

// The switch has no default, so a kind without a case here would be passed over without an error.
// Each action uses only the fields its kind needs; the others keep their defaults.
void ScriptPlayer::perform(const ScriptAction& action) {
    DesktopUser& user = desktop_.user();
    switch (action.kind) {
        case Kind::click:
            user.click(action.target);
            break;
        case Kind::rightClick:
            user.click(action.target, DesktopUser::Click::right);
            break;
        case Kind::commandClick:
            user.click(action.target, DesktopUser::Click::command);
            break;
        case Kind::press:
            user.press(action.target);
            break;
        case Kind::move:
            user.move(action.target, {action.steps, action.travelTime});
            break;
        case Kind::release:
            user.release();
            break;
        case Kind::drag:
        case Kind::commandDrag:
            user.drag(action.target, action.to, {action.steps, action.travelTime},
                      action.kind == Kind::commandDrag ? platform::eventFlags::command : 0);
            break;
        case Kind::scroll:
            user.scroll(action.target, action.distance);
            break;
        case Kind::key:
            user.typeKey(action.key);
            break;
        case Kind::choose:
            user.chooseMenuItem(action.titles);
            break;
        case Kind::answer:
            // front() needs at least one title. ScriptReader stores exactly one for `answer`; an
            // action built elsewhere has to do the same.
            user.answerAlert(action.titles.front());
            break;
        case Kind::wait:
            env_.fastForwardBy(action.duration);
            break;
        case Kind::print:
            printScreen();
            break;
        case Kind::screenshot:
            takeScreenshot();
            break;
        case Kind::windowScreenshot:
            takeWindowScreenshot();
            break;
        case Kind::chooseFile:
            user.chooseFile(action.name);
            break;
        case Kind::cancelPanel:
            user.cancelOpenPanel();
            break;
        case Kind::reopen:
            user.reopen();
            break;
        case Kind::activate:
            user.activate(action.name);
            break;
        case Kind::grant:
            user.grant(action.service);
            break;
        case Kind::approveLogin:
            user.approveLogin();
            break;
        case Kind::quit:
            user.quit();
            break;
        case Kind::checkUpdates:
            checkUpdates();
            break;
        case Kind::installUpdate:
            desktop_.updater().installUpdate();
            env_.runUntilIdle();
            break;
        case Kind::dismissUpdate:
            desktop_.updater().dismissPrompt();
            env_.runUntilIdle();
            break;
        case Kind::crash:
            crash();
            break;
        case Kind::positions:
            printPositions();
            break;
    }
}

// Two waits are needed: the first lasts until the updater is no longer checking, the second runs
// the work that this answer has set off.
void ScriptPlayer::checkUpdates() {
    SimUpdater& updater = desktop_.updater();
    updater.checkNow();
    // The line is done once the feed has answered and what it found is shown.
    env_.runUntil([&updater] { return !updater.isChecking(); });
    env_.runUntilIdle();
}

void ScriptPlayer::crash() {
    if (!hooks_.crash) {
        throw UserActionError(
            "crash cannot be done here: nothing runs this script in a process "
            "of its own");
    }
    env_.runUntilIdle();
    // The hook ends the process abruptly, so text still buffered in the stream would be lost
    // without this flush.
    out_ << std::flush;
    hooks_.crash();
}

void ScriptPlayer::printPositions() {
    if (!hooks_.positions) {
        throw UserActionError(
            "positions cannot be done here: nothing reads the position table "
            "for this script");
    }
    env_.runUntilIdle();
    hooks_.positions(out_);
    out_ << std::flush;
}

void ScriptPlayer::printScreen() {
    env_.runUntilIdle();
    out_ << desktop_.screen().transcript() << desktop_.updater().transcript() << std::flush;
}

void ScriptPlayer::makeFolder() {
    std::error_code error;
    std::filesystem::create_directories(screenshots_, error);
    // A folder that already exists is no error for create_directories, which then just returns
    // false. That is why the error code is tested and not the result.
    if (error) {
        throw std::runtime_error("cannot make the folder " + screenshots_.string() + ": " +
                                 error.message());
    }
}

void ScriptPlayer::write(const std::string& name, const std::string& png) {
    const std::filesystem::path path = screenshots_ / name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(png.data(), static_cast<std::streamsize>(png.size()));
    file.close();
    // One test after close() covers the whole way: a failed open, a short write and a failed flush
    // at closing all leave the stream in a failed state. The line that names the picture is
    // therefore printed only for a file that was written.
    if (!file) {
        throw std::runtime_error("cannot write " + path.string());
    }
    out_ << "screenshot " << path.string() << "\n" << std::flush;
}

void ScriptPlayer::takeScreenshot() {
    env_.runUntilIdle();
    makeFolder();
    // Counted once per action, so all displays share a number: the second screenshot of two
    // displays gives 002-display-1.png and 002-display-2.png. It comes after makeFolder(), so a
    // folder that cannot be made uses up no number.
    ++screenshotCount_;
    DesktopScreen& screen = desktop_.screen();
    for (std::size_t display = 0; display < screen.displayCount(); ++display) {
        char name[64];
        std::snprintf(name, sizeof name, "%03d-display-%zu.png", screenshotCount_, display + 1);
        write(name, screen.png(display));
    }
}

void ScriptPlayer::takeWindowScreenshot() {
    env_.runUntilIdle();
    // Looked up after the pending work has run, since that work may change which window is key.
    // Without a key window the action throws before it makes a folder or takes a number.
    const SimWindow* key = desktop_.windowSystem().server().focus().keyWindow();
    if (!key) {
        throw UserActionError("no window is key to take a screenshot of");
    }
    const std::string png = desktop_.screen().windowPicture(key->number()).encodePng();
    makeFolder();
    ++screenshotCount_;
    char name[64];
    std::snprintf(name, sizeof name, "%03d-window.png", screenshotCount_);
    write(name, png);
}

}  // namespace quorvane::sim
