#pragma once

// The shelf panel's content: a translucent view holding a scroll view whose flipped document
// view shows the listed items as a grid of 40-point icon buttons, 46 points apart inside a
// 12-point margin, and under the grid an optional status text (loading, empty, or a message)
// of at most three lines. configure() rebuilds everything and answers the size the panel must
// take; a grid taller than the room given scrolls vertically.
//
// Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Geometry.h"
#include "base/StringTable.h"
#include "items/NativeMenuItem.h"
#include "platform/Containers.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/UserInterface.h"
#include "platform/Workspace.h"

namespace quorvane {

// Whether the shelf is still looking for its items.
enum class ShelfLoading { finished, inProgress };

class ShelfContentView {
  public:
    struct Services {
        platform::UserInterface& ui;
        platform::Graphics& graphics;
        platform::Workspace& workspace;
        const StringTable& strings;
    };

    static constexpr double tileSize = 40;
    static constexpr double tilePitch = 46;
    static constexpr double margin = 12;
    static constexpr double iconSize = 24;
    static constexpr double statusMinimumWidth = 248;
    static constexpr double statusHeight = 54;
    static constexpr double statusTextHeight = 46;
    static constexpr double statusGap = 8;
    static constexpr int statusLines = 3;
    static constexpr double cornerRadius = 12;
    static constexpr std::string_view itemIdentifierPrefix = "Quorvane.hiddenItem.";
    static constexpr std::string_view statusIdentifier = "Quorvane.hiddenItemsStatus";

    // Where everything goes for a number of items.
    struct Geometry {
        std::size_t columns = 1;
        std::size_t rows = 0;
        bool showsStatus = false;
        double gridHeight = 0;
        double gap = 0;
        double width = 0;
        double contentHeight = 0;
        double visibleHeight = 0;

        friend bool operator==(const Geometry&, const Geometry&) = default;
    };
    // `wantsStatus`: loading, or a message to show. With no items the status always shows.
    // `maxWidth` must leave room for one column (64 points or more).
    static Geometry measure(std::size_t count, bool wantsStatus, double maxWidth, double maxHeight);

    // Each item's tool tip and accessibility label: its presentation's detail, or its title
    // (after the application's name for a plain application icon with another name), with
    // " · " and "j of k" after each of k > 1 equal labels.
    static std::vector<std::string> labels(const std::vector<NativeMenuItem>& items,
                                           const StringTable& strings);

    explicit ShelfContentView(Services services);

    const std::shared_ptr<platform::VisualEffectView>& view() const { return view_; }

    // Rebuilds the content; every item button gets `action` and its index as its tag. Answers
    // the panel's size.
    Size configure(const std::vector<NativeMenuItem>& items, ShelfLoading loading,
                   const std::optional<std::string>& message, double maxWidth, double maxHeight,
                   const platform::Button::Action& action);

  private:
    std::shared_ptr<platform::Button> makeItemButton(const NativeMenuItem& item,
                                                     const std::string& label, std::size_t index,
                                                     const Geometry& geometry,
                                                     const platform::Button::Action& action);
    std::shared_ptr<platform::Label> makeStatusText(std::string text, const Geometry& geometry);
    std::shared_ptr<platform::ScrollView> makeScrollView(const Geometry& geometry);

    Services services_;
    std::shared_ptr<platform::VisualEffectView> view_;
};

}  // namespace quorvane
