#pragma once

// Event monitors: handlers the platform calls with input events of the kinds of their mask.
// A local monitor sees the events sent to this application before they are handled, and may
// pass them on (possibly changed) or swallow them. A global monitor sees the events sent to
// other applications and cannot change them. A monitor stays until it is removed.
//
// Main thread only; handlers run on the main thread.

#include <cstdint>
#include <functional>
#include <optional>

#include "base/Geometry.h"
#include "platform/ApplicationEvent.h"

namespace quorvane::platform {

struct EventMonitorToken {
    std::uint64_t id = 0;
    friend bool operator==(const EventMonitorToken&, const EventMonitorToken&) = default;
};

class EventMonitors {
  public:
    // Answers the event to handle, or none to swallow it.
    using LocalHandler = std::function<std::optional<ApplicationEvent>(const ApplicationEvent&)>;
    using GlobalHandler = std::function<void(const ApplicationEvent&)>;

    virtual ~EventMonitors() = default;

    virtual EventMonitorToken addLocalMonitor(std::uint64_t mask, LocalHandler handler) = 0;
    virtual EventMonitorToken addGlobalMonitor(std::uint64_t mask, GlobalHandler handler) = 0;
    // Removing a monitor twice, or one that never was, does nothing.
    virtual void removeMonitor(EventMonitorToken token) = 0;

    // The pointer now, in screen coordinates (bottom-left origin).
    virtual Point mouseLocation() = 0;
    // The modifier keys held now.
    virtual EventFlags modifierFlags() = 0;
};

}  // namespace quorvane::platform
