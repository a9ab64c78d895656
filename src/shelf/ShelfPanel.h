#pragma once

// The shelf's window: a borderless, non-activating panel that can become key (so that it gets
// Escape without activating the application) but never main. Escape while it is key runs
// `dismiss`; whoever is the window's delegate passes cancelOperation on to it.
//
// Main thread only.

#include <functional>
#include <memory>

#include "platform/UserInterface.h"
#include "platform/Window.h"

namespace quorvane {

class ShelfPanel {
  public:
    explicit ShelfPanel(platform::UserInterface& ui);

    platform::Panel& window() const { return *window_; }
    // Escape while the panel is key.
    void cancelOperation() const;

    std::function<void()> dismiss;

  private:
    std::shared_ptr<platform::Panel> window_;
};

}  // namespace quorvane
