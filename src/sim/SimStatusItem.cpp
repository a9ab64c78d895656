/*
 * Implements the item, button and window objects through which the application sees its status
 * items. Window and button hold just the world and an item id, so their state is looked up in the
 * world, under its mutex, on each call. Setters change that state and ask for a layout when the
 * change can move something; the layout later fills in the frame that window() and frame() depend
 * on. Once an item is removed, itemLocked() returns null, and setters then do nothing while
 * getters return empty values.
 */
#include "sim/SimStatusItem.h"

namespace quorvane::sim {

// ---------------------------------------------------------------------------------------------
// Window

Rect SimStatusBarWindow::frame() {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    if (!item || !item->frame || world_.screens_.empty()) {
        return {};
    }
    // Item frames are stored with y growing downwards, so y is flipped around the first display's
    // height, as in SimScreens::screens().
    const double height = world_.screens_.front().frame.maxY();
    return Rect(item->frame->minX(), height - item->frame->maxY(), item->frame->width,
                item->frame->height);
}

std::optional<platform::ViewRef> SimStatusBarWindow::contentView() {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    if (!item) {
        return std::nullopt;
    }
    return platform::ViewRef{item->contentView};
}

std::vector<platform::LayoutConstraint> SimStatusBarWindow::constraintsAffectingLayout(
    platform::ViewRef view, platform::LayoutOrientation orientation) {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    // Constraints are reported for the content view alone; asking about the button or its
    // superview gives an empty list.
    if (!item || view.identifier != item->contentView) {
        return {};
    }
    using platform::LayoutAttribute;
    using platform::LayoutConstraint;
    using platform::LayoutRelation;
    const platform::ViewRef content{item->contentView};
    const platform::ViewRef superview{item->superview};
    const platform::ViewRef button{item->buttonView};
    if (orientation == platform::LayoutOrientation::vertical) {
        return {LayoutConstraint{item->heightConstraint, content, LayoutAttribute::height,
                                 superview, LayoutAttribute::height, LayoutRelation::equal, 1, 0}};
    }
    // The second constraint makes the content as wide as the superview plus the padding. With a
    // length of 0 and a padding of 8 the window is 8 wide while the button's bounds stay 0 wide.
    return {
        LayoutConstraint{item->buttonConstraint, button, LayoutAttribute::width, superview,
                         LayoutAttribute::width, LayoutRelation::equal, 1, 0},
        LayoutConstraint{item->paddingConstraint, content, LayoutAttribute::width, superview,
                         LayoutAttribute::width, LayoutRelation::equal, 1, item->padding},
    };
}

bool SimStatusBarWindow::setConstraintConstant(std::uint64_t constraint, double constant) {
    std::lock_guard lock(world_.mutex_);
    World::StatusItemState* item = world_.itemLocked(item_);
    // Only the padding is the window's own to change; the others belong to the button.
    if (!item || constraint != item->paddingConstraint) {
        return false;
    }
    // Setting the value it already has still succeeds, but schedules no layout.
    if (item->padding != constant) {
        item->padding = constant;
        world_.setNeedsLayoutLocked();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Button

void SimStatusBarButton::setImage(std::optional<platform::Image> image) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        // The image affects the width just for items sized to their content, so the resolved
        // length is compared before and after. Going from a 12-wide to a 16-wide image leaves it
        // at 24, because widths below 16 count as 16, and no layout is scheduled.
        const double before = world_.resolvedLengthLocked(*item);
        item->image = std::move(image);
        if (world_.resolvedLengthLocked(*item) != before) {
            world_.setNeedsLayoutLocked();
        }
    }
}

std::optional<platform::Image> SimStatusBarButton::image() const {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    return item ? item->image : std::nullopt;
}

void SimStatusBarButton::setToolTip(std::optional<std::string> text) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        item->toolTip = std::move(text);
    }
}

std::optional<std::string> SimStatusBarButton::toolTip() const {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    return item ? item->toolTip : std::nullopt;
}

void SimStatusBarButton::setAccessibilityLabel(std::optional<std::string> text) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        item->description = std::move(text);
    }
}

std::optional<std::string> SimStatusBarButton::accessibilityLabel() const {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    return item ? item->description : std::nullopt;
}

void SimStatusBarButton::setAccessibilityHelp(std::optional<std::string> text) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        item->help = std::move(text);
    }
}

std::optional<std::string> SimStatusBarButton::accessibilityHelp() const {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    return item ? item->help : std::nullopt;
}

void SimStatusBarButton::setAccessibilityIdentifier(std::string identifier) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        item->identifier = std::move(identifier);
    }
}

