#pragma once

// The layout editor's result area under its content, shown only with a message: after a failed
// apply an orange box with the failure's title, what it means, and the message itself in a
// small scroll view where it can be selected; otherwise the message beside a symbol, scrolling
// when long.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "base/StringTable.h"
#include "editor/EditorViewKit.h"
#include "platform/Containers.h"
#include "platform/Controls.h"

namespace quorvane {

class EditorResultArea {
  public:
    static constexpr std::string_view identifier = "Quorvane.editor.result";
    static constexpr double boxPadding = 12;
    static constexpr double boxSpacing = 8;
    static constexpr double boxCornerRadius = 10;
    static constexpr double boxOpacity = 0.1;
    static constexpr double messageMinimumHeight = 44;
    static constexpr double messageMaximumHeight = 80;
    static constexpr double plainMaximumHeight = 72;

    EditorResultArea(const EditorViewKit& kit, const StringTable& strings);

    const std::shared_ptr<platform::StackView>& view() const { return view_; }

    void update(const std::optional<std::string>& message, bool applyFailed);

  private:
    void buildFailure(const EditorViewKit& kit, const StringTable& strings);
    void buildPlain(const EditorViewKit& kit);

    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::StackView> failure_;
    std::shared_ptr<platform::StackView> box_;
    std::shared_ptr<platform::Label> failureMessage_;
    std::shared_ptr<platform::StackView> plain_;
    std::shared_ptr<platform::Label> plainMessage_;
};

}  // namespace quorvane
