#pragma once

// One of this application's status items on the simulated desktop, with its button and the
// window the system shows it in. The window exists while the item is visible and laid out; its
// content view is as wide as the button's superview plus a padding constant, which newer systems
// set for tiny lengths. Releasing the last reference takes the item out of the bar.
// Main thread only.

#include <cstdint>
#include <memory>

#include "platform/StatusBar.h"
#include "sim/World.h"

namespace quorvane::sim {

class SimStatusBarWindow final : public platform::StatusBarWindow {
  public:
    SimStatusBarWindow(World& world, std::uint64_t item) : world_(world), item_(item) {}

    Rect frame() override;
    std::optional<platform::ViewRef> contentView() override;
    std::vector<platform::LayoutConstraint> constraintsAffectingLayout(
        platform::ViewRef view, platform::LayoutOrientation orientation) override;
    bool setConstraintConstant(std::uint64_t constraint, double constant) override;

  private:
    World& world_;
    std::uint64_t item_;
};

class SimStatusBarButton final : public platform::StatusBarButton {
  public:
    SimStatusBarButton(World& world, std::uint64_t item) : world_(world), item_(item) {}

    void setImage(std::optional<platform::Image> image) override;
    std::optional<platform::Image> image() const override;
    void setToolTip(std::optional<std::string> text) override;
    std::optional<std::string> toolTip() const override;
    void setAccessibilityLabel(std::optional<std::string> text) override;
    std::optional<std::string> accessibilityLabel() const override;
    void setAccessibilityHelp(std::optional<std::string> text) override;
    std::optional<std::string> accessibilityHelp() const override;
    void setAccessibilityIdentifier(std::string identifier) override;
    std::string accessibilityIdentifier() const override;
    void setAccessibilityElement(bool isElement) override;
    bool isAccessibilityElement() const override;
    void setAction(Action action) override;
    void sendActionOn(std::uint64_t eventMask) override;
    std::shared_ptr<platform::StatusBarWindow> window() override;
    std::optional<platform::ViewRef> superview() override;
    Rect bounds() override;

  private:
    World& world_;
    std::uint64_t item_;
};

class SimStatusItem final : public platform::StatusItem {
  public:
    SimStatusItem(World& world, std::uint64_t item);
    ~SimStatusItem() override;

    double length() const override;
    void setLength(double length) override;
    std::string autosaveName() const override;
    void setAutosaveName(std::string name) override;
    bool isVisible() const override;
    void setVisible(bool visible) override;
    platform::StatusBarButton* button() override;

    std::uint64_t identifier() const { return item_; }
    void remove();

  private:
    World& world_;
    std::weak_ptr<int> alive_;
    std::uint64_t item_;
    SimStatusBarButton button_;
    bool removed_ = false;
};

}  // namespace quorvane::sim
