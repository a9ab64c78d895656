/*
 * Keeps the windows, popups and menus of the other simulated applications in the shared window
 * list, pairing each entry with a window element in the element tree. Opening fills an entry and
 * an element that refer to each other, then adds the entry and brings it to the front; close()
 * removes both, and the other closing methods go through it. Pressing a status item opens or
 * closes its popup, and clicking a menu row records the choice and closes the owner's popups. This
 * application's own windows are in the same list, so the methods here filter them out.
 */
#include "sim/windows/ForeignWindows.h"

#include <algorithm>
#include <stdexcept>

namespace quorvane::sim {
namespace {

// A popup without a size of its own is a menu: this wide, with rows of these heights.
constexpr double menuWidth = 220;
// Half lies above the first row and half below the last: two items with a separator between them
// make a menu 10 + 22 + 11 + 22 = 65 high.
constexpr double menuPadding = 10;
constexpr double menuRowHeight = 22;
constexpr double menuSeparatorHeight = 11;

// A missing attribute and one of another type both read as empty, so callers cannot tell them from
// an empty text.
std::string textValue(const Element& element, std::string_view attribute) {
    if (const auto found = element.values.find(attribute); found != element.values.end()) {
        if (const auto* text = platform::valueAs<std::string>(found->second)) {
            return *text;
        }
    }
    return {};
}

// Anything but a stored true reads as false, so a menu item without "AXEnabled" counts as
// disabled.
bool boolValue(const Element& element, std::string_view attribute) {
    if (const auto found = element.values.find(attribute); found != element.values.end()) {
        if (const auto* value = platform::valueAs<bool>(found->second)) {
            return *value;
        }
    }
    return false;
}

}  // namespace

ForeignWindows::ForeignWindows(WindowList& list, Displays& displays, Applications& applications,
                               MenuBar& menuBar, ElementTree& elements, Identifiers& identifiers,
                               Scheduler& scheduler)
    : list_(list),
      displays_(displays),
      applications_(applications),
      menuBar_(menuBar),
      elements_(elements),
      identifiers_(identifiers),
      scheduler_(scheduler) {}

// Falls back to the process number in decimal when the application is not running or has no name
// to show.
std::string ForeignWindows::ownerName(std::int32_t pid) const {
    const ApplicationState* application = applications_.running(pid);
    return application ? application->shownName().value_or(std::to_string(pid))
                       : std::to_string(pid);
}

std::uint32_t ForeignWindows::addWindow(std::int32_t pid, platform::WindowLevel level, Rect bounds,
                                        std::string title) {
    const ApplicationState* application = applications_.running(pid);
    // The result 0 tells the caller that no window was made: the process is not running, or it is
    // this application.
    if (!application || application->isThis()) {
        return 0;
    }
    WindowEntry entry;
    entry.number = identifiers_.nextWindowNumber();
    entry.owner = pid;
    entry.ownerName = ownerName(pid);
    entry.level = level;
    entry.frame = bounds;
    entry.title = title;
    Element& element = elements_.add(ElementKind::window, pid, application->element, "AXWindow");
    element.window = entry.number;
    element.values["AXTitle"] = std::move(title);
    entry.element = element.id;
    // Kept aside because the entry is moved into the list on the next line.
    const std::uint32_t number = entry.number;
    list_.add(std::move(entry));
    list_.orderFront(number);
    return number;
}

// Does nothing for an unknown number or a window of this application, so closing twice is
// harmless. The element goes first, while the entry that names it is still listed.
void ForeignWindows::close(std::uint32_t number) {
    const auto entry = list_.find(number);
    if (entry && !entry->ownedByThisApplication) {
        elements_.remove(entry->element);
        list_.remove(number);
    }
}

// Collects the numbers before anything is closed, because close() changes the list and callers
// could not remove entries while walking it.
std::vector<std::uint32_t> ForeignWindows::numbersWhere(const WindowList::Filter& test) const {
    std::vector<std::uint32_t> numbers;
    for (const WindowEntry& entry : list_.all()) {
        if (!entry.ownedByThisApplication && test(entry)) {
            numbers.push_back(entry.number);
        }
    }
    return numbers;
}

void ForeignWindows::closeWindowsOf(std::int32_t pid) {
    for (std::uint32_t number :
         numbersWhere([pid](const WindowEntry& entry) { return entry.owner == pid; })) {
        close(number);
    }
}

void ForeignWindows::closeAllPopups() {
    for (std::uint32_t number :
         numbersWhere([](const WindowEntry& entry) { return entry.isPopup(); })) {
        close(number);
    }
}

void ForeignWindows::closePopupsOf(std::int32_t pid) {
    for (std::uint32_t number : numbersWhere(
             [pid](const WindowEntry& entry) { return entry.isPopup() && entry.owner == pid; })) {
        close(number);
    }
}

std::vector<WindowEntry> ForeignWindows::windows() const {
    std::vector<WindowEntry> result = list_.all();
    std::erase_if(result, [](const WindowEntry& entry) { return entry.ownedByThisApplication; });
    return result;
}

// The id of the status item whose popup is in front, or 0 when no popup is open.
std::uint64_t ForeignWindows::openPopupOwner() const {
    // The last opened: the frontmost.
    for (const WindowEntry& entry : windows()) {
        if (entry.isPopup()) {
            return entry.popupOf;
        }
    }
    return 0;
}

std::vector<platform::WindowInfo> ForeignWindows::popups() const {
    std::vector<platform::WindowInfo> result;
    for (const WindowEntry& entry : windows()) {
        if (entry.isPopup()) {
            result.push_back(
                {entry.number, entry.owner, std::nullopt, entry.level, entry.frame, true});
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Presses, popups and menus

void ForeignWindows::press(StatusItemState& item, PressedBy pressedBy) {
    // An item of this application never opens a popup here: an accessibility press sends its
    // action, and any other kind of press is ignored.
    if (item.own) {
        if (pressedBy == PressedBy::accessibility) {
            menuBar_.sendAction(item, std::nullopt);
        }
        return;
    }
    const auto open =
        numbersWhere([&item](const WindowEntry& entry) { return entry.popupOf == item.id; });
    // A second press on the same item only closes what the first one opened.
    if (!open.empty()) {
        close(open.front());
        return;
    }
    openPopup(item);
}

// Lays the rows out from the menu's own top-left corner, not in screen coordinates. Item,
// separator and item start at 5, 27 and 38 and end at 60, which leaves the lower 5 of padding. A
// child no longer in the element tree is skipped and takes no height.
std::vector<ForeignMenuRow> ForeignWindows::menuRows(const Element& menu, double width) const {
    std::vector<ForeignMenuRow> rows;
    double y = menuPadding / 2;
    for (std::uint64_t child : menu.children) {
        const Element* item = elements_.find(child);
        if (!item) {
            continue;
        }
        ForeignMenuRow row;
        row.element = item->id;
        row.separator = item->separator;
        row.title = textValue(*item, "AXTitle");
        row.mark = textValue(*item, "AXMenuItemMarkChar");
        row.enabled = !item->separator && boolValue(*item, "AXEnabled");
        row.hasSubmenu = !item->children.empty();
        const double height = item->separator ? menuSeparatorHeight : menuRowHeight;
        row.frame = Rect(0, y, width, height);
        y += height;
        rows.push_back(std::move(row));
    }
    return rows;
}

void ForeignWindows::openPopup(StatusItemState& item) {
    const Element* menu = elements_.find(item.menu);
    const ApplicationState* application = applications_.running(item.pid);
    if ((!item.popup && !menu) || !application) {
        return;  // Pressing it opens nothing.
    }
    // Comes after the check above, so a press that opens nothing leaves the popups of other items
    // open.
    closeAllPopups();
    WindowEntry entry;
    entry.role = WindowRole::popup;
    double width = menuWidth;
    double height = menuPadding;
    if (item.popup) {
        width = item.popup->width;
        height = item.popup->height;
    } else {
        entry.menuRows = menuRows(*menu, width);
        for (const ForeignMenuRow& row : entry.menuRows) {
            height += row.frame.height;
        }
    }
    // Under the item, kept on its display, just below the menu bar.
    Rect bounds(item.frame ? item.frame->minX() : 0, 0, width, height);
    if (!displays_.empty()) {
        const std::size_t screen = displays_.menuBarScreen();
        const Rect& frame = displays_.screens()[screen].frame;
        // On a screen from 0 to 1000, a menu 220 wide under an item at 900 moves left to 780. The
        // inner maximum keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a popup wider than the screen starts at its left edge.
        bounds.x = std::clamp(bounds.x, frame.minX(), std::max(frame.minX(), frame.maxX() - width));
        bounds.y = frame.minY() + displays_.stripHeight(screen);
    }
    entry.number = identifiers_.nextWindowNumber();
    entry.owner = item.pid;
    entry.ownerName = ownerName(item.pid);
    entry.level = platform::windowLevel::popUpMenu;
    entry.frame = bounds;
    entry.popupOf = item.id;
    Element& element =
        elements_.add(ElementKind::window, item.pid, application->element, "AXWindow");
    element.window = entry.number;
    entry.element = element.id;
    const std::uint32_t number = entry.number;
    list_.add(std::move(entry));
    list_.orderFront(number);
    if (item.popup && item.popup->closeAfter) {
        // The task carries the number rather than the entry, so if the popup has gone by then,
        // close() finds nothing to do. It also carries this object, which must still exist when
        // the task runs.
        scheduler_.postDelayedUnderLock(seconds(*item.popup->closeAfter),
                                        [this, number] { close(number); });
    }
}

void ForeignWindows::clickPopup(const WindowEntry& popup, Point point) {
    // Row frames count from the popup's corner: with the popup at (780, 24), a click at (790, 54)
    // becomes (10, 30). Padding, separators, disabled rows and rows with a submenu do nothing and
    // leave the menu open.
    const Point inside{point.x - popup.frame.minX(), point.y - popup.frame.minY()};
    for (const ForeignMenuRow& row : popup.menuRows) {
        if (row.frame.contains(inside) && row.enabled && !row.hasSubmenu) {
            // The rows were copied when the menu opened, so the element is looked up again in case
            // it has been removed since.
            if (const Element* item = elements_.find(row.element)) {
                chooseMenuItem(*item);
            }
            return;
        }
    }
}

void ForeignWindows::chooseMenuItem(const Element& menuItem) {
    // The record names the owner by its name, else by its bundle identifier, else by its process
    // number.
    std::string owner = std::to_string(menuItem.pid);
    if (const ApplicationState* application = applications_.running(menuItem.pid)) {
        owner = application->name.value_or(application->bundleIdentifier.value_or(owner));
    }
    chosenMenuItems_.push_back(owner + ": " + textValue(menuItem, "AXTitle"));
    closePopupsOf(menuItem.pid);
}

// Follows the titles down from a row, one submenu per title, and throws std::invalid_argument at
// the first step that fails. With no titles the row itself is the result. Only items reached by a
// title are checked for being enabled, not the starting row.
const Element& ForeignWindows::submenuItem(std::uint64_t row,
                                           const std::vector<std::string>& titles) const {
    const Element* current = elements_.find(row);
    for (const std::string& title : titles) {
        // An item's first child is the menu that holds its sub-items, so each title goes down two
        // levels of the tree.
        const Element* menu = current && !current->children.empty()
                                  ? elements_.find(current->children.front())
                                  : nullptr;
        if (!menu) {
            throw std::invalid_argument("the menu item \"" +
                                        (current ? textValue(*current, "AXTitle") : "") +
                                        "\" has no submenu");
        }
        // Cleared so that it is still null after the loop when no title matches; of several equal
        // titles the first wins.
        current = nullptr;
        for (std::uint64_t child : menu->children) {
            const Element* item = elements_.find(child);
            if (item && !item->separator && textValue(*item, "AXTitle") == title) {
                current = item;
                break;
            }
        }
        if (!current) {
            throw std::invalid_argument("the submenu has no item \"" + title + "\"");
        }
        if (!boolValue(*current, "AXEnabled")) {
            throw std::invalid_argument("the menu item \"" + title + "\" is disabled");
        }
    }
    // The result has to be an item that can be chosen, not one that opens a further menu. An
    // unknown row with no titles also ends here.
    if (!current || !current->children.empty()) {
        throw std::invalid_argument("the menu item \"" +
                                    (current ? textValue(*current, "AXTitle") : "") +
                                    "\" opens a submenu");
    }
    return *current;
}

void ForeignWindows::removeStatusItem(std::uint64_t id) {
    const StatusItemState* item = menuBar_.item(id);
    if (!item) {
        return;
    }
    // Closes the popups of all the owner's items, not just this one's, and does so before the
    // removal, while the item can still be read.
    closePopupsOf(item->pid);
    menuBar_.remove(id);
}

}  // namespace quorvane::sim
