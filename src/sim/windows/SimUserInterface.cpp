/*
 * Answers each request for a user interface object with a new object of the matching simulated
 * class, returned as its platform type. Windows, panels, popovers, menus and alerts are given the
 * window server; views, drawn layers and menu items are made without it. The factory keeps no
 * pointer to what it makes. Objects are created under shared ownership from the start, which views
 * and popovers need because they can hand out shared pointers to themselves.
 */
#include "sim/windows/SimUserInterface.h"

#include "sim/windows/SimAlert.h"
#include "sim/windows/SimButton.h"
#include "sim/windows/SimDrawnLayer.h"
#include "sim/windows/SimImageView.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/SimPopover.h"
#include "sim/windows/SimProgressIndicator.h"
#include "sim/windows/SimScrollView.h"
#include "sim/windows/SimStackView.h"
#include "sim/windows/SimVisualEffectView.h"
#include "sim/windows/SimWindow.h"

namespace quorvane::sim {

// The creation mode has no effect here. A window and a panel are the same class, told apart by the
// role and the last flag passed to create().
std::shared_ptr<platform::Window> SimUserInterface::makeWindow(const Rect& contentRect,
                                                               platform::WindowStyleMask style,
                                                               platform::BackingStore backing,
                                                               platform::WindowCreation creation) {
    (void)creation;
    return SimWindow::create(server_, {contentRect, style, backing, WindowRole::document, false});
}

std::shared_ptr<platform::Panel> SimUserInterface::makePanel(const Rect& contentRect,
                                                             platform::WindowStyleMask style,
                                                             platform::BackingStore backing,
                                                             platform::WindowCreation creation) {
    (void)creation;
    return SimWindow::create(server_, {contentRect, style, backing, WindowRole::panel, true});
}

std::shared_ptr<platform::View> SimUserInterface::makeView(const Rect& frame) {
    // A plain view has no content of its own, so its natural size is zero until size constraints
    // say otherwise.
    return std::make_shared<SimView>(frame);
}

std::shared_ptr<platform::VisualEffectView> SimUserInterface::makeVisualEffectView(
    const Rect& frame) {
    return std::make_shared<SimVisualEffectView>(frame);
}

std::shared_ptr<platform::ScrollView> SimUserInterface::makeScrollView(const Rect& frame) {
    // Already has its clip view, filling the frame, but no document.
    return std::make_shared<SimScrollView>(frame);
}

std::shared_ptr<platform::StackView> SimUserInterface::makeStackView(
    platform::StackView::Orientation orientation) {
    // Starts empty, with a spacing of 8 between its views.
    return std::make_shared<SimStackView>(orientation);
}

std::shared_ptr<platform::ImageView> SimUserInterface::makeImageView(
    std::optional<platform::Image> image) {
    return std::make_shared<SimImageView>(std::move(image));
}

std::shared_ptr<platform::Button> SimUserInterface::makeButton(std::string title) {
    return std::make_shared<SimButton>(std::move(title));
}

std::shared_ptr<platform::Button> SimUserInterface::makeToggle(std::string title) {
    // A toggle has no class of its own: it is a button turned into a checkbox without a border, so
    // later changes to its type or border apply as to any button.
    auto toggle = std::make_shared<SimButton>(std::move(title));
    toggle->setButtonType(platform::ButtonType::checkbox);
    toggle->setBordered(false);
    return toggle;
}

std::shared_ptr<platform::Label> SimUserInterface::makeLabel(std::string text) {
    return std::make_shared<SimLabel>(std::move(text));
}

std::shared_ptr<platform::ProgressIndicator> SimUserInterface::makeProgressIndicator() {
    // Starts as an indeterminate bar of regular size with limits 0 and 100, not animating.
    return std::make_shared<SimProgressIndicator>();
}

std::shared_ptr<platform::DrawnLayer> SimUserInterface::makeDrawnLayer() {
    return std::make_shared<SimDrawnLayer>();
}

std::shared_ptr<platform::Popover> SimUserInterface::makePopover() {
    // Not shown yet: the anchor and the preferred edge are given to show().
    return std::make_shared<SimPopover>(server_);
}

std::shared_ptr<platform::Menu> SimUserInterface::makeMenu(std::string title) {
    return std::make_shared<SimMenu>(server_, std::move(title));
}

std::shared_ptr<platform::MenuItem> SimUserInterface::makeMenuItem(std::string title,
                                                                   std::string action,
                                                                   std::string keyEquivalent) {
    // Title, action and key equivalent are all strings, so the compiler will not notice if their
    // order is mixed up.
    return std::make_shared<SimMenuItem>(SimMenuItem::Kind::item, std::move(title),
                                         std::move(action), std::move(keyEquivalent));
}

std::shared_ptr<platform::MenuItem> SimUserInterface::makeSeparatorItem() {
    // The kind is what marks a separator; it shares its class with ordinary items.
    return std::make_shared<SimMenuItem>(SimMenuItem::Kind::separator, "", "", "");
}

std::shared_ptr<platform::Alert> SimUserInterface::makeAlert() {
    return std::make_shared<SimAlert>(server_);
}

}  // namespace quorvane::sim
