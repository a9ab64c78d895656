#pragma once

// How the simulated user finds what a name stands for on screen. Without a scope, in this
// order, the first step that matches deciding:
//
//   1. a view of this application by its accessibility identifier
//   2. a status item by its Accessibility identifier, an extra by its title, or one of this
//      application's status items by its autosave name
//   3. a window of this application by its accessibility identifier
//   4. a status item by its label as the menu bar's text shows it (line breaks as spaces), or
//      as it stands
//   5. a view of this application by its accessibility label
//   6. a view of this application by its title (a button's title, a label's text)
//   7. a menu title of the frontmost application on the menu bar that holds the status items
//
// With a scope (the accessibility identifier of a view of this application, else of one of its
// windows) only the views inside it count, by identifier, accessibility label, then title.
// `close-button` and `miniaturize-button` name those buttons in the title bar of this
// application's key window, or with a scope of the window whose accessibility identifier or
// title the scope is.
// Only what is on screen counts: shown windows, views that are not hidden, status items on a
// display. A name that more than one thing matches at the step that decides is ambiguous.
//
// Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "base/Geometry.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class TargetLookup {
  public:
    struct Found {
        // Global, top-left origin.
        Rect frame;
        // The part not clipped away by a scroll view or a window; empty when none of it shows.
        Rect visible;
        // Whether a scroll view clips it (else only its window can).
        bool inScrollView = false;
    };

    TargetLookup(World& world, WindowServer& server) : world_(world), server_(server) {}

    // None when nothing of that name is on screen (in the scope). Throws UserActionError for
    // an ambiguous name, and for a scope that is not on screen or is ambiguous itself.
    std::optional<Found> find(std::string_view name, const std::optional<std::string>& scope);

  private:
    std::optional<Found> findAnywhere(std::string_view name);
    // The title bar button of the key window, or of the window the scope names.
    Found findTitleBarButton(SimWindow::TitleBarButton button,
                             const std::optional<std::string>& scope);
    SimWindow& titledWindow(const std::string& scope);
    std::optional<Found> findInside(std::string_view name, const std::string& scope);
    // The views inside the scope's view or window.
    std::vector<SimView*> scopeRoots(const std::string& scope);
    Found foundView(const SimView& view) const;

    World& world_;
    WindowServer& server_;
};

}  // namespace quorvane::sim
