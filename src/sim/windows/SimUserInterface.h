/*
 * Declares the factory through which code written against the platform interface obtains simulated
 * objects. Its only state is a reference to the window server, which it passes on to the kinds of
 * object that take one. Two calls never share an object, and the caller receives shared ownership
 * of each result.
 */
#pragma once

// Makes the simulated platform's user interface objects, each tied to the window server.
// Buttons show their image before their title unless told otherwise; labels wrap.

#include "platform/UserInterface.h"

namespace quorvane::sim {

class WindowServer;

class SimUserInterface final : public platform::UserInterface {
  public:
    // The server is held by reference, so it must outlive the factory. The popovers made here hold
    // it the same way and need it just as long.
    explicit SimUserInterface(WindowServer& server) : server_(server) {}

    std::shared_ptr<platform::Window> makeWindow(const Rect& contentRect,
                                                 platform::WindowStyleMask style,
                                                 platform::BackingStore backing,
                                                 platform::WindowCreation creation) override;
    std::shared_ptr<platform::Panel> makePanel(const Rect& contentRect,
                                               platform::WindowStyleMask style,
                                               platform::BackingStore backing,
                                               platform::WindowCreation creation) override;
    // Views can be combined only with views of the simulated platform: adding one of another
    // implementation throws std::invalid_argument.
    std::shared_ptr<platform::View> makeView(const Rect& frame) override;
    std::shared_ptr<platform::VisualEffectView> makeVisualEffectView(const Rect& frame) override;
    std::shared_ptr<platform::ScrollView> makeScrollView(const Rect& frame) override;
    std::shared_ptr<platform::StackView> makeStackView(
        platform::StackView::Orientation orientation) override;
    std::shared_ptr<platform::ImageView> makeImageView(
        std::optional<platform::Image> image) override;
    std::shared_ptr<platform::Button> makeButton(std::string title) override;
    // Gives a borderless checkbox behind the same interface as makeButton().
    std::shared_ptr<platform::Button> makeToggle(std::string title) override;
    std::shared_ptr<platform::Label> makeLabel(std::string text) override;
    std::shared_ptr<platform::ProgressIndicator> makeProgressIndicator() override;
    std::shared_ptr<platform::DrawnLayer> makeDrawnLayer() override;
    std::shared_ptr<platform::Popover> makePopover() override;
    std::shared_ptr<platform::Menu> makeMenu(std::string title) override;
    std::shared_ptr<platform::MenuItem> makeMenuItem(std::string title, std::string action,
                                                     std::string keyEquivalent) override;
    std::shared_ptr<platform::MenuItem> makeSeparatorItem() override;
    std::shared_ptr<platform::Alert> makeAlert() override;

  private:
    WindowServer& server_;
};

}  // namespace quorvane::sim
