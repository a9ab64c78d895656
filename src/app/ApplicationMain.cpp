#include "app/ApplicationMain.h"

namespace quorvane {

std::shared_ptr<AppDelegate> installApplication(ApplicationServices services) {
    auto delegate = AppDelegate::make({services.loop, services.platform, services.strings});
    auto& application = services.platform.application;
    application.setDelegate(delegate);
    // No Dock icon, and no menu bar of its own unless activated.
    application.setActivationPolicy(platform::ActivationPolicy::accessory);
    return delegate;
}

int runApplication(ApplicationServices services) {
    const auto delegate = installApplication(services);
    services.platform.application.run();
    return 0;
}

}  // namespace quorvane
