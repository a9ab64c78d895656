#pragma once

// One display's menu bar in a picture: the strip, the frontmost application's menus (the
// application's own name in bold), the camera housing, and the status items where the last
// layout put them: this application's by their images, other applications' extras by their
// symbols, else their titles, else a lettered tile of their name. The extra whose popup is
// open is highlighted.

#include <cstdint>

#include "sim/menubar/MenuBarView.h"
#include "sim/windows/ScreenLayer.h"

namespace quorvane::sim {

class MenuBarLayer final : public ScreenLayer {
  public:
    explicit MenuBarLayer(MenuBarView bar, std::uint64_t highlighted = 0)
        : bar_(std::move(bar)), highlighted_(highlighted) {}

    platform::WindowLevel level() const override { return platform::windowLevel::mainMenu; }
    void paint(Canvas& canvas, const Rect& screen) override;

  private:
    void paintMenus(Canvas& canvas);
    void paintItem(Canvas& canvas, const PlacedItem& item);

    MenuBarView bar_;
    std::uint64_t highlighted_;
};

}  // namespace quorvane::sim
