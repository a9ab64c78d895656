/*
 * Writes a menu bar as one line of text, walking from the end of the menus to the display's right
 * edge. A running edge marks how far the line has got, and a gap beyond it is written as "...".
 * The walk expects the items from left to right, and those off screen follow after a separate
 * mark.
 */
#include "sim/MenuBarRenderer.h"

#include <cmath>
#include <sstream>

namespace quorvane::sim {
namespace {

std::string number(double value) {
    std::ostringstream out;
    // Whole values print without decimals and others to one place: 1728 stays "1728", 12.34
    // becomes "12.3".
    out << (std::round(value) == value ? value : std::round(value * 10) / 10);
    return out.str();
}

std::string itemText(const PlacedItem& item) {
    // One line per display: line breaks in titles become spaces.
    std::string label = item.label;
    for (char& c : label) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    // Braces mark this application's own items, square brackets those of others.
    return item.own ? "{" + label + "}" : "[" + label + "]";
}

}  // namespace

std::string MenuBarRenderer::renderLine(const MenuBarView& bar) {
    std::ostringstream out;
    out << "Display " << bar.screen + 1 << " \"" << bar.name << "\" " << number(bar.frame.width)
        << "x" << number(bar.frame.height) << " at (" << number(bar.frame.x) << ","
        << number(bar.frame.y) << "):";
    for (const std::string& menu : bar.menus) {
        out << " " << menu;
    }
    double edge = bar.menusEnd;
    bool housingShown = false;
    // Writes the housing at most once, then moves the edge to its right side so that its width is
    // not taken for a gap.
    auto showHousing = [&] {
        if (bar.cameraHousing && !housingShown) {
            if (bar.cameraHousing->minX() > edge) {
                out << " ...";
            }
            out << " (camera housing)";
            edge = bar.cameraHousing->maxX();
            housingShown = true;
        }
    };
    for (const PlacedItem& item : bar.items) {
        if (bar.cameraHousing && item.frame.minX() >= bar.cameraHousing->minX()) {
            showHousing();
        }
        // Half a point of tolerance hides rounding: after an edge of 1200, an item at 1200.4
        // adjoins and one at 1201 follows a gap.
        if (item.frame.minX() > edge + 0.5) {
            out << " ...";
        }
        out << " " << itemText(item);
        edge = item.frame.maxX();
    }
    // Covers a housing with no item to its right; otherwise this does nothing.
    showHousing();
    if (edge < bar.frame.maxX() - 0.5) {
        out << " ...";
    }
    if (!bar.offScreen.empty()) {
        out << " || off screen:";
        for (const PlacedItem& item : bar.offScreen) {
            out << " " << itemText(item);
        }
    }
    return out.str();
}

std::string MenuBarRenderer::render(const std::vector<MenuBarView>& bars) {
    std::string text;
    for (const MenuBarView& bar : bars) {
        text += renderLine(bar) + "\n";
    }
    return text;
}

}  // namespace quorvane::sim
