/*
 * Finds the labelled switches of a pane by walking another process's accessibility tree, and
 * answers from what it found while the tree still matches. refreshRows empties the cache, lets
 * visit gather pairs of heading and group from the windows, and passes a lone pair to readRows,
 * which stores rows, ambiguous labels and landmarks together at its end. ensureRows and currentRow
 * ask stillStands before walking again. row looks in the cache alone, so it needs an earlier
 * refresh, while read and isEnabled bypass the cache and query the control itself.
 */
#include "visibility/MenuBarSwitches.h"

#include <algorithm>

#include "base/Text.h"
#include "visibility/BackendError.h"

namespace quorvane {
namespace {

using platform::AXElement;
namespace ax = platform::ax;

bool isControlRole(std::string_view role) {
    return role == ax::checkBoxRole || role == ax::switchRole;
}

[[noreturn]] void fail(BackendError::Case which) {
    throw BackendError(which);
}

}  // namespace

MenuBarSwitches::MenuBarSwitches(platform::Accessibility& accessibility, Clock& clock,
                                 std::set<std::string, std::less<>> headings)
    : accessibility_(accessibility), clock_(clock), headings_(std::move(headings)) {}

// A missing attribute and one of another type both come back as an empty list, so callers cannot
// tell a failed query from an element that has no such relations.
std::vector<AXElement> MenuBarSwitches::elements(const AXElement& element,
                                                 std::string_view attribute) {
    const auto value = accessibility_.copyAttributeValue(element, attribute);
    const auto* list = value ? platform::valueAs<std::vector<AXElement>>(*value) : nullptr;
    return list ? *list : std::vector<AXElement>{};
}

std::string MenuBarSwitches::string(const AXElement& element, std::string_view attribute) {
    const auto value = accessibility_.copyAttributeValue(element, attribute);
    const auto* text = value ? platform::valueAs<std::string>(*value) : nullptr;
    return text ? *text : std::string();
}

std::string MenuBarSwitches::text(const AXElement& element) {
    for (const std::string_view attribute : {ax::value, ax::title, ax::description}) {
        const auto value = accessibility_.copyAttributeValue(element, attribute);
        const auto* found = value ? platform::valueAs<std::string>(*value) : nullptr;
        if (found) {
            std::string clean = text::trimmed(*found);
            // Blank text does not end the search: a value of "  " with the title "Clock" gives
            // "Clock".
            if (!clean.empty()) {
                return clean;
            }
        }
    }
    return {};
}

// The link may be declared from either end, and one end is enough. The title's own list is fetched
// only when the control does not name this title.
bool MenuBarSwitches::isTitle(const AXElement& title, const AXElement& control) {
    const auto named = accessibility_.copyAttributeValue(control, ax::titleUIElement);
    const auto* element = named ? platform::valueAs<AXElement>(*named) : nullptr;
    if (element && *element == title) {
        return true;
    }
    const auto served = elements(title, ax::servesAsTitleForUIElements);
    return std::find(served.begin(), served.end(), control) != served.end();
}

bool MenuBarSwitches::read(const AXElement& control) {
    const auto value = accessibility_.copyAttributeValue(control, ax::value);
    const auto* number = value ? platform::valueAs<double>(*value) : nullptr;
    // Exactly 0 and 1 are accepted. A missing value, a value of another type or a number such as 2
    // throws rather than being rounded to on or off.
    if (!number || (*number != 0 && *number != 1)) {
        fail(BackendError::Case::unreadable);
    }
    return *number == 1;
}

bool MenuBarSwitches::isEnabled(const AXElement& control) {
    const auto value = accessibility_.copyAttributeValue(control, ax::enabled);
    if (!value) {
        return false;
    }
    // The attribute may arrive as a boolean or as a number, where anything but 0 means enabled. A
    // missing attribute or another type counts as disabled.
    if (const auto* flag = platform::valueAs<bool>(*value)) {
        return *flag;
    }
    const auto* number = platform::valueAs<double>(*value);
    return number && *number != 0;
}

// Heading, group and children stay, so stillStands can still say yes afterwards; currentRow then
// finds no row and walks again.
void MenuBarSwitches::forgetRows() {
    rows_.clear();
    ambiguousLabels_.clear();
}

void MenuBarSwitches::forget() {
    forgetRows();
    section_.reset();
    heading_.reset();
    sectionChildren_.clear();
}

void MenuBarSwitches::refreshRows(std::int32_t pid) {
    // Emptying the cache first means that a walk that throws leaves nothing behind, and the next
    // ensureRows starts over instead of reusing old rows.
    forget();
    const AXElement application = accessibility_.createApplication(pid);
    accessibility_.setMessagingTimeout(application, messagingTimeout);
    Walk walk;
    walk.deadline = clock_.now() + timeLimit;
    for (const AXElement& window : elements(application, ax::windows)) {
        visit(walk, window, 0);
    }
    // A spent budget or deadline fails even with one candidate, because the part not walked could
    // hold a second. The budget must stay above 0, so visiting exactly 3500 elements already
    // fails.
    if (walk.budget <= 0 || clock_.now() > walk.deadline || walk.candidates.size() != 1) {
        fail(BackendError::Case::structure);
    }
    const auto& [heading, group] = walk.candidates.front();
    readRows(heading, group);
}

void MenuBarSwitches::visit(Walk& walk, const AXElement& element, int depth) {
    // Windows start at depth 0, so levels 0 to 24 are visited. Deeper elements are skipped without
    // failing the walk, unlike a spent budget or deadline, which refreshRows turns into an error.
    if (depth > depthLimit || walk.budget <= 0 || clock_.now() > walk.deadline) {
        return;
    }
    --walk.budget;
    const auto children = elements(element, ax::children);
    if (string(element, ax::role) == ax::scrollAreaRole) {
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (string(children[i], ax::role) != ax::headingRole ||
                !headings_.contains(text(children[i]))) {
                continue;
            }
            for (std::size_t j = i + 1; j < children.size(); ++j) {
                const std::string role = string(children[j], ax::role);
                // The next heading closes the section, so a group belongs to the nearest heading
                // before it: in the order known heading, other heading, group, the known heading
                // gets no pair.
                if (role == ax::headingRole) {
                    break;
                }
                if (role == ax::groupRole) {
                    walk.candidates.emplace_back(children[i], children[j]);
                    break;
                }
            }
        }
    }
    for (const AXElement& child : children) {
        // A group already taken as a candidate is not entered, which saves budget for the rest of
        // the tree. The pairs of this scroll area were added above, so its own groups are
        // recognised here.
        const bool found = std::any_of(walk.candidates.begin(), walk.candidates.end(),
                                       [&child](const auto& pair) { return pair.second == child; });
        if (!found) {
            visit(walk, child, depth + 1);
        }
    }
}

