/*
 * Answers an attribute read in layers: the scenario's failures and reported values first, then a
 * reader chosen by name from a table, then the value stored in the element. The read method
 * gathers what a reader needs in a Subject and calls the one whose name matches. A reader
 * answering none passes the question on to the stored value, while an error it answers is final.
 * Nothing is cached, so frames and texts follow the world as it is at the moment of the call.
 */
#include "sim/ax/AttributeTable.h"

#include <optional>

#include "sim/ax/SimElementReference.h"

namespace quorvane::sim {
namespace {

using platform::AXElement;
using platform::AXError;
using platform::AXResult;
using platform::AXValue;

// What one attribute read sees.
struct Subject {
    // These are references into the world, so a subject must not outlive the read, nor the lock
    // held around it.
    const AttributeTable::Sources& world;
    const Element& element;
    const ApplicationState& application;
    const StatusItemState* item;  // the live status item the element belongs to, if any
    // Needed by readers that serve several names, as itemText does.
    std::string_view attribute;
};

// Answers the attribute, or none to let the element's stored value answer it.
using Reader = std::optional<AXResult> (*)(const Subject&);

// Says that the attribute exists but has nothing in it, as opposed to attributeUnsupported, which
// the readers for application attributes give other kinds of element.
AXResult missing() {
    return std::unexpected(AXError::noValue);
}

AXResult text(const std::optional<std::string>& value) {
    return value ? AXResult(AXValue(*value)) : missing();
}

std::optional<AXResult> role(const Subject& s) {
    return AXValue(s.element.role);
}

std::optional<AXResult> parent(const Subject& s) {
    // The parent is looked up so that no handle is given out for an element that is not in the
    // tree.
    if (!s.world.elements.find(s.element.parent)) {
        return missing();
    }
    return AXValue(SimElementReference::handle(s.element.parent));
}

std::optional<AXResult> children(const Subject& s) {
    std::vector<AXElement> result;
    for (std::uint64_t child : s.element.children) {
        const Element* entry = s.world.elements.find(child);
        // An identifier without an entry in the tree is left out rather than failing the whole
        // list.
        if (!entry) {
            continue;
        }
        // Hidden status items are not in the tree, nor the groups around them.
        if (entry->kind == ElementKind::group || entry->kind == ElementKind::statusItem) {
            // A group is judged by the status item it belongs to, so both disappear together. An
            // owner that no longer exists counts as hidden.
            const StatusItemState* owner = s.world.menuBar.item(entry->statusItem);
            if (!owner || !owner->visible) {
                continue;
            }
        }
        result.push_back(SimElementReference::handle(child));
    }
    return AXValue(std::move(result));
}

// Attributes only the application element has.
std::optional<AXResult> extrasMenuBar(const Subject& s) {
    if (s.element.kind != ElementKind::application) {
        return std::unexpected(AXError::attributeUnsupported);
    }
    // An application without this bar answers no value, which differs from the unsupported error
    // above.
    if (!s.application.extrasBar) {
        return missing();
    }
    return AXValue(SimElementReference::handle(s.application.extrasBar));
}

std::optional<AXResult> mainMenuBar(const Subject& s) {
    if (s.element.kind != ElementKind::application) {
        return std::unexpected(AXError::attributeUnsupported);
    }
    return AXValue(SimElementReference::handle(s.application.mainMenuBar));
}

std::optional<AXResult> windows(const Subject& s) {
    if (s.element.kind != ElementKind::application) {
        return std::unexpected(AXError::attributeUnsupported);
    }
    std::vector<AXElement> result;
    for (const WindowEntry& window : s.world.windows.all()) {
        // Windows without an element of their own cannot be handed out and are skipped.
        if (window.owner == s.element.pid && window.element) {
            result.push_back(SimElementReference::handle(window.element));
        }
    }
    return AXValue(std::move(result));
}

// Where the element is now, for the kinds whose frame the world decides.
std::optional<Rect> liveFrame(const Subject& s) {
    const auto& displays = s.world.displays;
    switch (s.element.kind) {
        case ElementKind::statusItem:
        case ElementKind::group:
        case ElementKind::inner:
            // The group and the inner element have no frame of their own here: all three kinds
            // share the item's. A hidden item, or one not yet placed, has none.
            if (s.item && s.item->visible && s.item->frame) {
                return s.item->frame;
            }
            return std::nullopt;
        case ElementKind::window:
            if (const auto window = s.world.windows.find(s.element.window)) {
                return window->frame;
            }
            return std::nullopt;
        case ElementKind::mainMenuItem: {
            // Menu titles are laid out for the frontmost application alone, so the items of any
            // other have no live frame.
            if (s.element.pid != s.world.applications.frontmostPid() || displays.empty()) {
                return std::nullopt;
            }
            const auto titles = s.world.menuBar.menuTitles(displays.menuBarScreen());
            const auto index = static_cast<std::size_t>(s.element.menuIndex);
            // The index is checked against the titles there are now: with five titles, index 4 has
            // a frame and index 5 has none.
            return index < titles.size() ? std::optional(titles[index].frame) : std::nullopt;
        }
        case ElementKind::mainMenuBar:
        case ElementKind::extrasBar:
            if (displays.empty()) {
                return std::nullopt;
            }
            // Both bars answer the same strip, that of the screen with the menu bar.
            return displays.strip(displays.menuBarScreen());
        default:
            return std::nullopt;
    }
}

// Without a live frame the stored value answers instead, so a hidden status item gives its stored
// position if it has one and otherwise no value. The size is answered the same way.
std::optional<AXResult> position(const Subject& s) {
    if (const auto frame = liveFrame(s)) {
        return AXValue(frame->origin());
    }
    return std::nullopt;
}

std::optional<AXResult> size(const Subject& s) {
    if (const auto frame = liveFrame(s)) {
        return AXValue(frame->size());
    }
    return std::nullopt;
}

// The texts of a status item. This application's items show their identifier and description
// only while they are accessibility elements, and have no title.
enum class OwnItems { answer, answerWhileElement, never };

struct ItemText {
    std::string_view attribute;
    // A pointer to the member, so that one function can read whichever text the row names.
    std::optional<std::string> StatusItemState::*field;
    OwnItems own;
};

// A name must be both here and in the readers table to be answered from the item's state.
constexpr ItemText itemTexts[] = {
    {"AXIdentifier", &StatusItemState::identifier, OwnItems::answerWhileElement},
    {"AXTitle", &StatusItemState::title, OwnItems::never},
    {"AXDescription", &StatusItemState::description, OwnItems::answerWhileElement},
    {"AXHelp", &StatusItemState::help, OwnItems::answer},
};

// Also requires the item to be live; an element whose item is gone falls back to its stored
// values.
bool isStatusItem(const Subject& s) {
    return s.element.kind == ElementKind::statusItem && s.item;
}

std::optional<AXResult> itemText(const Subject& s) {
    if (!isStatusItem(s)) {
        return std::nullopt;
    }
    for (const ItemText& row : itemTexts) {
        if (row.attribute != s.attribute) {
            continue;
        }
        // For an own item that is not an accessibility element, the identifier, title and
        // description are hidden and the help is still answered. Once it is one, only the title
        // stays hidden.
        const bool hidden =
            s.item->own &&
            (row.own == OwnItems::never ||
             (row.own == OwnItems::answerWhileElement && !s.item->accessibilityElement));
        // Hidden answers no value outright instead of none, so that a stored value cannot show
        // through.
        return hidden ? missing() : text(s.item->*row.field);
    }
    return std::nullopt;
}

std::optional<AXResult> enabled(const Subject& s) {
    return isStatusItem(s) ? std::optional<AXResult>(AXValue(true)) : std::nullopt;
}

// Settings' switches answer the system's setting, whichever instance shows them.
std::optional<AXResult> switchValue(const Subject& s) {
    if (s.element.kind != ElementKind::settingsSwitch) {
        return std::nullopt;
    }
    return AXValue(s.world.settings.value(s.element.control));
}

// The names are compared in order and the search ends at the first match, so a second row for the
// same name would not be reached.
constexpr std::pair<std::string_view, Reader> readers[] = {
    {"AXRole", role},
    {"AXParent", parent},
    {"AXChildren", children},
    {"AXExtrasMenuBar", extrasMenuBar},
    {"AXMenuBar", mainMenuBar},
    {"AXWindows", windows},
    {"AXPosition", position},
    {"AXSize", size},
    {"AXIdentifier", itemText},
    {"AXTitle", itemText},
    {"AXDescription", itemText},
    {"AXHelp", itemText},
    {"AXEnabled", enabled},
    {"AXValue", switchValue},
};

AXResult stored(const Element& element, std::string_view attribute) {
    if (auto value = element.values.find(attribute); value != element.values.end()) {
        return value->second;
    }
    return missing();
}

}  // namespace

AXResult AttributeTable::read(const Sources& world, std::uint64_t id, std::string_view attribute) {
    // The system-wide element is not looked up in the tree; its role is all it answers.
    if (id == SimElementReference::systemWide) {
        return attribute == "AXRole" ? AXResult(AXValue(std::string("AXSystemWide"))) : missing();
    }
    const Element* element = world.elements.find(id);
    if (!element) {
        return std::unexpected(AXError::invalidUIElement);
    }
    // Failures and reported values come before the check that the application runs, so they also
    // answer for an element whose application has ended. If an attribute has both, the failure
    // wins.
    if (auto failure = element->failures.find(attribute); failure != element->failures.end()) {
        return std::unexpected(failure->second);
    }
    if (auto reported = element->reported.find(attribute); reported != element->reported.end()) {
        return reported->second;
    }
    const ApplicationState* application = world.applications.running(element->pid);
    // An element may still be in the tree when its application no longer runs; it is then treated
    // as invalid.
    if (!application) {
        return std::unexpected(AXError::invalidUIElement);
    }
    // Null both for an element without a status item and for one whose item no longer exists.
    const StatusItemState* item =
        element->statusItem ? world.menuBar.item(element->statusItem) : nullptr;
    const Subject subject{world, *element, *application, item, attribute};
    for (const auto& [name, reader] : readers) {
        if (name == attribute) {
            if (auto answer = reader(subject)) {
                return *answer;
            }
            // The matching reader left the question open, so the search stops and the stored value
            // answers.
            break;
        }
    }
    return stored(*element, attribute);
}

}  // namespace quorvane::sim
