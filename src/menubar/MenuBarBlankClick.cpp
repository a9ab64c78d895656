/*
 * Turns a left click on bare menu bar into one call of the reveal action. The tap callback pairs a
 * press with its release and makes only cheap checks, then posts the point to the loop. The posted
 * step tests the strip geometry first and asks Accessibility only for points inside it. The
 * remembered press links the two mouse events, and stopping clears both it and the action.
 */
#include "menubar/MenuBarBlankClick.h"

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

using platform::EventType;

constexpr std::uint64_t leftClickMask = platform::eventMaskBit(EventType::leftMouseDown) |
                                        platform::eventMaskBit(EventType::leftMouseUp);

bool holdsModifier(const platform::Event& event) {
    return (event.flags & platform::eventFlags::modifiers) != 0;
}

double distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

std::shared_ptr<MenuBarBlankClick> MenuBarBlankClick::create(Services services) {
    // The constructor is private, which rules out make_shared; a shared owner must exist before
    // start(), which uses weak_from_this().
    return std::shared_ptr<MenuBarBlankClick>(new MenuBarBlankClick(services));
}

MenuBarBlankClick::MenuBarBlankClick(Services services) : services_(services) {}

MenuBarBlankClick::~MenuBarBlankClick() {
    stop();
}

void MenuBarBlankClick::start(Reveal reveal) {
    mainThread_.check("MenuBarBlankClick::start");
    if (tap_ || !services_.accessibility.isProcessTrusted()) {
        return;
    }
    auto tap = services_.inputEvents.createTap(
        platform::EventTapLocation::session, platform::EventTapPlacement::headInsert,
        platform::EventTapOptions::listenOnly, leftClickMask,
        [weak = weak_from_this()](EventType type, const platform::Event& event) {
            if (auto self = weak.lock()) {
                self->tapped(type, event);
            }
        });
    if (!tap) {
        return;
    }
    // On failure no member has been touched yet, so a later start() can try again.
    if (!tap->attach(services_.loop)) {
        tap->invalidate();
        return;
    }
    reveal_ = std::move(reveal);
    tap_ = std::move(tap);
    ++tapGeneration_;
    tap_->setEnabled(true);
}

void MenuBarBlankClick::stop() {
    mainThread_.check("MenuBarBlankClick::stop");
    // A press left over here could otherwise pair with a release seen by the next tap.
    press_.reset();
    // Clicks already posted to the loop find no action and end in handle().
    reveal_ = nullptr;
    if (auto tap = std::exchange(tap_, nullptr)) {
        tap->detach();
        tap->invalidate();
    }
}

void MenuBarBlankClick::tapped(EventType type, const platform::Event& event) {
    if (type == EventType::tapDisabledByTimeout || type == EventType::tapDisabledByUserInput) {
        // The system gave up on the tap; it stays installed, so take it up again.
        if (tap_) {
            tap_->setEnabled(true);
        }
        return;
    }
    const bool modified = holdsModifier(event);
    if (type == EventType::leftMouseDown) {
        // The event's timestamp is in nanoseconds: 2500000000 becomes 2.5 seconds.
        startedAt_ = static_cast<double>(event.timestamp) / 1e9;
        // A press with a modifier also wipes an older press, so its release finds nothing to pair
        // with.
        press_ = modified ? std::nullopt : std::optional<Point>(event.location);
        return;
    }
    if (type != EventType::leftMouseUp) {
        return;
    }
    // Taking the press out lets it serve one release at most.
    const auto press = std::exchange(press_, std::nullopt);
    // Moving by (4, 0) still counts as a click; moving by (3, 3) is about 4.24 points and does
    // not.
    if (press && !modified && distance(*press, event.location) <= clickSlop) {
        // The hit test can wait for another process, and the system disables taps whose callback
        // is slow, so the work moves out of the callback.
        services_.loop.post(
            [weak = weak_from_this(), point = event.location, startedAt = startedAt_] {
                if (auto self = weak.lock()) {
                    self->handle(point, startedAt, Retry::once);
                }
            });
    }
}

void MenuBarBlankClick::handle(Point point, double startedAt, Retry retry) {
    if (!reveal_) {
        return;
    }
    const auto screens = services_.screens.screens();
    if (screens.empty() || !inMenuBarStrip(point, screens)) {
        return;
    }
    // Three outcomes: the menu bar reveals, something else ends the matter, and none leads to the
    // single retry.
    const auto hit = hitsMenuBar(point);
    if (hit) {
        if (*hit) {
            reveal_(startedAt);
        }
        return;
    }
    if (retry == Retry::no) {
        return;
    }
    services_.loop.postDelayed(
        retryDelay, [weak = weak_from_this(), generation = tapGeneration_, point, startedAt] {
            auto self = weak.lock();
            if (self && self->tap_ && self->tapGeneration_ == generation) {
                self->handle(point, startedAt, Retry::no);
            }
        });
}

// Needs at least one screen, which handle() has checked. With a primary display 1080 high at the
// origin, a click at y = 5 flips to 1075 and lies at depth 5, inside a strip 24 high.
bool MenuBarBlankClick::inMenuBarStrip(Point point, const std::vector<platform::Screen>& screens) {
    // Screens are in window-system coordinates: flip the click around the primary's top.
    const double flippedY = screens.front().frame.maxY() - point.y;
    const double thickness = services_.statusBar.thickness();
    for (const auto& screen : screens) {
        // The right edge is excluded, so a point on the border of two adjoining displays belongs
        // to one of them.
        if (point.x < screen.frame.minX() || point.x >= screen.frame.maxX()) {
            continue;
        }
        const double depth = screen.frame.maxY() - flippedY;
        // Below a camera housing the strip is as tall as the top safe-area inset.
        const double stripHeight = std::max(thickness, screen.safeAreaInsets.top);
        if (depth >= 0 && depth < stripHeight) {
            return true;
        }
    }
    return false;
}

std::optional<bool> MenuBarBlankClick::hitsMenuBar(Point point) {
    auto& accessibility = services_.accessibility;
    const platform::AXElement systemWide = accessibility.createSystemWide();
    // The limit is set per element: here for the position query, and again below for reading the
    // role of the element found.
    accessibility.setMessagingTimeout(systemWide, hitTestTimeout);
    const auto element = accessibility.copyElementAtPosition(
        systemWide, static_cast<float>(point.x), static_cast<float>(point.y));
    if (!element || element->isNull()) {
        return std::nullopt;
    }
    accessibility.setMessagingTimeout(*element, hitTestTimeout);
    const auto role = accessibility.copyAttributeValue(*element, platform::ax::role);
    const auto* text = role ? platform::valueAs<std::string>(*role) : nullptr;
    // An element whose role is missing or no string counts as "not the menu bar", a final answer
    // that is not tried again.
    return text && *text == platform::ax::menuBarRole;
}

}  // namespace quorvane
