/*
 * Answers accessibility calls against a simulated world, with delays, silent processes and
 * failures set per application or node. Calls that query or act on an element start in prepare,
 * which checks the reference, trust and target process under the world mutex and records the
 * outcome in a Request. The lock is then dropped while await spends the delay on the world's
 * clock, and taken again to read or change nodes. Because the world may change during that wait,
 * nodes are looked up again by identifier afterwards. Elements hold just an identifier and a
 * timeout, so they can outlive the node they name.
 */
#include "sim/SimAccessibility.h"

#include <atomic>
#include <functional>

namespace quorvane::sim {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;

constexpr std::uint64_t systemWideIdentifier = 1;
// Elements of processes that do not exist: stable per process identifier, never in the tree.
constexpr std::uint64_t absentProcessBase = std::uint64_t{1} << 62;
constexpr double defaultGlobalTimeout = 6.0;

// Two references are equal when their identifiers match, even if their timeouts differ. The hash
// uses the identifier alone so that equal references hash alike.
class SimElementReference final : public AXElement::Reference {
  public:
    explicit SimElementReference(std::uint64_t id) : id_(id) {}

    bool equals(const Reference& other) const override {
        const auto* sim = dynamic_cast<const SimElementReference*>(&other);
        return sim && sim->id_ == id_;
    }
    std::size_t hash() const override { return std::hash<std::uint64_t>{}(id_); }

    std::uint64_t id() const { return id_; }
    float timeout() const { return timeout_.load(); }
    void setTimeout(float seconds) { timeout_.store(seconds); }

  private:
    const std::uint64_t id_;
    // Zero means no timeout of its own, so prepare falls back to the global one. Atomic because
    // setMessagingTimeout writes it without taking the world mutex.
    std::atomic<float> timeout_ = 0;
};

// Gives null for an element without a reference or with a reference of another class; callers turn
// that into illegalArgument or an empty optional.
SimElementReference* simReference(const AXElement& element) {
    return dynamic_cast<SimElementReference*>(element.reference().get());
}

}  // namespace

// Snapshot of what one call needs once the mutex is released. When error is not success the
// remaining fields are not to be relied on, because prepare returns as soon as a check fails.
struct SimAccessibility::Request {
    AXError error = AXError::success;
    std::uint64_t node = 0;
    bool systemWide = false;
    double timeout = defaultGlobalTimeout;
    double delay = 0;
    bool silent = false;
};

// Makes a new reference with timeout zero and does not check that the identifier exists. A timeout
// set on one element therefore does not carry over to another element made later for the same
// node.
AXElement SimAccessibility::element(std::uint64_t identifier) {
    return AXElement(std::make_shared<SimElementReference>(identifier));
}

std::optional<std::uint64_t> SimAccessibility::identifier(const AXElement& element) {
    if (const auto* reference = simReference(element)) {
        return reference->id();
    }
    return std::nullopt;
}

bool SimAccessibility::isProcessTrusted() {
    std::lock_guard lock(world_.mutex_);
    return world_.trusted_;
}

bool SimAccessibility::isProcessTrustedWithOptions(bool prompt) {
    std::lock_guard lock(world_.mutex_);
    // Counts a prompt only when one was asked for and trust is missing. Trust itself stays
    // unchanged, so the caller still gets false.
    if (prompt && !world_.trusted_) {
        ++world_.promptCount_;
    }
    return world_.trusted_;
}

AXElement SimAccessibility::createApplication(std::int32_t processIdentifier) {
    std::lock_guard lock(world_.mutex_);
    if (const World::Application* application = world_.runningLocked(processIdentifier)) {
        return element(application->element);
    }
    // The cast to unsigned keeps a negative process identifier from sign-extending over the high
    // bits. For example, 5 gives 2^62 + 5 and -1 gives 2^62 + 4294967295, so different identifiers
    // never collide.
    return element(absentProcessBase | static_cast<std::uint32_t>(processIdentifier));
}

AXElement SimAccessibility::createSystemWide() {
    return element(systemWideIdentifier);
}

AXError SimAccessibility::setMessagingTimeout(const AXElement& element, float seconds) {
    SimElementReference* reference = simReference(element);
    // Written as a negated comparison so that NaN is rejected along with negative values; seconds
    // < 0 would let NaN through.
    if (!reference || !(seconds >= 0)) {
        return AXError::illegalArgument;
    }
    reference->setTimeout(seconds);
    if (reference->id() == systemWideIdentifier) {
        // A timeout on the system-wide element also becomes the global one, used by elements whose
        // own timeout is zero. Passing 0 here restores the default of 6 seconds, while 0 on
        // another element just clears its own setting.
        world_.globalTimeout_.store(seconds > 0 ? seconds : defaultGlobalTimeout);
    }
    return AXError::success;
}

