#pragma once

// Makes the platform's user interface objects: windows and panels, views of every kind,
// popovers, menus and their items, and alerts. What is made belongs to the caller; a window
// is shown by ordering it front.
//
// Main thread only.

#include <memory>
#include <string>

#include "platform/Alert.h"
#include "platform/Containers.h"
#include "platform/Controls.h"
#include "platform/DrawnLayer.h"
#include "platform/Menu.h"
#include "platform/Popover.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace quorvane::platform {

class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // `contentRect` is in screen coordinates.
    virtual std::shared_ptr<Window> makeWindow(const Rect& contentRect, WindowStyleMask style,
                                               BackingStore backing, WindowCreation creation) = 0;
    virtual std::shared_ptr<Panel> makePanel(const Rect& contentRect, WindowStyleMask style,
                                             BackingStore backing, WindowCreation creation) = 0;

    virtual std::shared_ptr<View> makeView(const Rect& frame) = 0;
    virtual std::shared_ptr<VisualEffectView> makeVisualEffectView(const Rect& frame) = 0;
    virtual std::shared_ptr<ScrollView> makeScrollView(const Rect& frame) = 0;
    virtual std::shared_ptr<StackView> makeStackView(StackView::Orientation orientation) = 0;
    virtual std::shared_ptr<ImageView> makeImageView(std::optional<Image> image) = 0;
    virtual std::shared_ptr<Button> makeButton(std::string title) = 0;
    // A checkbox button that flips its state on every click.
    virtual std::shared_ptr<Button> makeToggle(std::string title) = 0;
    virtual std::shared_ptr<Label> makeLabel(std::string text) = 0;
    virtual std::shared_ptr<ProgressIndicator> makeProgressIndicator() = 0;
    virtual std::shared_ptr<DrawnLayer> makeDrawnLayer() = 0;
    virtual std::shared_ptr<Popover> makePopover() = 0;

    virtual std::shared_ptr<Menu> makeMenu(std::string title) = 0;
    virtual std::shared_ptr<MenuItem> makeMenuItem(std::string title, std::string action,
                                                   std::string keyEquivalent) = 0;
    virtual std::shared_ptr<MenuItem> makeSeparatorItem() = 0;

    virtual std::shared_ptr<Alert> makeAlert() = 0;
};

}  // namespace quorvane::platform
