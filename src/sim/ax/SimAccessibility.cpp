/*
 * Answers accessibility requests about the simulated world in three steps. prepare checks the
 * handle and the trust and notes what the wait will need, await spends the waiting time on the
 * clock without the lock, and then the method locks again and goes by the element's identifier
 * once more, since the world may have changed meanwhile. Hit tests and presses vary this: a hit
 * test takes its delay from the process that owns the point, and a press may still happen after
 * the caller was told cannotComplete.
 */
#include "sim/ax/SimAccessibility.h"

#include "sim/ax/SimElementReference.h"

namespace quorvane::sim {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;

}  // namespace

// What prepare learns under the lock, copied out so that await needs nothing from the world but
// its clock. It holds an identifier and no pointer, because the element may be removed during the
// wait.
struct SimAccessibility::Request {
    AXError error = AXError::success;
    std::uint64_t node = 0;
    bool systemWide = false;
    double timeout = defaultGlobalTimeout;
    double delay = 0;
    bool silent = false;
};

AXElement SimAccessibility::element(std::uint64_t identifier) {
    return SimElementReference::handle(identifier);
}

std::optional<std::uint64_t> SimAccessibility::identifier(const AXElement& element) {
    if (const auto* reference = SimElementReference::of(element)) {
        return reference->id();
    }
    return std::nullopt;
}

AttributeTable::Sources SimAccessibility::sources(World::Locked& world) {
    return {world.elements(), world.applications(), world.menuBar(),
            world.windowList(), world.displays(),     world.settings()};
}

bool SimAccessibility::isProcessTrusted() {
    return world_.lock().permissions().accessibilityTrusted;
}

bool SimAccessibility::isProcessTrustedWithOptions(bool prompt) {
    auto world = world_.lock();
    Permissions& permissions = world.permissions();
    // A process that is already trusted is not prompted, so the count stays as it is.
    if (prompt && !permissions.accessibilityTrusted) {
        ++permissions.accessibilityPrompts;
    }
    return permissions.accessibilityTrusted;
}

AXElement SimAccessibility::createApplication(std::int32_t processIdentifier) {
    auto world = world_.lock();
    if (const ApplicationState* application = world.applications().running(processIdentifier)) {
        return element(application->element);
    }
    // The cast to 32 bits keeps a negative process identifier from sign-extending into the upper
    // half: -1 fills only the low 32 bits, and bit 62 still marks the process as absent. The
    // handle itself is valid; it is prepare that later finds no element for it.
    return element(SimElementReference::absentProcessBase |
                   static_cast<std::uint32_t>(processIdentifier));
}

AXElement SimAccessibility::createSystemWide() {
    return element(SimElementReference::systemWide);
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, float seconds) {
    SimElementReference* reference = SimElementReference::of(element);
    // Written as a negation so that NaN is refused along with negative numbers.
    if (!reference || !(seconds >= 0)) {
        return AXError::illegalArgument;
    }
    reference->setTimeout(seconds);
    if (reference->id() == SimElementReference::systemWide) {
        // 0 on the system-wide element brings back the default of 6 seconds; on another handle it
        // makes prepare fall back to the global timeout.
        globalTimeout_.store(seconds > 0 ? seconds : defaultGlobalTimeout);
    }
    return AXError::success;
}

SimAccessibility::Request SimAccessibility::prepare(const AXElement& element) {
    Request request;
    const SimElementReference* reference = SimElementReference::of(element);
    if (!reference) {
        request.error = AXError::illegalArgument;
        return request;
    }
    auto world = world_.lock();
    if (!world.permissions().accessibilityTrusted) {
        request.error = AXError::apiDisabled;
        return request;
    }
    request.timeout = reference->timeout() > 0 ? reference->timeout() : globalTimeout_.load();
    request.node = reference->id();
    // The system-wide element belongs to no process, so its request keeps delay 0 and is not
    // silent.
    if (reference->id() == SimElementReference::systemWide) {
        request.systemWide = true;
        return request;
    }
    // An element whose process is not running counts as invalid even if it is still in the tree.
    const Element* node = world.elements().find(reference->id());
    const ApplicationState* application = node ? world.applications().running(node->pid) : nullptr;
    if (!application) {
        request.error = AXError::invalidUIElement;
        return request;
    }
    request.delay = application->responseDelay + node->responseDelay;
    request.silent = application->silent;
    return request;
}

