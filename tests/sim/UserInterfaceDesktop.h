#pragma once

// A desktop for the user interface on the whole simulated system: one 1728x1117 display under a
// 24-point menu bar, the Finder frontmost with a document window, and an application with an
// extra that opens a popup ("Pop") and one that opens a menu ("Menu": "Open", a disabled
// "Busy", "More" with the submenu "Deep", "Quit"). This application runs too, with nothing
// shown yet; the helpers make a shelf-like panel with a button and a status item of its own.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"
#include "sim/UserActionError.h"
#include "sim/windows/SimWindow.h"

namespace quorvane::sim::test {

inline std::string userInterfaceDesktopJson(std::string_view version = "27.0.0") {
    return std::string(R"({
      "system": { "version": ")") +
           std::string(version) + R"(" },
      "screens": [ { "name": "Built-in", "frame": [0, 0, 1728, 1117], "menuBarHeight": 24 } ],
      "pointer": [864, 600],
      "applications": [
        { "pid": 310, "name": "Finder", "frontmost": true, "menus": ["", "Finder", "File"] },
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
          "extras": [
            { "identifier": "pop", "title": "Pop", "width": 40,
              "popup": { "width": 200, "height": 150 } },
            { "identifier": "menu", "title": "Menu", "width": 50,
              "menu": [ { "title": "Open" }, { "title": "Busy", "enabled": false }, "-",
                        { "title": "More", "submenu": [ { "title": "Deep" } ] },
                        { "title": "Quit" } ] }
          ] }
      ]
    })";
}

// Records what a window's delegate hears.
class DelegateCalls final : public platform::WindowDelegate {
  public:
    void windowDidBecomeKey(platform::Window&) override { calls.push_back("becameKey"); }
    void windowDidResignKey(platform::Window&) override { calls.push_back("resignedKey"); }
    void cancelOperation(platform::Window&) override { calls.push_back("cancel"); }

    std::vector<std::string> calls;
};

class UserInterfaceDesktopTest : public DesktopTest {
  protected:
    void startDesktop(std::string_view version = "27.0.0") {
        start(userInterfaceDesktopJson(version));
        documents = world().addWindow(310, platform::windowLevel::normal, Rect(100, 300, 600, 400),
                                      "Documents");
        env.runUntilIdle();
    }

    platform::UserInterface& ui() { return desktop().windowSystem().userInterface(); }
    SimApplication& application() { return desktop().windowSystem().application(); }
    SimEventMonitors& monitors() { return desktop().windowSystem().eventMonitors(); }
    WindowServer& server() { return desktop().windowSystem().server(); }
    DesktopUser& user() { return desktop().user(); }

    // What a user action refuses, or "done" when it is done.
    static std::string refusal(const std::function<void()>& action) {
        try {
            action();
        } catch (const UserActionError& error) {
            return error.what();
        }
        return "done";
    }

    // A non-activating panel at the pop-up menu level with one button, "Quorvane.panel.button",
    // shown (not key); its delegate is `panelDelegate`.
    std::shared_ptr<platform::Panel> showPanel() {
        auto panel =
            ui().makePanel(Rect(1200, 800, 200, 120), platform::windowStyle::nonactivatingPanel,
                           platform::BackingStore::buffered, platform::WindowCreation::deferred);
        panel->setLevel(platform::windowLevel::popUpMenu);
        panel->setCanBecomeKeyWindow(true);
        panel->setHidesOnDeactivate(false);
        panel->setDelegate(panelDelegate);
        auto button = ui().makeButton("Press");
        button->setAccessibilityIdentifier("Quorvane.panel.button");
        button->setFrame(Rect(20, 20, 100, 30));
        button->setAction([this](platform::Button&) { ++buttonPresses; });
        panel->contentView()->addSubview(button);
        panel->orderFront();
        env.runUntilIdle();
        return panel;
    }

    // This application's status item, "Own", sending its action on left and right releases.
    std::shared_ptr<platform::StatusItem> addStatusItem() {
        auto item = desktop().statusBar().statusItem(platform::squareStatusItemLength);
        item->setAutosaveName("Own");
        item->button()->sendActionOn(platform::eventMaskBit(platform::EventType::leftMouseUp) |
                                     platform::eventMaskBit(platform::EventType::rightMouseUp));
        env.runUntilIdle();
        return item;
    }

    std::shared_ptr<DelegateCalls> panelDelegate = std::make_shared<DelegateCalls>();
    int buttonPresses = 0;
    std::uint32_t documents = 0;
};

}  // namespace quorvane::sim::test
