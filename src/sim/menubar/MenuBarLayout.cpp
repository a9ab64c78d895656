/*
 * Turns widths, weights and menu names into positions with pure functions that share no state.
 * Both sorts give a right-to-left list, which the placement step walks from the display's right
 * edge, so the order must be settled first. Keys missing from the order end up last in that list,
 * hence leftmost.
 */
#include "sim/menubar/MenuBarLayout.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace quorvane::sim {
namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "é", two bytes long,
// counts once.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

double menuTitleWidth(std::size_t index, std::string_view title) {
    // The Apple menu is an icon; the others are text.
    return index == 0 ? 36 : 16 + 7 * static_cast<double>(characterCount(title));
}

}  // namespace

std::vector<LayoutItem> MenuBarLayout::byWeights(std::vector<LayoutItem> items,
                                                 const Weights& weights, WeightOrder order) {
    // Right to left: descending tables have their smallest weight rightmost.
    const bool smallestFirst = order == WeightOrder::descending;
    std::stable_sort(items.begin(), items.end(), [&](const LayoutItem& a, const LayoutItem& b) {
        const auto wa = weights.find(a.key);
        const auto wb = weights.find(b.key);
        // Known keys come before unknown ones. Two unknown keys compare equal, so the stable sort
        // keeps them in the order given.
        if (wa == weights.end() || wb == weights.end()) {
            return wa != weights.end() && wb == weights.end();
        }
        return smallestFirst ? wa->second < wb->second : wa->second > wb->second;
    });
    return items;
}

std::vector<LayoutItem> MenuBarLayout::byKeptOrder(std::vector<LayoutItem> items,
                                                   const std::vector<std::string>& leftToRight) {
    auto rank = [&](const LayoutItem& item) -> std::ptrdiff_t {
        const auto found = std::find(leftToRight.begin(), leftToRight.end(), item.key);
        // Unknown keys sit left of every known one.
        return found == leftToRight.end() ? -1 : found - leftToRight.begin();
    };
    // Higher rank first reverses the kept order: for A, B, C the result is C, B, A, then the
    // unknown keys at -1.
    std::stable_sort(items.begin(), items.end(),
                     [&](const LayoutItem& a, const LayoutItem& b) { return rank(a) > rank(b); });
    return items;
}

Weights MenuBarLayout::joiningWeights(const Weights& weights, const std::vector<std::string>& keys,
                                      WeightOrder order) {
    // Work in descending terms: the left end is the largest weight there.
    const double sign = order == WeightOrder::descending ? 1 : -1;
    // Starting from 0 means an empty table hands out 1, 2, 3, or -1, -2, -3 when ascending.
    double outermost = 0;
    for (const auto& [key, weight] : weights) {
        outermost = std::max(outermost, sign * weight);
    }
    Weights joining;
    for (const std::string& key : keys) {
        // A key listed twice gets one weight, and keys the table already has are left out of the
        // result.
        if (weights.contains(key) || joining.contains(key)) {
            continue;
        }
        // An outermost weight of 7.5 gives 8, then 9 for the next key.
        outermost = std::floor(outermost) + 1;
        joining[key] = sign * outermost;
    }
    return joining;
}

std::vector<Placement> MenuBarLayout::place(const std::vector<LayoutItem>& rightToLeft,
                                            const BarGeometry& bar) {
    const double top = bar.display.minY() + std::max(0.0, (bar.stripHeight - bar.thickness) / 2);
    const double limit =
        std::max(bar.menusEnd, bar.cameraHousing ? bar.cameraHousing->maxX() : bar.display.minX());
    double x = bar.display.maxX();
    double offX = bar.desktopLeft;
    // Once set, this stays set: with 100 points free, widths 60, 50 and 20 show only the first,
    // although the third would still fit. Otherwise a later item would overtake an earlier one.
    bool overflow = false;
    std::vector<Placement> placements;
    for (const LayoutItem& item : rightToLeft) {
        if (!overflow && x - item.width >= limit) {
            placements.push_back(
                {item.id, Rect(x - item.width, top, item.width, bar.thickness), true});
            x -= item.width;
        } else {
            overflow = true;
            placements.push_back(
                {item.id, Rect(offX - item.width, top, item.width, bar.thickness), false});
            offX -= item.width;
        }
    }
    return placements;
}

std::vector<MenuTitle> MenuBarLayout::menuTitles(const std::vector<std::string>& menus, Rect strip,
                                                 const std::optional<Rect>& cameraHousing) {
    std::vector<MenuTitle> titles;
    double x = strip.minX();
    for (std::size_t i = 0; i < menus.size(); ++i) {
        const double width = menuTitleWidth(i, menus[i]);
        if (cameraHousing &&
            Rect(x, strip.minY(), width, strip.height).intersects(*cameraHousing)) {
            x = cameraHousing->maxX();
        }
        // The first entry is labelled "Apple" whatever its name. The open flag starts false for
        // the caller to set.
        titles.push_back({i == 0 ? std::string("Apple") : menus[i],
                          Rect(x, strip.minY(), width, strip.height), false});
        x += width;
    }
    return titles;
}

}  // namespace quorvane::sim
