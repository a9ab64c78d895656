/*
 * Describes the window around a status item from the item's record, looked up by id on every call.
 * A caller takes the content view, asks which constraints affect it, and passes the padding
 * constraint's identifier back with a new constant to change the width. When the item is gone, the
 * answers are empty or false.
 */
#include "sim/menubar/SimStatusBarWindow.h"

namespace quorvane::sim {

using platform::LayoutAttribute;
using platform::LayoutConstraint;
using platform::LayoutRelation;

Rect SimStatusBarWindow::frame() {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().item(item_);
    const auto& screens = world.displays().screens();
    if (!item || !item->frame || screens.empty()) {
        return {};
    }
    // Window-system coordinates flip y around the primary display's height.
    const double height = screens.front().frame.maxY();
    // The flipped origin is the bottom left corner, so the item's lower edge is the one converted.
    // On a primary display 900 points high, an item from y 0 to 24 gets y 900 - 24 = 876.
    return Rect(item->frame->minX(), height - item->frame->maxY(), item->frame->width,
                item->frame->height);
}

std::optional<platform::ViewRef> SimStatusBarWindow::contentView() {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().item(item_);
    if (!item) {
        return std::nullopt;
    }
    return platform::ViewRef{item->contentView};
}

std::vector<LayoutConstraint> SimStatusBarWindow::constraintsAffectingLayout(
    platform::ViewRef view, platform::LayoutOrientation orientation) {
    auto world = world_.lock();
    const StatusItemState* item = world.menuBar().item(item_);
    // Constraints are known for the content view alone; asking about the superview or the button
    // gives an empty list.
    if (!item || view.identifier != item->contentView) {
        return {};
    }
    const platform::ViewRef content{item->contentView};
    const platform::ViewRef superview{item->superview};
    const platform::ViewRef button{item->buttonView};
    if (orientation == platform::LayoutOrientation::vertical) {
        return {LayoutConstraint{item->heightConstraint, content, LayoutAttribute::height,
                                 superview, LayoutAttribute::height, LayoutRelation::equal, 1, 0}};
    }
    // The second constraint carries the padding: with a superview 30 points wide and a padding of
    // 16, the content view is 46 wide.
    return {
        LayoutConstraint{item->buttonConstraint, button, LayoutAttribute::width, superview,
                         LayoutAttribute::width, LayoutRelation::equal, 1, 0},
        LayoutConstraint{item->paddingConstraint, content, LayoutAttribute::width, superview,
                         LayoutAttribute::width, LayoutRelation::equal, 1, item->padding},
    };
}

bool SimStatusBarWindow::setConstraintConstant(std::uint64_t constraint, double constant) {
    auto world = world_.lock();
    StatusItemState* item = world.menuBar().item(item_);
    // Only the padding is the window's own to change; the others belong to the button.
    if (!item || constraint != item->paddingConstraint) {
        return false;
    }
    world.menuBar().setPadding(*item, constant);
    return true;
}

}  // namespace quorvane::sim