// With a timeout of 6, a delay of 2 sleeps 2 and succeeds, while a delay of 8 sleeps 6 and answers
// cannotComplete; a delay equal to the timeout still succeeds. Callers must have released the
// world's lock, or nothing else could use the world during the sleep.
AXError SimAccessibility::await(const Request& request) {
    Clock& clock = world_.clock();
    if (request.silent) {
        clock.sleepFor(seconds(request.timeout));
        return AXError::cannotComplete;
    }
    if (request.delay > 0) {
        if (request.delay > request.timeout) {
            clock.sleepFor(seconds(request.timeout));
            return AXError::cannotComplete;
        }
        clock.sleepFor(seconds(request.delay));
    }
    return AXError::success;
}

AXResult SimAccessibility::copyAttributeValue(const AXElement& element,
                                              std::string_view attribute) {
    const Request request = prepare(element);
    if (request.error != AXError::success) {
        return std::unexpected(request.error);
    }
    if (const AXError error = await(request); error != AXError::success) {
        return std::unexpected(error);
    }
    auto world = world_.lock();
    return AttributeTable::read(sources(world), request.node, attribute);
}

std::expected<std::vector<AXResult>, AXError> SimAccessibility::copyMultipleAttributeValues(
    const AXElement& element, std::span<const std::string_view> attributes) {
    const Request request = prepare(element);
    if (request.error != AXError::success) {
        return std::unexpected(request.error);
    }
    if (const AXError error = await(request); error != AXError::success) {
        return std::unexpected(error);
    }
    auto world = world_.lock();
    if (!request.systemWide) {
        const Element* node = world.elements().find(request.node);
        if (!node) {
            return std::unexpected(AXError::invalidUIElement);
        }
        if (node->multipleFailure != AXError::success) {
            return std::unexpected(node->multipleFailure);
        }
    }
    std::vector<AXResult> values;
    for (std::string_view attribute : attributes) {
        // A failed attribute takes its own place in the answer, so the results line up with the
        // attributes one to one and one failure does not spoil the rest. The lock is held over the
        // whole loop, so the values belong to the same moment.
        values.push_back(AttributeTable::read(sources(world), request.node, attribute));
    }
    return values;
}

std::expected<AXElement, AXError> SimAccessibility::copyElementAtPosition(const AXElement& element,
                                                                          float x, float y) {
    Request request = prepare(element);
    if (request.error != AXError::success) {
        return std::unexpected(request.error);
    }
    HitTarget hit;
    {
        auto world = world_.lock();
        // Each forced failure is used up by one hit test, before the point is looked at.
        if (world.faults().failingHitTests > 0) {
            --world.faults().failingHitTests;
            return std::unexpected(AXError::failure);
        }
        hit = world.screenMap().hitTest({x, y});
        if (hit.kind == HitTarget::Kind::nothing) {
            return std::unexpected(AXError::noValue);
        }
        // An application's element answers only for points that belong to its own process, the
        // system-wide one for those of every process.
        if (!request.systemWide) {
            const Element* node = world.elements().find(request.node);
            if (!node || node->pid != hit.processIdentifier) {
                return std::unexpected(AXError::noValue);
            }
        }
        // The answer comes from the process that owns what lies there.
        const ApplicationState* owner = world.applications().running(hit.processIdentifier);
        // Replaces the delay and silence of the element that was asked; the timeout remains that
        // of the caller's handle.
        request.delay = owner ? owner->responseDelay : 0;
        request.silent = owner && owner->silent;
    }
    if (const AXError error = await(request); error != AXError::success) {
        return std::unexpected(error);
    }
    auto world = world_.lock();
    // What was hit before the wait may have gone during it.
    if (!world.elements().find(hit.element)) {
        return std::unexpected(AXError::noValue);
    }
    return this->element(hit.element);
}

