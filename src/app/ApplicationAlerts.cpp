/*
 * Runs modal alerts along two paths that share makeAlert() and the activation. show() starts a
 * task of its own and keeps the handle, while ask() runs inside its caller's task and is tracked
 * only by a counter. openCount() adds the two together.
 */
#include "app/ApplicationAlerts.h"

#include <algorithm>

namespace quorvane {

ApplicationAlerts::ApplicationAlerts(Services services) : services_(services) {}

std::shared_ptr<platform::Alert> ApplicationAlerts::makeAlert(std::string messageText,
                                                              std::string informativeText) {
    auto alert = services_.platform.userInterface.makeAlert();
    alert->setMessageText(std::move(messageText));
    alert->setInformativeText(std::move(informativeText));
    return alert;
}

void ApplicationAlerts::show(std::string messageText, std::string informativeText) {
    mainThread_.check("ApplicationAlerts::show");
    // Finished handles are dropped here, at the next notice, not when the user answers; that is
    // why openCount() has to filter them.
    std::erase_if(alerts_, [](const TaskHandle& alert) { return alert.isFinished(); });
    auto alert = makeAlert(std::move(messageText), std::move(informativeText));
    services_.platform.application.activateIgnoringOtherApps(true);
    alerts_.push_back(startTask(services_.loop, run(std::move(alert))));
}

Task<platform::AlertResponse> ApplicationAlerts::ask(std::string messageText,
                                                     std::string informativeText,
                                                     std::vector<std::string> buttons) {
    mainThread_.check("ApplicationAlerts::ask");
    auto alert = makeAlert(std::move(messageText), std::move(informativeText));
    for (auto& title : buttons) {
        alert->addButton(std::move(title));
    }
    services_.platform.application.activateIgnoringOtherApps(true);
    // Lowers the count on every way out: an answer, an exception or the coroutine being destroyed
    // while it waits. It refers to questions_, so this object must outlive the question.
    struct Open {
        std::size_t& count;
        explicit Open(std::size_t& c) : count(c) { ++count; }
        ~Open() { --count; }
    } open(questions_);
    co_return co_await alert->runModal();
}

// With one question open and three handles kept, one of them finished, the result is 1 + 2 = 3.
std::size_t ApplicationAlerts::openCount() const {
    return questions_ + static_cast<std::size_t>(std::count_if(
                            alerts_.begin(), alerts_.end(),
                            [](const TaskHandle& alert) { return !alert.isFinished(); }));
}

Task<void> ApplicationAlerts::run(std::shared_ptr<platform::Alert> alert) {
    // Only the acknowledgement matters: a notice has the one button.
    co_await alert->runModal();
}

}  // namespace quorvane
