/*
 * Keeps two tables of event handlers and runs them over events. Local handlers form a chain: each
 * gets the event as the one before returned it and may stop it there, while global handlers only
 * observe. Both tables draw ids from one counter, so a token names at most one monitor and map
 * order is the order of addition.
 */
#include "sim/windows/SimEventMonitors.h"

#include <vector>

#include "sim/windows/WindowServerHost.h"

namespace quorvane::sim {
namespace {

// The null type is ruled out first, so such an event reaches no monitor, whatever its mask.
bool matches(std::uint64_t mask, const platform::ApplicationEvent& event) {
    return event.type != platform::EventType::null && (mask & platform::eventMaskBit(event.type));
}

}  // namespace

platform::EventMonitorToken SimEventMonitors::addLocalMonitor(std::uint64_t mask,
                                                              LocalHandler handler) {
    const std::uint64_t id = nextId_++;
    local_[id] = {mask, std::make_shared<LocalHandler>(std::move(handler))};
    return {id};
}

platform::EventMonitorToken SimEventMonitors::addGlobalMonitor(std::uint64_t mask,
                                                               GlobalHandler handler) {
    const std::uint64_t id = nextId_++;
    global_[id] = {mask, std::make_shared<GlobalHandler>(std::move(handler))};
    return {id};
}

void SimEventMonitors::removeMonitor(platform::EventMonitorToken token) {
    local_.erase(token.id);
    global_.erase(token.id);
}

Point SimEventMonitors::mouseLocation() {
    return host_.mouseLocation();
}

platform::EventFlags SimEventMonitors::modifierFlags() {
    return host_.modifierFlags();
}

std::optional<platform::ApplicationEvent> SimEventMonitors::runLocalMonitors(
    platform::ApplicationEvent event) {
    // The ids are copied because a handler may add or remove monitors, and erasing the current
    // entry would invalidate a map iterator. Monitors added during the run wait for the next
    // event.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, monitor] : local_) {
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        auto found = local_.find(id);
        if (found == local_.end() || !matches(found->second.mask, event)) {
            continue;
        }
        // The shared copy keeps the handler alive while it runs, even if it removes its own
        // monitor.
        const auto handler = found->second.handler;
        auto passed = (*handler)(event);
        if (!passed) {
            return std::nullopt;
        }
        event = std::move(*passed);
    }
    return event;
}

void SimEventMonitors::runGlobalMonitors(const platform::ApplicationEvent& event) {
    std::vector<std::uint64_t> ids;
    for (const auto& [id, monitor] : global_) {
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        auto found = global_.find(id);
        if (found != global_.end() && matches(found->second.mask, event)) {
            const auto handler = found->second.handler;
            (*handler)(event);
        }
    }
}

}  // namespace quorvane::sim
