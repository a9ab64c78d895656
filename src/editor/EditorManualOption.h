#pragma once

// The layout editor's way out to arranging by hand: a link that turns on the manual divider,
// or, once it is on, how to Command-drag items in the menu bar.
//
// Main thread only.

#include <functional>
#include <memory>

#include "base/StringTable.h"
#include "editor/EditorViewKit.h"
#include "platform/Containers.h"
#include "platform/Controls.h"

namespace quorvane {

class EditorManualOption {
  public:
    EditorManualOption(const EditorViewKit& kit, const StringTable& strings,
                       std::function<void()> enableManualDivider);

    const std::shared_ptr<platform::StackView>& view() const { return view_; }

    void update(bool shown, bool manualDivider);

  private:
    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::Button> link_;
    std::shared_ptr<platform::Label> detail_;
};

}  // namespace quorvane
