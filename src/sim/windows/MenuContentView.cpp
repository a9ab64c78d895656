/*
 * Turns a menu into a column of rows, and pointer events into calls on the tracker. The sizing
 * pass and the row pass walk the same visible items with the same heights, so a change to one must
 * be made in the other. This class caches no layout: rows are worked out afresh for each event,
 * and the highlight is read from the tracker.
 */
#include "sim/windows/MenuContentView.h"

#include <algorithm>

#include "sim/windows/MenuTracker.h"
#include "sim/windows/TextMetrics.h"

namespace quorvane::sim {
namespace {

// The state column, image column and trailing padding count once per menu; the key gap and submenu
// column count only for items that need them.
constexpr double stateColumn = 22;
constexpr double imageColumn = 22;
constexpr double keyGap = 24;
constexpr double submenuColumn = 20;
constexpr double trailingPadding = 12;
constexpr double minimumWidth = 120;

}  // namespace

MenuContentView::MenuContentView(std::shared_ptr<SimMenu> menu, MenuTracker& tracker)
    : menu_(std::move(menu)), tracker_(tracker) {}

const SimMenuItem* MenuContentView::highlightedItem() const {
    return tracker_.highlightedItem(*menu_);
}

std::string MenuContentView::keyEquivalentText(const SimMenuItem& item) {
    if (item.keyEquivalent().empty()) {
        return {};
    }
    // Modifier symbols come in a fixed order, control, option, shift, command: shift and command
    // with "n" give "⇧⌘N".
    std::string text;
    const platform::EventFlags mask = item.keyEquivalentModifierMask();
    if (mask & platform::eventFlags::control) {
        text += "\xE2\x8C\x83";  // ⌃
    }
    if (mask & platform::eventFlags::option) {
        text += "\xE2\x8C\xA5";  // ⌥
    }
    if (mask & platform::eventFlags::shift) {
        text += "\xE2\x87\xA7";  // ⇧
    }
    if (mask & platform::eventFlags::command) {
        text += "\xE2\x8C\x98";  // ⌘
    }
    std::string key = item.keyEquivalent();
    // The lambda takes an unsigned char because toupper is undefined for negative values other
    // than EOF.
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text + key;
}

// Three items and one separator need 2 * 5 + 3 * 22 + 11 = 87 points of height; separators add
// nothing to the width.
Size MenuContentView::menuSize() const {
    const platform::Font font = platform::Font::body();
    bool anyImage = false;
    double widest = 0;
    double height = 2 * verticalPadding;
    for (const auto& item : menu_->visibleItems()) {
        if (item->isSeparatorItem()) {
            height += separatorHeight;
            continue;
        }
        height += rowHeight;
        anyImage = anyImage || item->image().has_value();
        const std::string key = keyEquivalentText(*item);
        double width = TextMetrics::width(item->title(), font);
        width += key.empty() ? 0 : keyGap + TextMetrics::width(key, font);
        width += item->submenu() ? submenuColumn : 0;
        widest = std::max(widest, width);
    }
    // One image anywhere reserves the image column for the whole menu.
    const double leading = stateColumn + (anyImage ? imageColumn : 0);
    return {std::max(minimumWidth, leading + widest + trailingPadding), height};
}

std::vector<MenuContentView::Row> MenuContentView::rows() const {
    std::vector<Row> rows;
    const double width = frame().width;
    double y = verticalPadding;
    for (const auto& item : menu_->visibleItems()) {
        const double height = item->isSeparatorItem() ? separatorHeight : rowHeight;
        rows.push_back({item, Rect(0, y, width, height)});
        y += height;
    }
    return rows;
}

Size MenuContentView::measureContent(double widthLimit) const {
    (void)widthLimit;
    return menuSize();
}

std::optional<MenuContentView::Row> MenuContentView::rowAt(
    const platform::ApplicationEvent& event) const {
    const Point point = convertPointFrom(event.locationInWindow, nullptr);
    // A point in the padding above or below the rows matches none.
    for (const Row& row : rows()) {
        if (row.frame.contains(point)) {
            return row;
        }
    }
    return std::nullopt;
}

void MenuContentView::mouseMoved(const platform::ApplicationEvent& event) {
    const auto row = rowAt(event);
    // The menu is passed even without a row: the pointer is then in this menu but on no item.
    tracker_.pointerMoved(menu_.get(), row ? row->item : nullptr);
}

void MenuContentView::mouseDragged(const platform::ApplicationEvent& event) {
    mouseMoved(event);
}

void MenuContentView::mouseUp(const platform::ApplicationEvent& event) {
    if (const auto row = rowAt(event)) {
        // The row is a copy that shares ownership, so the item outlives any closing of menus
        // during this call.
        tracker_.itemClicked(*menu_, *row->item);
    }
}

}  // namespace quorvane::sim