// The checks run in a fixed order that decides which error wins: bad reference, then missing
// trust, then a node or process that is gone. Takes the mutex itself, so callers must not hold it.
SimAccessibility::Request SimAccessibility::prepare(const AXElement& element) {
    Request request;
    const SimElementReference* reference = simReference(element);
    if (!reference) {
        request.error = AXError::illegalArgument;
        return request;
    }
    std::lock_guard lock(world_.mutex_);
    if (!world_.trusted_) {
        request.error = AXError::apiDisabled;
        return request;
    }
    request.timeout =
        reference->timeout() > 0 ? reference->timeout() : world_.globalTimeout_.load();
    request.node = reference->id();
    // The system-wide element belongs to no process, so it skips the node lookup and keeps a delay
    // of 0 and silent false.
    if (reference->id() == systemWideIdentifier) {
        request.systemWide = true;
        return request;
    }
    const World::Node* node = world_.nodeLocked(reference->id());
    const World::Application* application = node ? world_.runningLocked(node->pid) : nullptr;
    if (!application) {
        request.error = AXError::invalidUIElement;
        return request;
    }
    request.delay = application->responseDelay;
    request.silent = application->silent;
    return request;
}

// Must be called without the world mutex, otherwise the whole world would stay locked for the
// length of the sleep. A silent process costs the full timeout whatever its delay. With a timeout
// of 6, a delay of 2 sleeps 2 and succeeds, a delay of 8 sleeps 6 and gives cannotComplete, and a
// delay of exactly 6 still succeeds.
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

