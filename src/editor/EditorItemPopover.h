#pragma once

// The popover a tile opens: for a movable item its title and a button for each of the visible
// and hidden sections it is not in (disabled while moves are not allowed); for a fixed item the
// lock and why it cannot move. One popover serves every tile; it shows beside one tile at a time
// and is brought up to date in place while it is open.
//
// Main thread only. Closing it, by the user or by a move button, reports the item it showed.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/StringTable.h"
#include "editor/EditorViewKit.h"
#include "items/NativeMenuItem.h"
#include "platform/Containers.h"
#include "platform/Controls.h"
#include "platform/Popover.h"

namespace quorvane {

class EditorItemPopover : public platform::PopoverDelegate,
                          public std::enable_shared_from_this<EditorItemPopover> {
  public:
    using Move = std::function<void(const std::string& id, NativeMenuSection section)>;
    using Closed = std::function<void(const std::string& id)>;

    static constexpr std::string_view moveVisibleIdentifier = "Quorvane.move.visible";
    static constexpr std::string_view moveHiddenIdentifier = "Quorvane.move.hidden";
    static constexpr double padding = 14;
    static constexpr double spacing = 10;
    static constexpr double fixedWidth = 260;

    static std::shared_ptr<EditorItemPopover> make(const EditorViewKit& kit,
                                                   const StringTable& strings, Move move,
                                                   Closed closed);
    EditorItemPopover(const EditorItemPopover&) = delete;
    EditorItemPopover& operator=(const EditorItemPopover&) = delete;
    ~EditorItemPopover() override;

    // Shows the item's popover beside `anchor`, or brings the open one up to date.
    void present(platform::View& anchor, const NativeMenuItem& item, const std::string& title,
                 bool enabled);
    void close();

    // platform::PopoverDelegate
    void popoverDidClose(platform::Popover& popover) override;

  private:
    EditorItemPopover(const EditorViewKit& kit, const StringTable& strings, Move move,
                      Closed closed);
    // The buttons hold the popover weakly, so they are made once it is shared.
    void build(const EditorViewKit& kit, const StringTable& strings);
    std::shared_ptr<platform::Button> moveButton(const EditorViewKit& kit, std::string title,
                                                 std::string_view identifier,
                                                 NativeMenuSection section);
    void configure(const NativeMenuItem& item, const std::string& title, bool enabled);

    Move move_;
    Closed closed_;
    std::shared_ptr<platform::Popover> popover_;
    std::shared_ptr<platform::StackView> content_;
    std::shared_ptr<platform::Label> title_;
    std::shared_ptr<platform::Label> lockTitle_;
    std::shared_ptr<platform::Label> fixedText_;
    std::shared_ptr<platform::Button> moveVisible_;
    std::shared_ptr<platform::Button> moveHidden_;
    platform::View* anchor_ = nullptr;
    std::optional<std::string> shown_;
};

}  // namespace quorvane
