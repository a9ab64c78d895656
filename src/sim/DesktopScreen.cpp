/*
 * Reads the menu bars and the window list afresh for every request and keeps nothing between
 * calls. Requests for a single display go through `bar`, which finishes pending layout, fetches
 * the bars and checks the index; the same bars then serve to sort windows by display or to give
 * the picture its frame.
 */
#include "sim/DesktopScreen.h"

#include <stdexcept>

#include "sim/menubar/MenuBarRenderer.h"
#include "sim/windows/MenuBarLayer.h"
#include "sim/windows/ScreenPainter.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim {

std::size_t DesktopScreen::displayCount() {
    return world_.menuBars().size();
}

std::vector<std::vector<WindowEntry>> DesktopScreen::windowsByDisplay(
    const std::vector<MenuBarView>& bars) {
    std::vector<std::vector<WindowEntry>> result(bars.size());
    for (const WindowEntry& entry : server_.windowsFrontToBack()) {
        std::optional<std::size_t> home;
        // The centre is tried on all displays before any overlap counts. With displays at x 0 to
        // 1728 and from 1728 on, a window from 1700 to 1800 has its centre at 1750 and goes to the
        // second, though it overlaps the first.
        for (std::size_t i = 0; i < bars.size() && !home; ++i) {
            if (bars[i].frame.contains(entry.frame.center())) {
                home = i;
            }
        }
        for (std::size_t i = 0; i < bars.size() && !home; ++i) {
            if (bars[i].frame.intersects(entry.frame)) {
                home = i;
            }
        }
        // A window that touches no display is left out.
        if (home) {
            result[*home].push_back(entry);
        }
    }
    return result;
}

MenuBarView DesktopScreen::bar(std::size_t display, std::vector<MenuBarView>& bars) {
    world_.layoutIfNeeded();
    bars = world_.menuBars();
    if (display >= bars.size()) {
        // Indexes start at 0 but the message counts from 1, as the transcript does.
        throw std::out_of_range("there is no display " + std::to_string(display + 1));
    }
    return bars[display];
}

std::string DesktopScreen::transcript(std::size_t display) {
    std::vector<MenuBarView> bars;
    std::string text = MenuBarRenderer::renderLine(bar(display, bars)) + "\n";
    const auto windows = windowsByDisplay(bars);
    for (const WindowEntry& entry : windows[display]) {
        text += WindowTranscript::describe(server_, entry);
    }
    return text;
}

std::string DesktopScreen::transcript() {
    std::string text;
    for (std::size_t i = 0; i < displayCount(); ++i) {
        text += transcript(i);
    }
    return text;
}

Bitmap DesktopScreen::picture(std::size_t display) {
    std::vector<MenuBarView> bars;
    MenuBarView shown = bar(display, bars);
    const std::uint64_t opened = world_.lock().foreignWindows().openPopupOwner();
    MenuBarLayer menuBar(std::move(shown), opened);
    // `shown` has been moved into the layer by now, so the frame comes from `bars`.
    return ScreenPainter(server_).paint(bars[display].frame, {&menuBar});
}

Bitmap DesktopScreen::windowPicture(std::uint32_t window) {
    world_.layoutIfNeeded();
    const auto entry = server_.windowEntry(window);
    if (!entry || !entry->onScreen) {
        throw std::out_of_range("window " + std::to_string(window) + " is not on screen");
    }
    return ScreenPainter(server_).paintWindow(*entry);
}

}  // namespace quorvane::sim
