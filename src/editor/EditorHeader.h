#pragma once

// The layout editor's header: what the window is for and, while an update waits for the
// window to close, a note saying so.
//
// Main thread only.

#include <memory>

#include "base/StringTable.h"
#include "editor/EditorViewKit.h"
#include "platform/Containers.h"
#include "platform/Controls.h"

namespace quorvane {

class EditorHeader {
  public:
    EditorHeader(const EditorViewKit& kit, const StringTable& strings);

    const std::shared_ptr<platform::StackView>& view() const { return view_; }

    void update(bool updateWaiting) { updateNote_->setHidden(!updateWaiting); }

  private:
    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::Label> updateNote_;
};

}  // namespace quorvane
