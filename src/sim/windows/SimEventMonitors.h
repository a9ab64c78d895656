#pragma once

// The event monitors of the simulated platform. The desktop runs the local monitors over every
// event it hands this application and the global ones over every event it hands another one.
// Monitors run in the order they were added; one removed while others run is not called.
//
// Main thread only.

#include <map>
#include <memory>
#include <optional>

#include "platform/EventMonitors.h"

namespace quorvane::sim {

class WindowServerHost;

class SimEventMonitors final : public platform::EventMonitors {
  public:
    explicit SimEventMonitors(WindowServerHost& host) : host_(host) {}

    platform::EventMonitorToken addLocalMonitor(std::uint64_t mask, LocalHandler handler) override;
    platform::EventMonitorToken addGlobalMonitor(std::uint64_t mask,
                                                 GlobalHandler handler) override;
    void removeMonitor(platform::EventMonitorToken token) override;
    Point mouseLocation() override;
    platform::EventFlags modifierFlags() override;

    // The event as the local monitors leave it; none when one swallowed it.
    std::optional<platform::ApplicationEvent> runLocalMonitors(platform::ApplicationEvent event);
    void runGlobalMonitors(const platform::ApplicationEvent& event);
    std::size_t localMonitorCount() const { return local_.size(); }
    std::size_t globalMonitorCount() const { return global_.size(); }

  private:
    template <class Handler>
    struct Monitor {
        std::uint64_t mask = 0;
        std::shared_ptr<Handler> handler;
    };

    WindowServerHost& host_;
    std::map<std::uint64_t, Monitor<LocalHandler>> local_;
    std::map<std::uint64_t, Monitor<GlobalHandler>> global_;
    std::uint64_t nextId_ = 1;
};

}  // namespace quorvane::sim
