#pragma once

// A stand-in for the shelf that the menu bar controller drives, for tests and benchmarks.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/RunLoop.h"
#include "items/NativeMenuItems.h"
#include "menubar/MenuBarController.h"
#include "menubar/MenuBarShelf.h"
#include "platform/Platform.h"

namespace quorvane::test {

// Stands in for the shelf: records each call, and opens and closes its panel as the shelf's
// panel would, stamping the dismissal time and refreshing the toggle.
class RecordingShelf final : public MenuBarShelf {
  public:
    RecordingShelf(RunLoop& loop, platform::Platform& platform)
        : platform_(platform), native_(loop, platform) {}

    void interrupt(MenuBarController& bar) override {
        calls.push_back("interrupt");
        dismiss(&bar);
    }
    void show(MenuBarController& bar, std::optional<std::string> message) override {
        calls.push_back("show");
        messages.push_back(std::move(message));
        visible_ = true;
        bar_ = &bar;
        bar.shelfVisibilityChanged();
    }
    bool isPanelVisible() const override { return visible_; }
    void closePanel() override {
        calls.push_back("close");
        dismiss(bar_);
    }
    void observe(std::vector<NativeMenuItem> items) override {
        calls.push_back("observe");
        observed = std::move(items);
        hasSnapshot = true;
    }
    double lastDismissal() const override { return lastDismissal_; }
    NativeMenuItems& native() override { return native_; }

    // The calls since the last look, in order.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::vector<std::optional<std::string>> messages;
    std::vector<NativeMenuItem> observed;
    bool hasSnapshot = false;

  private:
    void dismiss(MenuBarController* bar) {
        if (!visible_) {
            return;
        }
        visible_ = false;
        lastDismissal_ = toSeconds(platform_.systemInfo.systemUptime());
        if (bar) {
            bar->shelfVisibilityChanged();
        }
    }

    platform::Platform& platform_;
    NativeMenuItems native_;
    bool visible_ = false;
    double lastDismissal_ = 0;
    MenuBarController* bar_ = nullptr;
};

}  // namespace quorvane::test
