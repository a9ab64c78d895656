#pragma once

// The application's own alerts, all built the same way: a message and an informative text, the
// application activated even while the user works in another one, then the alert run modally.
// A notice is a task of its own until the user answers it; the tasks end with this object. A
// question with buttons is awaited by its asker, whose task it then is.
//
// Main thread only.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "base/ThreadChecker.h"
#include "platform/Alert.h"
#include "platform/Platform.h"

namespace quorvane {

class ApplicationAlerts {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
    };

    explicit ApplicationAlerts(Services services);
    ApplicationAlerts(const ApplicationAlerts&) = delete;
    ApplicationAlerts& operator=(const ApplicationAlerts&) = delete;

    // Texts as the string table gives them.
    void show(std::string messageText, std::string informativeText);
    // The same with these buttons, in order; answers the one the user chose.
    Task<platform::AlertResponse> ask(std::string messageText, std::string informativeText,
                                      std::vector<std::string> buttons);

    // Alerts shown and not yet answered, questions included.
    std::size_t openCount() const;

  private:
    std::shared_ptr<platform::Alert> makeAlert(std::string messageText,
                                               std::string informativeText);
    static Task<void> run(std::shared_ptr<platform::Alert> alert);

    Services services_;
    ThreadChecker mainThread_;
    std::vector<TaskHandle> alerts_;
    std::size_t questions_ = 0;
};

}  // namespace quorvane
