#pragma once

// Small makers for the layout editor's views, so that every part builds its labels, buttons and
// stacks the same way. Texts come in already looked up; nothing here touches the string table.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/Containers.h"
#include "platform/Controls.h"
#include "platform/Image.h"
#include "platform/UserInterface.h"

namespace quorvane {

class EditorViewKit {
  public:
    // How a label breaks its text.
    enum class Lines { wrap, one };
    // Along which axis empty room grows.
    enum class Axis { horizontal, vertical };

    explicit EditorViewKit(platform::UserInterface& ui) : ui_(ui) {}

    platform::UserInterface& ui() const { return ui_; }

    static platform::Image symbol(std::string name);

    std::shared_ptr<platform::Label> label(std::string text,
                                           platform::Font font = platform::Font::body(),
                                           platform::Color color = platform::Color::labelColor(),
                                           Lines lines = Lines::wrap) const;
    // A label with a symbol before its text.
    std::shared_ptr<platform::Label> symbolLabel(
        std::string text, std::string symbol, platform::Font font = platform::Font::body(),
        platform::Color color = platform::Color::labelColor()) const;
    std::shared_ptr<platform::Button> button(std::string title,
                                             std::optional<std::string> symbol = std::nullopt,
                                             std::string identifier = {}) const;
    // A borderless button drawn in the accent colour.
    std::shared_ptr<platform::Button> linkButton(std::string title) const;
    std::shared_ptr<platform::StackView> stack(platform::StackView::Orientation orientation,
                                               platform::StackView::Alignment alignment,
                                               double spacing,
                                               platform::Padding padding = {}) const;
    // A row of controls, vertically centred, 8 points apart.
    std::shared_ptr<platform::StackView> row() const;
    // Empty room that takes whatever length is left along `axis`.
    std::shared_ptr<platform::View> flexibleSpace(Axis axis) const;
    // A hairline across the whole width.
    std::shared_ptr<platform::View> divider() const;

  private:
    platform::UserInterface& ui_;
};

}  // namespace quorvane
