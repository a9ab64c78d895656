/*
 * Writes each menu bar as one line of text by walking its menus and then its items from left to
 * right. A small writer remembers the right edge of the last thing written, and from that decides
 * where a gap or the camera housing belongs.
 */
#include "sim/menubar/MenuBarRenderer.h"

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

namespace quorvane::sim {
namespace {

// Whole numbers print without decimals, others rounded to one: 982.46 becomes 982.5.
std::string displayNumber(double value) {
    std::ostringstream out;
    out << (std::round(value) == value ? value : std::round(value * 10) / 10);
    return out.str();
}

std::string itemText(const PlacedItem& item) {
    const std::string label = MenuBarRenderer::lineLabel(item);
    return item.own ? "{" + label + "}" : "[" + label + "]";
}

// Writes the parts of one line left to right, with "..." where blank space lies between them
// and the camera housing where it stands.
class LineWriter {
  public:
    LineWriter(std::ostream& out, const MenuBarView& bar)
        : out_(out), housing_(bar.cameraHousing), edge_(bar.frame.minX()) {}

    // Parts must come in left to right, because the gap is measured from the previous part's right
    // edge. The housing goes in before the first part that starts at or past its left edge.
    void part(const std::string& text, const Rect& frame, double blankTolerance) {
        if (housing_ && !housingShown_ && frame.minX() >= housing_->minX()) {
            showHousing();
        }
        if (frame.minX() > edge_ + blankTolerance) {
            out_ << " ...";
        }
        out_ << " " << text;
        edge_ = frame.maxX();
    }

    void end(double right) {
        // Reached when no part started at or beyond the housing, for instance on a bar with menus
        // but no items.
        if (housing_ && !housingShown_) {
            showHousing();
        }
        if (edge_ < right - 0.5) {
            out_ << " ...";
        }
    }

  private:
    void showHousing() {
        if (housing_->minX() > edge_) {
            out_ << " ...";
        }
        out_ << " (camera housing)";
        // Moving the edge past the housing keeps its own width from counting as blank space.
        edge_ = housing_->maxX();
        housingShown_ = true;
    }

    std::ostream& out_;
    std::optional<Rect> housing_;
    bool housingShown_ = false;
    double edge_;
};

}  // namespace

std::string MenuBarRenderer::lineLabel(const PlacedItem& item) {
    std::string label = item.label;
    for (char& c : label) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return label;
}

std::string MenuBarRenderer::renderLine(const MenuBarView& bar) {
    std::ostringstream out;
    out << "Display " << bar.screen + 1 << " \"" << bar.name << "\" "
        << displayNumber(bar.frame.width) << "x" << displayNumber(bar.frame.height) << " at ("
        << displayNumber(bar.frame.x) << "," << displayNumber(bar.frame.y) << "):";
    LineWriter line(out, bar);
    // Menu titles follow each other without blank space between them.
    for (const MenuTitle& menu : bar.menus) {
        // The infinite tolerance rules out a gap mark before a menu, though one can still precede
        // the housing.
        line.part(menu.title, menu.frame, std::numeric_limits<double>::infinity());
    }
    for (const PlacedItem& item : bar.items) {
        // Half a point of slack keeps fractional frames from showing as gaps.
        line.part(itemText(item), item.frame, 0.5);
    }
    // Must run before the off-screen list, which goes to the same stream.
    line.end(bar.frame.maxX());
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
