#include "sim/script/ScriptPlayer.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace quorvane::sim {

using Kind = ScriptAction::Kind;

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
        case Kind::drag:
        case Kind::commandDrag:
            user.drag(action.target, action.to, {action.steps, std::nullopt},
                      action.kind == Kind::commandDrag ? platform::eventFlags::command : 0);
            break;
        case Kind::key:
            user.typeKey(action.key);
            break;
        case Kind::choose:
            user.chooseMenuItem(action.titles);
            break;
        case Kind::answer:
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
    }
}

void ScriptPlayer::printScreen() {
    env_.runUntilIdle();
    out_ << desktop_.screen().transcript() << std::flush;
}

void ScriptPlayer::takeScreenshot() {
    env_.runUntilIdle();
    std::error_code error;
    std::filesystem::create_directories(screenshots_, error);
    if (error) {
        throw std::runtime_error("cannot make the folder " + screenshots_.string() + ": " +
                                 error.message());
    }
    ++screenshotCount_;
    DesktopScreen& screen = desktop_.screen();
    for (std::size_t display = 0; display < screen.displayCount(); ++display) {
        char name[64];
        std::snprintf(name, sizeof name, "%03d-display-%zu.png", screenshotCount_, display + 1);
        const std::filesystem::path path = screenshots_ / name;
        const std::string png = screen.png(display);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(png.data(), static_cast<std::streamsize>(png.size()));
        file.close();
        if (!file) {
            throw std::runtime_error("cannot write " + path.string());
        }
        out_ << "screenshot " << path.string() << "\n" << std::flush;
    }
}

}  // namespace quorvane::sim