// Needs the world mutex held. Answers are tried in order: failures set for the attribute, then
// reported overrides, then values computed from world state, then the node's stored values. An
// attribute found nowhere gives noValue.
AXResult SimAccessibility::attributeLocked(std::uint64_t id, std::string_view attribute) {
    using Kind = World::NodeKind;
    if (id == systemWideIdentifier) {
        if (attribute == "AXRole") {
            return AXValue(std::string("AXSystemWide"));
        }
        return std::unexpected(AXError::noValue);
    }
    World::Node* node = world_.nodeLocked(id);
    if (!node) {
        return std::unexpected(AXError::invalidUIElement);
    }
    // Failures and overrides come before the computed attributes, so they can replace even AXRole
    // or AXChildren.
    if (auto failure = node->failures.find(attribute); failure != node->failures.end()) {
        return std::unexpected(failure->second);
    }
    if (auto reported = node->reported.find(attribute); reported != node->reported.end()) {
        return reported->second;
    }
    // Checked again although prepare did so, because the process may have quit while the caller
    // waited without the lock.
    World::Application* application = world_.runningLocked(node->pid);
    if (!application) {
        return std::unexpected(AXError::invalidUIElement);
    }
    const World::StatusItemState* item =
        node->statusItem ? world_.itemLocked(node->statusItem) : nullptr;
    auto text = [](const std::optional<std::string>& value) -> AXResult {
        if (!value) {
            return std::unexpected(AXError::noValue);
        }
        return AXValue(*value);
    };

    if (attribute == "AXRole") {
        return AXValue(node->role);
    }
    if (attribute == "AXParent") {
        if (!world_.nodeLocked(node->parent)) {
            return std::unexpected(AXError::noValue);
        }
        return AXValue(element(node->parent));
    }
    if (attribute == "AXChildren") {
        std::vector<AXElement> children;
        for (std::uint64_t child : node->children) {
            // Uses at, which throws for an unknown key, so a node's children may only list
            // identifiers present in nodes_.
            const World::Node& entry = world_.nodes_.at(child);
            if (entry.kind == Kind::group || entry.kind == Kind::statusItem) {
                const World::StatusItemState* owner = world_.itemLocked(entry.statusItem);
                // Groups and status items are left out of the list while their item is hidden or
                // gone, though their nodes remain in nodes_ and can still be queried directly.
                if (!owner || !owner->visible) {
                    continue;
                }
            }
            children.push_back(element(child));
        }
        return AXValue(std::move(children));
    }
    if (attribute == "AXExtrasMenuBar" || attribute == "AXMenuBar" || attribute == "AXWindows") {
        if (node->kind != Kind::application) {
            return std::unexpected(AXError::attributeUnsupported);
        }
        if (attribute == "AXExtrasMenuBar") {
            // Zero marks an application without an extras bar.
            if (!application->extrasBar) {
                return std::unexpected(AXError::noValue);
            }
            return AXValue(element(application->extrasBar));
        }
        if (attribute == "AXMenuBar") {
            return AXValue(element(application->mainMenuBar));
        }
        std::vector<AXElement> windows;
        // Windows are listed in front-to-back order, filtered to this process, so the first entry
        // is its frontmost window.
        for (const World::WindowState* window : world_.windowsFrontToBackLocked()) {
            if (window->pid == node->pid) {
                windows.push_back(element(window->element));
            }
        }
        return AXValue(std::move(windows));
    }
    if (attribute == "AXPosition" || attribute == "AXSize") {
        // Stays empty when no live geometry applies, for instance for a hidden status item; the
        // lookup then falls back to a stored value and finally to noValue.
        std::optional<Rect> frame;
        switch (node->kind) {
            case Kind::statusItem:
            case Kind::group:
            case Kind::inner:
                if (item && item->visible && item->frame) {
                    frame = item->frame;
                }
                break;
            case Kind::window:
                for (const World::WindowState& window : world_.windows_) {
                    if (window.number == node->window) {
                        frame = window.bounds;
                    }
                }
                break;
            case Kind::mainMenuItem:
                // Title rectangles are used just for the frontmost application. The index is
                // checked for being negative before the cast, since -1 would turn into a huge
                // unsigned number.
                if (node->pid == world_.frontmost_) {
                    const auto titles = world_.menuTitleRectsLocked(
                        static_cast<std::size_t>(world_.menuBarScreen_));
                    if (node->menuIndex >= 0 &&
                        static_cast<std::size_t>(node->menuIndex) < titles.size()) {
                        frame = titles[static_cast<std::size_t>(node->menuIndex)].second;
                    }
                }
                break;
            case Kind::mainMenuBar:
            case Kind::extrasBar:
                if (!world_.screens_.empty()) {
                    const auto screen = static_cast<std::size_t>(world_.menuBarScreen_);
                    const Rect& bounds = world_.screens_[screen].frame;
                    // Both kinds of bar report the full width of the menu bar's screen. A screen
                    // at (0, 0) that is 1440 wide with a strip height of 24 yields position (0, 0)
                    // and size 1440 by 24.
                    frame = Rect(bounds.minX(), bounds.minY(), bounds.width,
                                 world_.stripHeightLocked(screen));
                }
                break;
            default:
                break;
        }
        if (!frame) {
            if (auto stored = node->values.find(attribute); stored != node->values.end()) {
                return stored->second;
            }
            return std::unexpected(AXError::noValue);
        }
        if (attribute == "AXPosition") {
            return AXValue(frame->origin());
        }
        return AXValue(frame->size());
    }
    if (node->kind == Kind::statusItem && item) {
        // Own items show identifier and description only while accessibilityElement is set, and
        // help regardless. Their title is noValue even if node->values holds one, because this
        // branch returns before the stored lookup.
        if (item->own) {
            if (attribute == "AXIdentifier") {
                return item->accessibilityElement ? text(item->identifier)
                                                  : std::unexpected(AXError::noValue);
            }
            if (attribute == "AXDescription") {
                return item->accessibilityElement ? text(item->description)
                                                  : std::unexpected(AXError::noValue);
            }
            if (attribute == "AXHelp") {
                return text(item->help);
            }
            if (attribute == "AXTitle") {
                return std::unexpected(AXError::noValue);
            }
        } else {
            if (attribute == "AXIdentifier") {
                return text(item->identifier);
            }
            if (attribute == "AXTitle") {
                return text(item->title);
            }
            if (attribute == "AXDescription") {
                return text(item->description);
            }
            if (attribute == "AXHelp") {
                return text(item->help);
            }
        }
        if (attribute == "AXEnabled") {
            return AXValue(true);
        }
    }
    if (auto stored = node->values.find(attribute); stored != node->values.end()) {
        return stored->second;
    }
    return std::unexpected(AXError::noValue);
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
    std::lock_guard lock(world_.mutex_);
    return attributeLocked(request.node, attribute);
}

