/*
 * Turns a name into a rectangle on screen by trying one kind of match after another. find() first
 * takes out the two title bar names, then searches either everything on screen or only the views
 * that scopeRoots gathers. Each step collects its matches as Found values and hands them to
 * decide, which returns nothing, returns the single match or throws on several, so a step runs
 * only when those before it found nothing. The failures raised here are UserActionErrors, while a
 * name that simply matches nothing comes back as an empty optional.
 */
#include "sim/TargetLookup.h"

#include <functional>
#include <vector>

#include "base/Text.h"
#include "sim/UserActionError.h"
#include "sim/menubar/MenuBarRenderer.h"
#include "sim/windows/SimButton.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimWindow.h"

namespace quorvane::sim {
namespace {

using Found = TargetLookup::Found;
using ViewTest = std::function<bool(const SimView&)>;

// What the things one step found have in common, as a message says it.
constexpr std::string_view byViewIdentifier = "views have that accessibility identifier";
constexpr std::string_view byItemName = "status items have that identifier, title or autosave name";
constexpr std::string_view byWindowIdentifier = "windows have that accessibility identifier";
constexpr std::string_view byItemLabel = "status items have that label";
constexpr std::string_view byViewLabel = "views have that accessibility label";
constexpr std::string_view byViewTitle = "views have that title";
constexpr std::string_view byMenuTitle = "menu titles have that title";

// What one step of the lookup found decides when it found anything.
std::optional<Found> decide(std::string_view name, const std::optional<std::string>& scope,
                            const std::vector<Found>& found, std::string_view what) {
    // Several matches throw at once, even when a later step would have found exactly one. Two
    // views labelled "Save" make that name ambiguous although a single button has it as its title,
    // because titles are then never tried.
    if (found.size() > 1) {
        throw UserActionError(text::quotedExcerpt(name) + " is ambiguous" +
                              (scope ? " in " + text::quotedExcerpt(*scope) : std::string()) +
                              ": " + std::to_string(found.size()) + " " + std::string(what) +
                              " (tell them apart with in SCOPE, the identifier of a view or "
                              "window around the one meant)");
    }
    return found.empty() ? std::nullopt : std::optional(found.front());
}

// The lambda copies the string_view, not its characters, so a test is valid only while the
// caller's string lives. The callers below use each test within the call that made it.
ViewTest identifiedAs(std::string_view name) {
    return [name](const SimView& view) { return view.accessibilityIdentifier() == name; };
}

ViewTest labelledAs(std::string_view name) {
    return [name](const SimView& view) { return view.accessibilityLabel() == name; };
}

// What counts as a title depends on the concrete class: a button's title or a label's text. A view
// of another kind never matches, not even an empty name.
ViewTest titled(std::string_view name) {
    return [name](const SimView& view) {
        if (const auto* button = dynamic_cast<const SimButton*>(&view)) {
            return button->title() == name;
        }
        if (const auto* label = dynamic_cast<const SimLabel*>(&view)) {
            return label->text() == name;
        }
        return false;
    };
}

// Every shown view below `view`.
void collectBelow(const SimView& view, std::vector<SimView*>& found) {
    // Walks depth first, each parent before its children. A hidden child is skipped with its whole
    // subtree, so a view that is not itself hidden but sits inside a hidden one is left out. The
    // starting view is neither tested nor added. The raw pointers do not keep the views alive, so
    // the list must be used before the tree changes.
    for (const auto& child : view.children()) {
        if (!child->isHidden()) {
            found.push_back(child.get());
            collectBelow(*child, found);
        }
    }
}

}  // namespace

// Only views get a separately computed visible part. The other kinds of match put the same
// rectangle in both fields and leave inScrollView false.
Found TargetLookup::foundView(const SimView& view) const {
    return {server_.globalFrame(view), server_.globalVisibleFrame(view),
            view.enclosingScrollView() != nullptr};
}

std::optional<Found> TargetLookup::find(std::string_view name,
                                        const std::optional<std::string>& scope) {
    // These two names are reserved: they are compared before any lookup, so a view with such an
    // identifier cannot be reached by it. They also never give an empty result, since
    // findTitleBarButton returns a button or throws.
    if (name == "close-button") {
        return findTitleBarButton(SimWindow::TitleBarButton::close, scope);
    }
    if (name == "miniaturize-button") {
        return findTitleBarButton(SimWindow::TitleBarButton::miniaturize, scope);
    }
    return scope ? findInside(name, *scope) : findAnywhere(name);
}

SimWindow& TargetLookup::titledWindow(const std::string& scope) {
    std::vector<SimWindow*> found;
    for (const WindowEntry& entry : server_.windowsFrontToBack()) {
        const auto window = server_.window({entry.number});
        // One test covers both properties, so a window whose identifier and title both equal the
        // scope is counted once and is not ambiguous with itself.
        if (window && (window->accessibilityIdentifier() == scope || window->title() == scope)) {
            found.push_back(window.get());
        }
    }
    if (found.empty()) {
        throw UserActionError("no window with the identifier or title " +
                              text::quotedExcerpt(scope) + " is on screen");
    }
    if (found.size() > 1) {
        throw UserActionError(text::quotedExcerpt(scope) +
                              " is ambiguous as a scope: " + std::to_string(found.size()) +
                              " windows have that identifier or title");
    }
    return *found.front();
}

Found TargetLookup::findTitleBarButton(SimWindow::TitleBarButton button,
                                       const std::optional<std::string>& scope) {
    // Only the unscoped case can leave this null, when no window is key; titledWindow throws
    // instead of returning nothing.
    SimWindow* window = scope ? &titledWindow(*scope) : server_.focus().keyWindow();
    const std::string what =
        button == SimWindow::TitleBarButton::close ? "close button" : "miniaturize button";
    if (!window) {
        throw UserActionError("no window is key to click its " + what + " (name the window " +
                              "with in SCOPE, its identifier or title)");
    }
    // A button that has a frame but does not work is refused with the same message as one that is
    // absent.
    const auto frame = window->titleBarButtonFrame(button);
    if (!frame || !window->titleBarButtonWorks(button)) {
        throw UserActionError("the window " + text::quotedExcerpt(window->title()) + " has no " +
                              what);
    }
    // The frame is in the window's coordinates, so it goes to screen coordinates first and then to
    // the global ones Found uses.
    const Rect global = server_.toGlobal(window->convertRectToScreen(*frame));
    return {global, global};
}

std::optional<Found> TargetLookup::findAnywhere(std::string_view name) {
    const auto views = [this](const ViewTest& test) {
        std::vector<Found> found;
        for (const SimView* view : server_.findViews(test)) {
            found.push_back(foundView(*view));
        }
        return found;
    };
    if (auto found = decide(name, std::nullopt, views(identifiedAs(name)), byViewIdentifier)) {
        return found;
    }
    // Runs a pending layout before the items are read, so their frames and onScreen flags are
    // current. A match among the views returns earlier and never gets here.
    world_.layoutIfNeeded();
    std::vector<Found> items;
    for (const PlacedItem& item : world_.findItems(name)) {
        // Items off the display are dropped before the count, so of two items with the same name,
        // one pushed off the bar, the other is found without ambiguity.
        if (item.onScreen) {
            items.push_back({item.frame, item.frame});
        }
    }
    if (auto found = decide(name, std::nullopt, items, byItemName)) {
        return found;
    }
    std::vector<Found> windows;
    for (const WindowEntry& entry : server_.findWindows(name)) {
        windows.push_back({entry.frame, entry.frame});
    }
    if (auto found = decide(name, std::nullopt, windows, byWindowIdentifier)) {
        return found;
    }
    std::vector<Found> labelled;
    for (const PlacedItem& item : world_.statusItems()) {
        // With a label of "Disk", a line break and "42%", both "Disk 42%" and the text with its
        // line break match. The two tests share one condition, so an item that passes both still
        // counts once.
        if (item.onScreen && (MenuBarRenderer::lineLabel(item) == name || item.label == name)) {
            labelled.push_back({item.frame, item.frame});
        }
    }
    if (auto found = decide(name, std::nullopt, labelled, byItemLabel)) {
        return found;
    }
    if (auto found = decide(name, std::nullopt, views(labelledAs(name)), byViewLabel)) {
        return found;
    }
    if (auto found = decide(name, std::nullopt, views(titled(name)), byViewTitle)) {
        return found;
    }
    std::vector<Found> menus;
    for (const MenuBarView& bar : world_.menuBars()) {
        for (const MenuTitle& title : bar.menus) {
            // Each display's bar can list the same titles. Without the holdsStatusItems test,
            // "File" shown on two displays would be found twice and be ambiguous.
            if (bar.holdsStatusItems && title.title == name) {
                menus.push_back({title.frame, title.frame});
            }
        }
    }
    return decide(name, std::nullopt, menus, byMenuTitle);
}

// A view identifier takes precedence over a window's: one matching view settles the scope and
// windows are not looked at. A view scope leaves out the view itself, so one without shown
// children gives an empty list, and the search in it then finds nothing rather than throwing.
std::vector<SimView*> TargetLookup::scopeRoots(const std::string& scope) {
    const std::vector<SimView*> views = server_.findViews(identifiedAs(scope));
    std::vector<SimView*> inside;
    if (views.size() == 1) {
        collectBelow(*views.front(), inside);
        return inside;
    }
    if (views.size() > 1) {
        throw UserActionError(text::quotedExcerpt(scope) + " is ambiguous as a scope: " +
                              std::to_string(views.size()) + " " + std::string(byViewIdentifier));
    }
    const std::vector<WindowEntry> windows = server_.findWindows(scope);
    if (windows.size() > 1) {
        throw UserActionError(text::quotedExcerpt(scope) +
                              " is ambiguous as a scope: " + std::to_string(windows.size()) + " " +
                              std::string(byWindowIdentifier));
    }
    if (windows.empty()) {
        throw UserActionError("no view or window with the identifier " +
                              text::quotedExcerpt(scope) + " is on screen to look in");
    }
    const auto shown = server_.window({windows.front().number});
    SimWindow& window = *shown;
    // Lays the window out before its views are gathered, because foundView later reads their
    // frames.
    window.layoutIfNeeded();
    // collectBelow adds only what lies below its argument, so the root is added here to be
    // findable by name as well.
    inside.push_back(&window.root());
    collectBelow(window.root(), inside);
    return inside;
}

// The scope is resolved once and the same list serves all three steps. Passing the scope on to
// decide makes an ambiguity message say where the search took place.
std::optional<Found> TargetLookup::findInside(std::string_view name, const std::string& scope) {
    const std::vector<SimView*> inside = scopeRoots(scope);
    const auto views = [this, &inside](const ViewTest& test) {
        std::vector<Found> found;
        for (const SimView* view : inside) {
            if (test(*view)) {
                found.push_back(foundView(*view));
            }
        }
        return found;
    };
    if (auto found = decide(name, scope, views(identifiedAs(name)), byViewIdentifier)) {
        return found;
    }
    if (auto found = decide(name, scope, views(labelledAs(name)), byViewLabel)) {
        return found;
    }
    return decide(name, scope, views(titled(name)), byViewTitle);
}

}  // namespace quorvane::sim