// Works on local containers and assigns the members after the last check, so no throw leaves half
// a section stored. Children without a control role are passed over unless they stand right before
// a control, where they must be its title.
void MenuBarSwitches::readRows(const AXElement& heading, const AXElement& group) {
    const auto children = elements(group, ax::children);
    std::map<std::string, Row, std::less<>> rows;
    std::set<std::string> duplicates;
    bool anyControl = false;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const AXElement& control = children[i];
        if (!isControlRole(string(control, ax::role))) {
            continue;
        }
        anyControl = true;
        // A control in first place has no title before it, and i - 1 would wrap around.
        if (i == 0) {
            fail(BackendError::Case::structure);
        }
        const AXElement& title = children[i - 1];
        // Standing next to each other is not proof enough: the static text must also be linked to
        // this control.
        if (string(title, ax::role) != ax::staticTextRole || !isTitle(title, control)) {
            fail(BackendError::Case::structure);
        }
        std::string label = text(title);
        if (label.empty()) {
            fail(BackendError::Case::structure);
        }
        // Must come before the insertion, which moves the label away and would make the test true
        // for each row.
        if (rows.contains(label)) {
            duplicates.insert(label);
        }
        rows.insert_or_assign(std::move(label), Row{title, control});
    }
    if (children.empty() || !anyControl) {
        fail(BackendError::Case::structure);
    }
    // Erased after the loop, not on sight: with three switches of one label, an early erase would
    // let the third back in as if it were unique.
    for (const std::string& label : duplicates) {
        rows.erase(label);
    }
    rows_ = std::move(rows);
    ambiguousLabels_ = std::move(duplicates);
    heading_ = heading;
    section_ = group;
    sectionChildren_ = children;
}

// Checks the landmarks against the live tree without reading the rows' labels; currentRow does
// that for the one row it returns.
bool MenuBarSwitches::stillStands() {
    if (!section_ || !heading_ || !headings_.contains(text(*heading_))) {
        return false;
    }
    const auto parent = accessibility_.copyAttributeValue(*heading_, ax::parent);
    const auto* up = parent ? platform::valueAs<AXElement>(*parent) : nullptr;
    if (!up) {
        return false;
    }
    const auto siblings = elements(*up, ax::children);
    const auto at = std::find(siblings.begin(), siblings.end(), *heading_);
    if (at == siblings.end()) {
        return false;
    }
    // Applies the pairing rule of visit again: a heading or group newly placed between the two is
    // found first and voids the cache.
    const auto next = std::find_if(std::next(at), siblings.end(), [this](const AXElement& e) {
        const std::string role = string(e, ax::role);
        return role == ax::groupRole || role == ax::headingRole;
    });
    // The lists are compared in order, so an added, removed or moved child voids the cache too.
    return next != siblings.end() && *next == *section_ &&
           elements(*section_, ax::children) == sectionChildren_;
}

void MenuBarSwitches::ensureRows(std::int32_t pid) {
    if (!stillStands()) {
        refreshRows(pid);
    }
}

MenuBarSwitches::Row MenuBarSwitches::currentRow(std::int32_t pid, const std::string& label) {
    ensureRows(pid);
    if (const auto found = rows_.find(label); found != rows_.end()) {
        const Row& candidate = found->second;
        // The same elements may show another label by now, which stillStands does not notice, so
        // text and link are read again before the row is handed out.
        if (text(candidate.title) == label && isTitle(candidate.title, candidate.control)) {
            return candidate;
        }
    }
    // ensureRows may have walked just before, so asking for an absent label can cost two walks
    // before `missing` is thrown.
    refreshRows(pid);
    return row(label);
}

MenuBarSwitches::Row MenuBarSwitches::row(const std::string& label) const {
    // Asked first because readRows took these labels out of the rows; otherwise they would be
    // reported as missing.
    if (ambiguousLabels_.contains(label)) {
        fail(BackendError::Case::ambiguous);
    }
    const auto found = rows_.find(label);
    if (found == rows_.end()) {
        fail(BackendError::Case::missing);
    }
    return found->second;
}

}  // namespace quorvane
