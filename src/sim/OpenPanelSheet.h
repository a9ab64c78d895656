#pragma once

// The open panel on screen: while the simulated open panel is up, a sheet below the title bar of
// the window it was begun on (or a window of its own, centred on the main display, when that
// window is not shown) shows its message, the folder, the file name field and the Cancel and
// Open buttons (Escape and Return). Open answers the file the name field names in the folder;
// Cancel cancels. The sheet goes when the panel closes, however it was answered.
//
// Main thread only.

#include <memory>

#include "sim/files/SimOpenPanel.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {

class OpenPanelSheet final : public SimOpenPanel::Presenter {
  public:
    static constexpr double width = 420;

    explicit OpenPanelSheet(WindowServer& server) : server_(server) {}
    ~OpenPanelSheet() override;
    OpenPanelSheet(const OpenPanelSheet&) = delete;
    OpenPanelSheet& operator=(const OpenPanelSheet&) = delete;

    void panelShown(SimOpenPanel& panel) override;
    void panelClosed() override;

    // The sheet's window while the panel is up.
    SimWindow* window() const { return window_.get(); }

  private:
    std::shared_ptr<SimView> content(SimOpenPanel& panel);
    // Below the parent's title bar, centred on it; or centred on the main display.
    Rect frameFor(platform::WindowRef parent, double height) const;

    WindowServer& server_;
    std::shared_ptr<SimWindow> window_;
};

}  // namespace quorvane::sim