std::expected<std::vector<std::string>, AXError> SimAccessibility::copyActionNames(
    const AXElement& element) {
    const Request request = prepare(element);
    if (request.error != AXError::success) {
        return std::unexpected(request.error);
    }
    if (const AXError error = await(request); error != AXError::success) {
        return std::unexpected(error);
    }
    auto world = world_.lock();
    const Element* node = world.elements().find(request.node);
    if (!node) {
        if (request.systemWide) {
            return std::vector<std::string>{};
        }
        return std::unexpected(AXError::invalidUIElement);
    }
    if (node->actionNamesFailure != AXError::success) {
        return std::unexpected(node->actionNamesFailure);
    }
    if (node->isPressable()) {
        return std::vector<std::string>{"AXPress"};
    }
    return std::vector<std::string>{};
}

AXError SimAccessibility::press(World::Locked& world, std::uint64_t id) {
    const Element* node = world.elements().find(id);
    if (!node) {
        return AXError::invalidUIElement;
    }
    if (node->kind == ElementKind::settingsSwitch) {
        return world.settings().press(node->control);
    }
    if (node->kind == ElementKind::menuItem) {
        // An AXEnabled value that is missing or not a bool counts as disabled.
        const auto found = node->values.find("AXEnabled");
        const auto* enabled =
            found == node->values.end() ? nullptr : platform::valueAs<bool>(found->second);
        if (!enabled || !*enabled) {
            return AXError::failure;
        }
        world.foreignWindows().chooseMenuItem(*node);
        return AXError::success;
    }
    StatusItemState* item = world.menuBar().item(node->statusItem);
    if (!item) {
        return AXError::invalidUIElement;
    }
    // This check and the next concern foreign items only: an own item is pressed whatever its
    // pressable and onScreen say.
    if (!item->own && !item->pressable) {
        return AXError::failure;
    }
    if (!item->own && !item->respondsOffScreen && !item->onScreen) {
        return AXError::success;  // taken, and ignored
    }
    world.foreignWindows().press(*item, ForeignWindows::PressedBy::accessibility);
    // The press has been passed on by now, so a foreign item can react to it and still answer with
    // an error from pressResult.
    return item->own ? AXError::success : item->pressResult;
}

AXError SimAccessibility::performAction(const AXElement& element, std::string_view action) {
    const Request request = prepare(element);
    if (request.error != AXError::success) {
        return request.error;
    }
    {
        auto world = world_.lock();
        const Element* node = world.elements().find(request.node);
        // Checked before any waiting, so an unsupported action is refused at once, even for a
        // silent process. An element that has gone gets the same answer here.
        if (action != "AXPress" || !node || !node->isPressable()) {
            return AXError::actionUnsupported;
        }
    }
    // A silent process is left out: its request goes on to await, times out there and never
    // becomes a press.
    if (!request.silent && request.delay > request.timeout) {
        // The caller gives up, but the process still handles the press when it gets to it.
        world_.clock().sleepFor(seconds(request.timeout));
        // With delay 8 and timeout 6, the caller has slept 6 and the press follows 2 seconds
        // later. The task carries the identifier and looks the element up when it runs; if that
        // has gone, nothing is pressed, and the answer is dropped either way. It also uses this
        // object, which must still exist by then.
        world_.scheduler().postDelayed(seconds(request.delay - request.timeout),
                                       [this, id = request.node] {
                                           auto world = world_.lock();
                                           press(world, id);
                                       });
        return AXError::cannotComplete;
    }
    if (const AXError error = await(request); error != AXError::success) {
        return error;
    }
    auto world = world_.lock();
    return press(world, request.node);
}

}  // namespace quorvane::sim