// Waits once for the whole batch: with a delay of 0.5, three attributes take 0.5 seconds here but
// 1.5 through copyAttributeValue. All are read under one lock, so they describe the same moment. A
// failing attribute keeps its error at its own index, while multipleFailure rejects the entire
// call.
std::expected<std::vector<AXResult>, AXError> SimAccessibility::copyMultipleAttributeValues(
    const AXElement& element, std::span<const std::string_view> attributes) {
    const Request request = prepare(element);
    if (request.error != AXError::success) {
        return std::unexpected(request.error);
    }
    if (const AXError error = await(request); error != AXError::success) {
        return std::unexpected(error);
    }
    std::lock_guard lock(world_.mutex_);
    if (!request.systemWide) {
        const World::Node* node = world_.nodeLocked(request.node);
        if (!node) {
            return std::unexpected(AXError::invalidUIElement);
        }
        if (node->multipleFailure != AXError::success) {
            return std::unexpected(node->multipleFailure);
        }
    }
    std::vector<AXResult> values;
    for (std::string_view attribute : attributes) {
        values.push_back(attributeLocked(request.node, attribute));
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
        std::lock_guard lock(world_.mutex_);
        if (world_.failingHitTests_ > 0) {
            // Each failing hit test uses up one from the counter and returns at once, without
            // waiting.
            --world_.failingHitTests_;
            return std::unexpected(AXError::failure);
        }
        hit = world_.hitTestLocked({x, y});
        if (hit.kind == HitTarget::Kind::nothing) {
            return std::unexpected(AXError::noValue);
        }
        // An application element only finds what its own process owns; the system-wide element
        // accepts hits in any process.
        if (!request.systemWide) {
            const World::Node* node = world_.nodeLocked(request.node);
            if (!node || node->pid != hit.processIdentifier) {
                return std::unexpected(AXError::noValue);
            }
        }
        // The answer comes from the process that owns what lies there.
        const World::Application* owner = world_.runningLocked(hit.processIdentifier);
        // Replaces the delay from prepare, which is 0 for a system-wide request. The timeout
        // remains that of the element asked: with a timeout of 1 and an owner that needs 3
        // seconds, the call gives up after 1.
        request.delay = owner ? owner->responseDelay : 0;
        request.silent = owner && owner->silent;
    }
    if (const AXError error = await(request); error != AXError::success) {
        return std::unexpected(error);
    }
    std::lock_guard lock(world_.mutex_);
    // The element that was hit may have vanished during the wait.
    if (!world_.nodeLocked(hit.element)) {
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
    std::lock_guard lock(world_.mutex_);
    const World::Node* node = world_.nodeLocked(request.node);
    if (!node) {
        // The system-wide element has no actions but is valid, so it gets an empty list; otherwise
        // a missing node is an error.
        return request.systemWide ? std::vector<std::string>{}
                                  : std::expected<std::vector<std::string>, AXError>(
                                        std::unexpected(AXError::invalidUIElement));
    }
    // The same condition decides pressable in performAction; change both together so that the
    // listed actions match the accepted ones.
    if (node->kind == World::NodeKind::statusItem ||
        (node->kind == World::NodeKind::menuItem && node->menuIndex != -1)) {
        return std::vector<std::string>{"AXPress"};
    }
    return std::vector<std::string>{};
}

AXError SimAccessibility::performAction(const AXElement& element, std::string_view action) {
    const Request request = prepare(element);
    if (request.error != AXError::success) {
        return request.error;
    }
    {
        // Unsupported actions are refused here, before any waiting.
        std::lock_guard lock(world_.mutex_);
        const World::Node* node = world_.nodeLocked(request.node);
        const bool pressable =
            node && (node->kind == World::NodeKind::statusItem ||
                     (node->kind == World::NodeKind::menuItem && node->menuIndex != -1));
        if (action != "AXPress" || !pressable) {
            return AXError::actionUnsupported;
        }
    }
    // Takes no lock itself, so whoever runs it must hold the world mutex. It captures the
    // identifier rather than a node pointer, because the node may be removed before it runs.
    auto effect = [this, id = request.node]() -> AXError {
        World::Node* node = world_.nodeLocked(id);
        if (!node) {
            return AXError::invalidUIElement;
        }
        if (node->kind == World::NodeKind::menuItem) {
            const auto* enabled = platform::valueAs<bool>(node->values["AXEnabled"]);
            // An AXEnabled value that is not a bool counts as disabled.
            if (!enabled || !*enabled) {
                return AXError::failure;
            }
            world_.chooseMenuItemLocked(*node);
            return AXError::success;
        }
        World::StatusItemState* item = world_.itemLocked(node->statusItem);
        if (!item) {
            return AXError::invalidUIElement;
        }
        world_.pressStatusItemLocked(*item, true);
        return item->own ? AXError::success : item->pressResult;
    };
    // With a delay of 8 and a timeout of 6, the caller gets cannotComplete after 6 seconds and the
    // press is posted to run 2 seconds later. Silent processes are excluded: they go through
    // await, which fails, so their press never happens.
    if (!request.silent && request.delay > request.timeout) {
        // The caller gives up, but the process still handles the press when it gets to it.
        world_.clock().sleepFor(seconds(request.timeout));
        std::lock_guard lock(world_.mutex_);
        world_.postDelayedLocked(seconds(request.delay - request.timeout), [this, effect] {
            std::lock_guard inner(world_.mutex_);
            effect();
        });
        return AXError::cannotComplete;
    }
    if (const AXError error = await(request); error != AXError::success) {
        return error;
    }
    std::lock_guard lock(world_.mutex_);
    return effect();
}

}  // namespace quorvane::sim
