#pragma once

// One of this application's status items on the simulated desktop, with its button. Releasing
// the last reference takes the item out of the bar. Main thread only.

#include <cstdint>
#include <memory>

#include "platform/StatusBar.h"
#include "sim/menubar/SimStatusBarButton.h"
#include "sim/world/World.h"

namespace quorvane::sim {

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
    std::weak_ptr<const int> alive_;
    std::uint64_t item_;
    SimStatusBarButton button_;
    bool removed_ = false;
};

}  // namespace quorvane::sim
