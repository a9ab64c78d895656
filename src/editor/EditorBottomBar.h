#pragma once

// The layout editor's bottom bar: Refresh; while reading or moving a spinner and what is under
// way, otherwise the number of pending moves; then Cancel (only with pending moves) and Done,
// the window's default button. Nothing that changes something is enabled while moving.
//
// Main thread only.

#include <functional>
#include <memory>

#include "base/StringTable.h"
#include "editor/EditorViewKit.h"
#include "editor/EditorViewState.h"
#include "platform/Containers.h"
#include "platform/Controls.h"

namespace quorvane {

class EditorBottomBar {
  public:
    static constexpr std::string_view refreshIdentifier = "Quorvane.editor.refresh";
    static constexpr std::string_view cancelIdentifier = "Quorvane.editor.cancel";
    static constexpr std::string_view doneIdentifier = "Quorvane.editor.done";

    struct Actions {
        std::function<void()> refresh;
        std::function<void()> cancel;
        std::function<void()> done;
    };

    EditorBottomBar(const EditorViewKit& kit, const StringTable& strings, Actions actions);

    const std::shared_ptr<platform::StackView>& view() const { return view_; }

    void update(const EditorViewState& state);

  private:
    const StringTable& strings_;
    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::Button> refresh_;
    std::shared_ptr<platform::StackView> progress_;
    std::shared_ptr<platform::ProgressIndicator> spinner_;
    std::shared_ptr<platform::Label> progressText_;
    std::shared_ptr<platform::Label> pending_;
    std::shared_ptr<platform::Button> cancel_;
    std::shared_ptr<platform::Button> done_;
};

}  // namespace quorvane
