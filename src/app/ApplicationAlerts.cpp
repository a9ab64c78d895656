#include "app/ApplicationAlerts.h"

#include <algorithm>

namespace quorvane {

ApplicationAlerts::ApplicationAlerts(Services services) : services_(services) {}

void ApplicationAlerts::show(std::string messageText, std::string informativeText) {
    mainThread_.check("ApplicationAlerts::show");
    std::erase_if(alerts_, [](const TaskHandle& alert) { return alert.isFinished(); });
    auto alert = services_.platform.userInterface.makeAlert();
    alert->setMessageText(std::move(messageText));
    alert->setInformativeText(std::move(informativeText));
    services_.platform.application.activateIgnoringOtherApps(true);
    alerts_.push_back(startTask(services_.loop, run(std::move(alert))));
}

std::size_t ApplicationAlerts::openCount() const {
    return static_cast<std::size_t>(
        std::count_if(alerts_.begin(), alerts_.end(),
                      [](const TaskHandle& alert) { return !alert.isFinished(); }));
}

Task<void> ApplicationAlerts::run(std::shared_ptr<platform::Alert> alert) {
    // Only the acknowledgement matters: every alert here has the one button.
    co_await alert->runModal();
}

}  // namespace quorvane
