#pragma once

// The button of one of this application's status items. Its texts and accessibility settings
// are what the Accessibility tree answers for the item; its action runs for the events its mask
// names when a click ends on it. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/StatusBar.h"
#include "sim/world/World.h"

namespace quorvane::sim {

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
    // Reads a field of the item, or gives `absent` when it is gone.
    template <class T>
    T read(T StatusItemState::*field, T absent) const;
    // Changes a field of the item, if it is still there.
    template <class T>
    void write(T StatusItemState::*field, T value);

    World& world_;
    std::uint64_t item_;
};

}  // namespace quorvane::sim
