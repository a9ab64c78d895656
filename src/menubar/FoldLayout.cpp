/*
 * Computes the lengths that fold and open the menu bar. With spacers, one length comes from the
 * narrowest screen and is repeated over the boundary and as many spacers as the widest screen
 * needs, then corrected for each spacer by where its window sits. With the boundary alone, a
 * single very long item does the work. Nothing is stored here, so callers pass the current screens
 * and frames each time.
 */
#include "menubar/FoldLayout.h"

#include <algorithm>
#include <cmath>

namespace quorvane {
namespace {

constexpr double lengthWithoutScreens = 460;
constexpr double shortestLength = 64;
constexpr double shareOfNarrowest = 0.72;
// Before 27.0.0 the boundary alone must outgrow any display.
constexpr double boundaryOnlyLength = 10000;
constexpr double boundaryOnlyMargin = 512;
// An open boundary: a hairline, or room for the divider's line image.
constexpr double hairlineLength = 1;
constexpr double dividerLength = 16;

// The stretch of menu bar right of a camera housing, or the whole width without one.
double fullWidth(const platform::Screen& screen) {
    return screen.auxiliaryTopRightArea ? screen.auxiliaryTopRightArea->width : screen.frame.width;
}

// What status items can use: right of a camera housing, or about half the bar beside the menus.
double availableWidth(const platform::Screen& screen) {
    return screen.auxiliaryTopRightArea ? screen.auxiliaryTopRightArea->width
                                        : screen.frame.width / 2;
}

// The first screen holding the point, or null. The pointer refers into `screens` and must not
// outlive that vector.
const platform::Screen* screenContaining(const std::vector<platform::Screen>& screens,
                                         Point point) {
    for (const auto& screen : screens) {
        if (screen.frame.contains(point)) {
            return &screen;
        }
    }
    return nullptr;
}

// The length of one spacer while folded. Only the first `extraCount` spacers carry the length;
// with an extraCount of 2, the spacer at index 2 gets 0.
double spacerLength(std::size_t index, const FoldLayout& fold, const platform::Screen* toggleScreen,
                    const std::optional<Rect>& toggle, const std::optional<Rect>& spacer) {
    const bool carries = static_cast<long>(index) < fold.extraCount;
    // Positions are compared only when spacer and toggle share a screen; otherwise the index alone
    // decides.
    if (toggleScreen && toggle && spacer && toggleScreen->frame.contains(spacer->center())) {
        // A spacer the user put right of the toggle would push visible items away.
        return spacer->minX() > toggle->maxX() || !carries ? 0 : fold.length;
    }
    return carries ? fold.length : 0;
}

ItemLengths spacerLengths(const FoldState& state, const std::vector<platform::Screen>& screens,
                          const FoldWindows& windows) {
    const FoldLayout fold = FoldLayout::foldLayout(screens);
    const platform::Screen* toggleScreen =
        windows.toggle ? screenContaining(screens, windows.toggle->center()) : nullptr;
    ItemLengths lengths;
    // A spacer without a window still gets an entry, so that index i of the lengths stays index i
    // of the spacers.
    for (std::size_t i = 0; i < windows.spacers.size(); ++i) {
        lengths.spacers.push_back(
            state.open ? 0
                       : spacerLength(i, fold, toggleScreen, windows.toggle, windows.spacers[i]));
    }
    if (state.open) {
        lengths.boundary = state.manualDivider ? dividerLength : hairlineLength;
    } else {
        lengths.boundary = fold.length;
    }
    return lengths;
}

ItemLengths boundaryOnlyLengths(const FoldState& state,
                                const std::vector<platform::Screen>& screens) {
    // The spacer list stays empty in this style.
    ItemLengths lengths;
    if (state.open) {
        lengths.boundary = state.arranging || state.manualDivider ? dividerLength : hairlineLength;
        return lengths;
    }
    lengths.boundary = boundaryOnlyLength;
    for (const auto& screen : screens) {
        // The margin counts only on screens wider than 9488: a width of 12000 gives 12512, a width
        // of 3000 leaves 10000.
        lengths.boundary = std::max(lengths.boundary, screen.frame.width + boundaryOnlyMargin);
    }
    return lengths;
}

}  // namespace

FoldLayout FoldLayout::foldLayout(const std::vector<platform::Screen>& screens) {
    FoldLayout fold;
    if (screens.empty()) {
        fold.length = lengthWithoutScreens;
    } else {
        double narrowest = availableWidth(screens.front());
        for (const auto& screen : screens) {
            narrowest = std::min(narrowest, availableWidth(screen));
        }
        // A single 1440 wide screen without a camera housing has 720 available, and 0.72 * 720 =
        // 518.4 becomes 518.
        fold.length = std::floor(shareOfNarrowest * narrowest);
    }
    // The lower limit also keeps the division below away from zero.
    fold.length = std::max(fold.length, shortestLength);
    // Without screens the quotient below is exactly 1, which gives no extra spacers.
    double widest = screens.empty() ? fold.length : 0;
    for (const auto& screen : screens) {
        widest = std::max(widest, fullWidth(screen));
    }
    // The boundary covers one length itself, hence the minus one: 1440 / 518 is about 2.8, rounded
    // up to 3, so 2 spacers.
    fold.extraCount = std::max(0, static_cast<int>(std::ceil(widest / fold.length)) - 1);
    return fold;
}

ItemLengths FoldLayout::itemLengths(FoldStyle style, const FoldState& state,
                                    const std::vector<platform::Screen>& screens,
                                    const FoldWindows& windows) {
    return style == FoldStyle::spacers ? spacerLengths(state, screens, windows)
                                       : boundaryOnlyLengths(state, screens);
}

bool FoldLayout::boundaryRightOfToggle(const std::optional<Rect>& boundary,
                                       const std::optional<Rect>& toggle,
                                       const std::vector<platform::Screen>& screens) {
    // Without both windows the order is unknown and counts as fine, so the caller goes on folding.
    if (!boundary || !toggle) {
        return false;
    }
    const platform::Screen* screen = screenContaining(screens, toggle->center());
    return screen && screen->frame.contains(boundary->center()) &&
           toggle->midX() < boundary->midX();
}

}  // namespace quorvane
