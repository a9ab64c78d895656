#pragma once

// Mirrors the menu of another application's extra as a menu of this application: walks the
// extra's Accessibility menu, builds a menu with the same titles, enabled states, check marks,
// separators and submenus, pops it up under the picked tile and answers the element of the
// command the user chose. The caller presses it.
//
// The walk is bounded (nesting depth 0 to 7, 180 menu items over all levels, 0.55 s from the
// object's creation, 0.08 s for every single request) and all or nothing: anything it cannot
// mirror faithfully makes the whole menu unavailable, and choose() answers that nothing was
// presented. The deadline is looked at before each element, so the walk overruns it by at
// most one element's requests.
//
// One instance serves one pick. Main thread only: the walk's requests block the loop thread,
// which is why they are bounded. Cancelling the choosing task closes the menu.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "base/Clock.h"
#include "base/Geometry.h"
#include "base/Task.h"
#include "base/Time.h"
#include "platform/Accessibility.h"
#include "platform/Menu.h"
#include "platform/UserInterface.h"

namespace quorvane {

class ShelfActionMenu : public platform::MenuTarget,
                        public std::enable_shared_from_this<ShelfActionMenu> {
  public:
    struct Services {
        platform::Accessibility& accessibility;
        platform::UserInterface& ui;
        const Clock& clock;
    };

    static constexpr int maxDepth = 7;
    static constexpr int elementBudget = 180;
    static constexpr Duration walkLimit = seconds(0.55);
    static constexpr float messagingTimeout = 0.08f;
    // The action every mirrored command sends.
    static constexpr std::string_view chooseAction = "chooseItem:";

    struct Choice {
        // Whether the menu was shown at all.
        bool presented = false;
        // The chosen command's element; none when the menu was dismissed without a choice.
        std::optional<platform::AXElement> command;
    };

    // The walk's time starts now.
    static std::shared_ptr<ShelfActionMenu> create(Services services);
    ShelfActionMenu(const ShelfActionMenu&) = delete;
    ShelfActionMenu& operator=(const ShelfActionMenu&) = delete;

    // Builds the menu from `menu` (an "AXMenu" element) and, when it has a command to choose,
    // pops it up with its top-left corner at `at` (screen coordinates, bottom-left origin) and
    // waits until it closes.
    Task<Choice> choose(platform::AXElement menu, Point at);

    // The action of every mirrored command.
    void performAction(std::string_view action, platform::MenuItem& sender) override;

  private:
    explicit ShelfActionMenu(Services services);

    // One level of the walk; none when anything on it or below cannot be mirrored.
    std::shared_ptr<platform::Menu> build(const platform::AXElement& element, int depth);
    // The mirrored item for one child of a menu; none when it cannot be mirrored.
    std::shared_ptr<platform::MenuItem> buildItem(const platform::AXElement& child, int depth);
    bool pastDeadline() const { return services_.clock.now() >= deadline_; }

    Services services_;
    // The element each pressable command stands for.
    std::map<const platform::MenuItem*, platform::AXElement> commands_;
    int remaining_ = elementBudget;
    TimePoint deadline_;
    std::optional<platform::AXElement> selection_;
};

}  // namespace quorvane
