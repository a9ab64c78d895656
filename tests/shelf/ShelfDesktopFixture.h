#pragma once

// The shelf's user interface on a simulated desktop on virtual time: one display under a
// 24-point menu bar, the Finder frontmost with a document window, an application with extras
// whose widths place this application's toggle (a status item of its own, "Toggle"), and a
// way to make the items the shelf lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "items/NativeMenuItem.h"
#include "platform/Platform.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"
#include "support/TestApplication.h"

namespace quorvane::test {

inline constexpr std::int32_t toolsPid = 320;
inline constexpr std::int32_t finderPid = 310;

// A display of `width` x `height` whose extras, right of the toggle, are `extrasWidth` wide in
// all (none: the toggle sits at the right edge).
inline std::string shelfDesktopJson(double width = 1728, double height = 1117,
                                    double extrasWidth = 700) {
    std::string extras;
    if (extrasWidth > 0) {
        extras = R"(, "extras": [ { "identifier": "wide", "title": "Wide", "width": )" +
                 std::to_string(extrasWidth) + " } ]";
    }
    return R"({
      "screens": [ { "name": "Built-in", "frame": [0, 0, )" +
           std::to_string(width) + ", " + std::to_string(height) + R"(], "menuBarHeight": 24 } ],
      "pointer": [600, 700],
      "applications": [
        { "pid": 310, "name": "Finder", "frontmost": true, "menus": ["", "Finder", "File"] },
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools")" +
           extras + R"( }
      ]
    })";
}

class ShelfDesktopTest : public ::testing::Test {
  public:
    void TearDown() override { stop(); }

    // Builds the desktop, adds the toggle and lets the menu bar settle.
    void start(const std::string& json) {
        stop();
        sim::Desktop::Options options;
        options.processIdentifier = ownPid;
        options.executablePath = "/Applications/Quorvane.app/Contents/MacOS/Quorvane";
        desktop_ = std::make_unique<sim::Desktop>(env.loop(), sim::Scenario::parse(json), options);
        platform_ = std::make_unique<platform::Platform>(desktop_->platform());
        toggle = platform_->statusBar.statusItem(platform::squareStatusItemLength);
        toggle->setAutosaveName("Toggle");
        toggle->button()->setAccessibilityIdentifier("Quorvane.toggle");
        toggle->button()->setAction([this](platform::StatusBarButton&) { ++toggleClicks; });
        documents = world().addWindow(finderPid, platform::windowLevel::normal,
                                      Rect(100, 300, 600, 400), "Documents");
        env.runUntilIdle();
        world().layoutIfNeeded();
    }

    // Application objects go before the desktop whose services they use.
    virtual void stopApplication() {}
    void stop() {
        stopApplication();
        toggle.reset();
        platform_.reset();
        desktop_.reset();
    }

    sim::Desktop& desktop() { return *desktop_; }
    sim::World& world() { return desktop_->world(); }
    sim::DesktopUser& user() { return desktop_->user(); }
    platform::Platform& platform() { return *platform_; }

    // The toggle's frame in screen coordinates (bottom-left origin).
    Rect toggleScreenFrame() { return *toggle->button()->screenFrame(); }

    // An extra of "Tools" as a reading lists it.
    static NativeMenuItem item(std::string id, std::string title, std::string appName = "Tools",
                               std::optional<std::string> bundle = "com.example.tools",
                               std::int32_t pid = toolsPid) {
        NativeMenuItem made;
        made.id = std::move(id);
        made.processID = pid;
        made.bundleIdentifier = std::move(bundle);
        made.appName = std::move(appName);
        made.title = std::move(title);
        made.section = NativeMenuSection::hidden;
        return made;
    }
    static std::vector<NativeMenuItem> items(int count) {
        std::vector<NativeMenuItem> made;
        for (int i = 0; i < count; ++i) {
            made.push_back(item("id-" + std::to_string(i), "Item " + std::to_string(i)));
        }
        return made;
    }

    TaskEnvironment env;
    StringTable strings = englishStrings();
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<platform::Platform> platform_;
    std::shared_ptr<platform::StatusItem> toggle;
    int toggleClicks = 0;
    std::uint32_t documents = 0;
};

}  // namespace quorvane::test