std::string SimStatusBarButton::accessibilityIdentifier() const {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    return item ? item->identifier.value_or("") : std::string();
}

void SimStatusBarButton::setAccessibilityElement(bool isElement) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        item->accessibilityElement = isElement;
    }
}

bool SimStatusBarButton::isAccessibilityElement() const {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    return item && item->accessibilityElement;
}

void SimStatusBarButton::setAction(Action action) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        item->action = std::move(action);
    }
}

void SimStatusBarButton::sendActionOn(std::uint64_t eventMask) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        item->actionMask = eventMask;
    }
}

std::shared_ptr<platform::StatusBarWindow> SimStatusBarButton::window() {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    // There is no window until a layout has placed the item, so a caller asking right after
    // creation gets null. Otherwise a new wrapper is made per call; compare windows by what they
    // report, not by pointer.
    if (!item || !item->visible || !item->frame) {
        return nullptr;
    }
    return std::make_shared<SimStatusBarWindow>(world_, item_);
}

std::optional<platform::ViewRef> SimStatusBarButton::superview() {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    if (!item) {
        return std::nullopt;
    }
    return platform::ViewRef{item->superview};
}

Rect SimStatusBarButton::bounds() {
    std::lock_guard lock(world_.mutex_);
    const World::StatusItemState* item = world_.itemLocked(item_);
    if (!item) {
        return {};
    }
    // The padding is left out here, so the button can be narrower than the window around it.
    return Rect(0, 0, world_.resolvedLengthLocked(*item), world_.thickness_);
}

// ---------------------------------------------------------------------------------------------
// Item

SimStatusItem::SimStatusItem(World& world, std::uint64_t item)
    : world_(world), alive_(world.alive_), item_(item), button_(world, item) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* state = world_.itemLocked(item_)) {
        // The world keeps a raw pointer to button_ so that actions can be handed their button. The
        // item must therefore stay at one address, and removeStatusItemLocked() clears the
        // pointer.
        state->button = &button_;
    }
}

SimStatusItem::~SimStatusItem() {
    // If the world is already gone there is nothing to remove, and world_ would be a dangling
    // reference. Otherwise remove() runs while button_ still exists, which clears the world's
    // pointer to it in time.
    if (alive_.lock()) {
        remove();
    }
}

void SimStatusItem::remove() {
    std::lock_guard lock(world_.mutex_);
    // The flag makes a second call harmless: removing the item explicitly and then destroying it
    // takes it out of the bar once.
    if (!removed_) {
        removed_ = true;
        world_.removeStatusItemLocked(item_);
    }
}

double SimStatusItem::length() const {
    std::lock_guard lock(world_.mutex_);
    // The map is searched directly instead of through itemLocked(), which hides removed items. The
    // record stays in the map after removal, so the last length can still be read; autosaveName()
    // and isVisible() do the same.
    auto found = world_.statusItems_.find(item_);
    return found == world_.statusItems_.end() ? 0 : found->second.length;
}

void SimStatusItem::setLength(double length) {
    std::lock_guard lock(world_.mutex_);
    if (World::StatusItemState* item = world_.itemLocked(item_)) {
        world_.setLengthLocked(*item, length);
    }
}

std::string SimStatusItem::autosaveName() const {
    std::lock_guard lock(world_.mutex_);
    auto found = world_.statusItems_.find(item_);
    return found == world_.statusItems_.end() ? std::string() : found->second.uid;
}

void SimStatusItem::setAutosaveName(std::string name) {
    std::lock_guard lock(world_.mutex_);
    World::StatusItemState* item = world_.itemLocked(item_);
    // An empty name is ignored and the item keeps the one it has, such as the generated "Item-0".
    if (item && !name.empty() && item->uid != name) {
        item->uid = std::move(name);
        world_.setNeedsLayoutLocked();
    }
}

bool SimStatusItem::isVisible() const {
    std::lock_guard lock(world_.mutex_);
    auto found = world_.statusItems_.find(item_);
    return found != world_.statusItems_.end() && found->second.visible;
}

void SimStatusItem::setVisible(bool visible) {
    std::lock_guard lock(world_.mutex_);
    World::StatusItemState* item = world_.itemLocked(item_);
    if (item && item->visible != visible) {
        item->visible = visible;
        // Hiding clears the frame at once, so window() returns null without waiting for the
        // layout. Showing leaves the frame empty until the layout has run.
        if (!visible) {
            item->frame.reset();
            item->onScreen = false;
        }
        world_.setNeedsLayoutLocked();
    }
}

platform::StatusBarButton* SimStatusItem::button() {
    // Callers must expect null after remove(), even while they still hold the item.
    return removed_ ? nullptr : &button_;
}

}  // namespace quorvane::sim
