#include "sim/Desktop.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "sim/MenuBarRenderer.h"

namespace quorvane::sim {
namespace {

std::filesystem::path temporaryHome() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / "quorvane-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "cannot make a home folder");
    }
    return pattern;
}

std::string ownExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::unique_ptr<World> makeWorld(RunLoop& loop, const Scenario& scenario,
                                 const Desktop::Options& options,
                                 const std::filesystem::path& home) {
    World::Options worldOptions;
    worldOptions.home = home;
    worldOptions.processIdentifier = options.processIdentifier.value_or(getpid());
    worldOptions.executablePath = options.executablePath.value_or(ownExecutable());
    worldOptions.arguments = options.arguments;
    return std::make_unique<World>(loop, scenario, std::move(worldOptions));
}

}  // namespace

Desktop::Desktop(RunLoop& loop, const Scenario& scenario, Options options)
    : ownsHome_(!options.home),
      home_(options.home ? *options.home : temporaryHome()),
      world_(makeWorld(loop, scenario, options, home_)),
      accessibility_(*world_),
      inputEvents_(*world_),
      workspace_(*world_),
      screens_(*world_),
      statusBar_(*world_),
      systemInfo_(*world_),
      files_(home_, faults_),
      preferences_(files_),
      userDefaults_(home_, systemInfo_.mainBundleIdentifier().value_or("com.quorvane.Quorvane"),
                    faults_),
      bookmarks_(files_),
      openPanel_(files_) {}

Desktop::~Desktop() {
    if (ownsHome_) {
        std::error_code error;
        std::filesystem::remove_all(home_, error);
    }
}

platform::Platform Desktop::platform() {
    return platform::Platform{accessibility_, inputEvents_, workspace_, screens_,
                              statusBar_,     systemInfo_,  graphics_,  preferences_,
                              userDefaults_,  bookmarks_,   files_,     openPanel_};
}

std::string Desktop::renderMenuBars() {
    world_->layoutIfNeeded();
    return MenuBarRenderer::render(world_->menuBars());
}

}  // namespace quorvane::sim
