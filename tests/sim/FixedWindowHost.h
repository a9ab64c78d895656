#pragma once

// A fixed desktop around the window server: one 1728x1117 display under a 24-point menu bar,
// this application inactive until it asks to be activated, frames saved in memory.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/windows/SimApplication.h"
#include "sim/windows/WindowServerHost.h"

namespace quorvane::sim::test {

class FixedWindowHost final : public WindowServerHost {
  public:
    std::vector<platform::Screen> displays{
        {1, "Built-in", Rect(0, 0, 1728, 1117), Rect(0, 0, 1728, 1093), {}, {}, {}}};
    Point pointer{864, 558};
    platform::EventFlags modifiers = 0;
    bool active = false;
    int activationRequests = 0;
    bool terminated = false;
    std::uint32_t nextNumber = 100;
    std::map<std::string, Rect, std::less<>> savedFrames;
    std::vector<std::string> menuTitles;
    SimApplication* application = nullptr;

    std::int32_t processIdentifier() override { return 4242; }
    std::vector<platform::Screen> screens() override { return displays; }
    Point mouseLocation() override { return pointer; }
    platform::EventFlags modifierFlags() override { return modifiers; }
    bool isApplicationActive() override { return active; }
    void activateApplication() override {
        ++activationRequests;
        setActive(true);
    }
    void applicationTerminated() override { terminated = true; }
    void mainMenuTitlesChanged(const std::vector<std::string>& titles) override {
        menuTitles = titles;
    }
    platform::Image applicationIcon() override {
        return platform::Image::applicationIcon("/Applications/Quorvane.app");
    }
    std::uint32_t allocateWindowNumber() override { return nextNumber++; }
    std::optional<Rect> savedWindowFrame(std::string_view name) override {
        auto found = savedFrames.find(name);
        return found == savedFrames.end() ? std::nullopt : std::optional(found->second);
    }
    void saveWindowFrame(std::string_view name, const Rect& frame) override {
        savedFrames[std::string(name)] = frame;
    }

    // The desktop tells the application, as the world does when the frontmost one changes.
    void setActive(bool isActive) {
        active = isActive;
        if (application) {
            application->activationChanged(isActive);
        }
    }
};

}  // namespace quorvane::sim::test
