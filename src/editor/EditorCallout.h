#pragma once

// A callout of the layout editor: a symbol in the accent colour beside a wrapped text and the
// controls under it, in a rounded box of the quaternary style. The text may change; a callout
// with several sets of controls shows one at a time.
//
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "editor/EditorViewKit.h"
#include "platform/Containers.h"
#include "platform/Controls.h"

namespace quorvane {

class EditorCallout {
  public:
    static constexpr double spacing = 12;
    static constexpr double padding = 16;
    static constexpr double cornerRadius = 12;
    static constexpr double backgroundOpacity = 0.45;

    // `controls` go under the text in turn; each may be hidden.
    EditorCallout(const EditorViewKit& kit, std::string symbol, std::string text,
                  std::vector<std::shared_ptr<platform::View>> controls);

    const std::shared_ptr<platform::StackView>& view() const { return view_; }
    void setText(std::string text);

  private:
    std::shared_ptr<platform::StackView> view_;
    std::shared_ptr<platform::Label> text_;
};

}  // namespace quorvane
