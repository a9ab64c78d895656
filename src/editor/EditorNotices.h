#pragma once

// What the layout editor says instead of, or around, its sections: that the hidden items are
// folded away (with a button to show them), that Accessibility access is missing (with buttons
// to ask for it and to open the settings), that mouse control is needed before 27.0.0 (asked
// for, then granted or not), the manual option in its two places, and the note that some items
// are not shown.
//
// Main thread only.

#include <functional>
#include <memory>

#include "base/StringTable.h"
#include "editor/EditorCallout.h"
#include "editor/EditorManualOption.h"
#include "editor/EditorViewKit.h"
#include "editor/EditorViewState.h"
#include "platform/Controls.h"

namespace quorvane {

class EditorNotices {
  public:
    static constexpr std::string_view requestMouseIdentifier = "Quorvane.editor.requestMouse";
    static constexpr std::string_view reopenIdentifier = "Quorvane.editor.reopen";

    struct Actions {
        std::function<void()> expand;
        std::function<void()> allowAccessibility;
        std::function<void()> openAccessibilitySettings;
        std::function<void()> requestMouseAccess;
        std::function<void()> reopen;
        std::function<void()> enableManualDivider;
    };

    EditorNotices(const EditorViewKit& kit, const StringTable& strings, Actions actions);

    EditorCallout& folded() { return folded_; }
    EditorCallout& accessibility() { return accessibility_; }
    EditorCallout& mouseAccess() { return mouseAccess_; }
    EditorManualOption& manualOptionEarly() { return manualEarly_; }
    EditorManualOption& manualOptionLate() { return manualLate_; }
    const std::shared_ptr<platform::Label>& partialNote() const { return partial_; }

    void update(const EditorViewState& state);

  private:
    std::shared_ptr<platform::View> accessButtons(const EditorViewKit& kit);
    std::shared_ptr<platform::View> settingsButton(const EditorViewKit& kit);

    const StringTable& strings_;
    Actions actions_;
    // The mouse access callout's controls before and after the request.
    std::shared_ptr<platform::View> beforeMouseRequest_;
    std::shared_ptr<platform::StackView> afterMouseRequest_;
    EditorCallout folded_;
    EditorCallout accessibility_;
    EditorCallout mouseAccess_;
    EditorManualOption manualEarly_;
    EditorManualOption manualLate_;
    std::shared_ptr<platform::Label> partial_;
};

}  // namespace quorvane
