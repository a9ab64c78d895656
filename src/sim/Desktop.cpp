/*
 * Builds the desktop in member order: the options become a world, the world feeds the services,
 * and those feed the window system, the updater, the user and the screen. Links that run from an
 * earlier member to a later one cannot be made in the initialiser list, so the constructor's body
 * makes them. The destructor cuts the world's link to the port and the open panel's link to its
 * sheet before any member is destroyed.
 */
#include "sim/Desktop.h"

#include <system_error>

#include "sim/apps/ProcessIdentifiers.h"
#include "sim/menubar/MenuBarRenderer.h"

namespace quorvane::sim {
namespace {

std::string ownExecutable() {
    // With an error code the call does not throw, so a link that cannot be read gives an empty
    // path instead of stopping the desktop from being built.
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::unique_ptr<World> makeWorld(RunLoop& loop, const Scenario& scenario,
                                 const Desktop::Options& options,
                                 const std::filesystem::path& home) {
    World::Options worldOptions;
    worldOptions.home = home;
    worldOptions.processIdentifier =
        options.processIdentifier.value_or(processIdentifiers::thisApplication);
    worldOptions.executablePath = options.executablePath.value_or(ownExecutable());
    worldOptions.arguments = options.arguments;
    worldOptions.processProgram = options.processProgram;
    // Assigned only when given, so that the default in `World::Options` stays in force otherwise.
    if (options.applicationRecords) {
        worldOptions.applicationRecords = *options.applicationRecords;
    }
    return std::make_unique<World>(loop, scenario, std::move(worldOptions));
}

}  // namespace

// The order of the members matters here: `home_` must exist before `makeWorld` takes its path, and
// `makeWorld` must read `options` before `instanceLauncher` is moved out of it.
Desktop::Desktop(RunLoop& loop, const Scenario& scenario, Options options)
    : home_(options.home ? HomeFolder::given(*options.home) : HomeFolder::temporary()),
      world_(makeWorld(loop, scenario, options, home_.path())),
      accessibility_(*world_),
      inputEvents_(*world_),
      workspace_(*world_),
      screens_(*world_),
      statusBar_(*world_),
      systemInfo_(*world_),
      files_(home_.path(), faults_),
      preferences_(files_),
      userDefaults_(home_.path(),
                    systemInfo_.mainBundleIdentifier().value_or("com.quorvane.Quorvane"), faults_),
      bookmarks_(files_),
      openPanel_(files_),
      bundles_(*world_),
      launcher_(*world_, systemInfo_, std::move(options.instanceLauncher)),
      loginItems_(*world_),
      windowHost_(*world_, screens_, userDefaults_),
      windowSystem_(loop, windowHost_, world_->windowList()),
      openPanelSheet_(windowSystem_.server()),
      port_(*world_, windowSystem_),
      updater_(
          {loop, userDefaults_, systemInfo_, launcher_, windowSystem_.application(), home_.path()},
          scenario.updates),
      user_(*world_, windowSystem_, openPanel_),
      screen_(*world_, windowSystem_.server()) {
    // The window system takes the host in its constructor, so the host can be given the
    // application object only now.
    windowHost_.attach(windowSystem_.application());
    // Its bundle declares it an agent: an accessory, without a Dock icon.
    windowSystem_.application().setActivationPolicy(platform::ActivationPolicy::accessory);
    world_->attachApplication(&port_);
    openPanel_.setPresenter(&openPanelSheet_);
}

Desktop::~Desktop() {
    // The sheet and the port are declared after the objects that point to them and are therefore
    // destroyed first; without this, those pointers would dangle while the rest is torn down.
    openPanel_.setPresenter(nullptr);
    world_->attachApplication(nullptr);
}

std::optional<PropertyList::Data> Desktop::scopedBookmark(const std::filesystem::path& file) {
    files_.grantScope(file);
    // Access is held just around the making of the bookmark; the matching stop keeps this helper
    // from leaving the file open to the application.
    files_.startAccessing(file);
    auto bookmark = bookmarks_.bookmarkData(file, platform::BookmarkCreation::securityScope);
    files_.stopAccessing(file);
    return bookmark;
}

platform::Platform Desktop::platform() {
    // The values are matched by position, so a new service has to be inserted at the place
    // `platform::Platform` expects it.
    return platform::Platform{accessibility_,
                              inputEvents_,
                              workspace_,
                              screens_,
                              statusBar_,
                              systemInfo_,
                              graphics_,
                              preferences_,
                              userDefaults_,
                              bookmarks_,
                              files_,
                              openPanel_,
                              windowSystem_.application(),
                              windowSystem_.userInterface(),
                              windowSystem_.eventMonitors(),
                              processes_,
                              bundles_,
                              launcher_,
                              loginItems_, updater_};
}

std::string Desktop::renderMenuBars() {
    world_->layoutIfNeeded();
    return MenuBarRenderer::render(world_->menuBars());
}

}  // namespace quorvane::sim
