#pragma once

// The desktop's workspace, answering as it does except where a test makes it say what the
// simulation cannot show: an application frontmost, active while hidden, shown without a
// notification, running another executable, or gone while the desktop still runs it; and
// notifications that arrive only once they are asked for, as the system's may come late.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Subscription.h"
#include "platform/Workspace.h"

namespace quorvane::test {

class ForwardingWorkspace : public platform::Workspace {
  public:
    explicit ForwardingWorkspace(platform::Workspace& inner) : inner_(inner) {}

    std::optional<std::int32_t> frontmost;
    std::function<void(platform::RunningApplication&)> adjust;
    std::map<std::int32_t, std::string> processPaths;
    // Reported as no longer running.
    std::set<std::int32_t> gone;
    // Runs whenever the frontmost application is asked for, before the answer.
    std::function<void()> onFrontmostAsked;
    // Notifications wait for deliverPendingNotifications().
    bool holdsNotifications = false;

    std::vector<platform::RunningApplication> runningApplications() override {
        auto all = inner_.runningApplications();
        std::erase_if(all, [this](const auto& application) {
            return gone.contains(application.processIdentifier);
        });
        return all;
    }
    std::optional<platform::RunningApplication> runningApplication(std::int32_t pid) override {
        if (gone.contains(pid)) {
            return std::nullopt;
        }
        auto application = inner_.runningApplication(pid);
        if (application && adjust) {
            adjust(*application);
        }
        return application;
    }
    std::optional<platform::RunningApplication> frontmostApplication() override {
        if (onFrontmostAsked) {
            onFrontmostAsked();
        }
        return frontmost ? inner_.runningApplication(*frontmost) : inner_.frontmostApplication();
    }
    bool activate(std::int32_t pid) override { return inner_.activate(pid); }
    bool hide(std::int32_t pid) override { return inner_.hide(pid); }
    bool unhide(std::int32_t pid) override { return inner_.unhide(pid); }
    bool terminate(std::int32_t pid) override { return inner_.terminate(pid); }
    bool forceTerminate(std::int32_t pid) override { return inner_.forceTerminate(pid); }
    Subscription observe(platform::WorkspaceNotification notification, Observer observer) override {
        auto observing = std::make_shared<bool>(true);
        auto inner = std::make_shared<Subscription>(inner_.observe(
            notification,
            [this, observer, observing](const platform::RunningApplication& application) {
                if (holdsNotifications) {
                    held_.push_back({observing, observer, application});
                } else {
                    observer(application);
                }
            }));
        return Subscription([inner, observing] {
            *observing = false;
            inner->reset();
        });
    }
    void deliverPendingNotifications() override {
        inner_.deliverPendingNotifications();
        for (auto& held : std::exchange(held_, {})) {
            if (*held.observing) {
                held.observer(held.application);
            }
        }
    }
    std::optional<std::string> processPath(std::int32_t pid) override {
        if (const auto found = processPaths.find(pid); found != processPaths.end()) {
            return found->second;
        }
        return inner_.processPath(pid);
    }
    std::optional<std::vector<platform::WindowInfo>> windowList(std::uint32_t options) override {
        return inner_.windowList(options);
    }
    bool openURL(std::string_view url) override { return inner_.openURL(url); }
    std::optional<std::string> urlForApplication(std::string_view identifier) override {
        return inner_.urlForApplication(identifier);
    }
    platform::Image iconForFile(std::string_view path) override { return inner_.iconForFile(path); }

  private:
    struct Held {
        std::shared_ptr<bool> observing;
        Observer observer;
        platform::RunningApplication application;
    };

    platform::Workspace& inner_;
    std::vector<Held> held_;
};

}  // namespace quorvane::test
