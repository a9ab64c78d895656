/*
 * Paints a bar from the view it was given, back to front, so that each step may cover the one
 * before: strip, menus, camera housing, then status items. Horizontal places come from the view's
 * frames, while backgrounds and status items take their vertical extent from the bar itself.
 * Nothing in the view is changed by painting.
 */
#include "sim/windows/MenuBarLayer.h"

#include <algorithm>

#include "sim/windows/Canvas.h"
#include "sim/windows/TextMetrics.h"

namespace quorvane::sim {
namespace {

using platform::Color;
using platform::Font;

constexpr double iconSide = 16;

// The side shrinks to fit the frame: 16 asked for in a frame 40 wide and 10 high gives a square of
// 10, centred both ways.
Rect centredSquare(const Rect& frame, double side) {
    side = std::min({side, frame.width, frame.height});
    return Rect(frame.midX() - side / 2, frame.midY() - side / 2, side, side);
}

// Keeps the frame's width and centres one line's height in it: a frame from 0 to 24 with a line
// height of 16 gives a box from 4 to 20. A line taller than the frame sticks out equally above and
// below.
Rect textLine(const Rect& frame, const Font& font) {
    const double height = TextMetrics::lineHeight(font);
    return Rect(frame.x, frame.midY() - height / 2, frame.width, height);
}

}  // namespace

void MenuBarLayer::paint(Canvas& canvas, const Rect& screen) {
    const Rect strip(bar_.frame.x, bar_.frame.y, bar_.frame.width, bar_.height);
    if (!strip.intersects(screen)) {
        return;
    }
    canvas.fillRect(strip, Color{0.95, 0.95, 0.96, 0.92});
    // A faint line one point high along the strip's lower edge, inside the strip.
    canvas.fillRect(Rect(strip.x, strip.maxY() - 1, strip.width, 1), Color{0, 0, 0, 0.1});
    paintMenus(canvas);
    if (bar_.cameraHousing) {
        canvas.fillRoundedRect(*bar_.cameraHousing, 8, Color::black());
        // Only the lower corners are round: the housing hangs from the display's edge.
        canvas.fillRect(Rect(bar_.cameraHousing->x, bar_.cameraHousing->y,
                             bar_.cameraHousing->width, bar_.cameraHousing->height / 2),
                        Color::black());
    }
    for (const PlacedItem& item : bar_.items) {
        paintItem(canvas, item);
    }
}

void MenuBarLayer::paintMenus(Canvas& canvas) {
    for (std::size_t i = 0; i < bar_.menus.size(); ++i) {
        const MenuTitle& menu = bar_.menus[i];
        if (i == 0) {
            // The system's own menu comes first, shown as its mark.
            canvas.fillEllipse(centredSquare(menu.frame, 14), Color::labelColor());
            continue;
        }
        // Drawn before the title so that the title lies on top of the highlight.
        if (menu.open) {
            canvas.fillRoundedRect(
                Rect(menu.frame.x, bar_.frame.y, menu.frame.width, bar_.height).insetBy(1, 3), 4,
                Color{0, 0, 0, 0.14});
        }
        // Then the application menu, with the application's name in bold.
        const Font font = Font::system(13, i == 1 ? Font::Weight::bold : Font::Weight::regular);
        canvas.drawTextLine(menu.title, textLine(menu.frame, font), font, Color::labelColor(),
                            platform::TextAlignment::center);
    }
}

void MenuBarLayer::paintItem(Canvas& canvas, const PlacedItem& item) {
    // Takes only the horizontal extent from the item, so icons and text are centred on the bar's
    // height whatever the item's own height is.
    const Rect frame(item.frame.x, bar_.frame.y, item.frame.width, bar_.height);
    // highlighted_ is 0 when no owner is given, so this relies on no item having the id 0.
    if (item.id == highlighted_) {
        canvas.fillRoundedRect(frame.insetBy(1, 3), 4, Color{0, 0, 0, 0.14});
    }
    // The first source present decides: an item with both an image and a title shows only the
    // image. An empty title counts as none, so another application's item with an empty title
    // falls through to the tile. Images get a square of up to 18 points, symbols and tiles up to
    // 16.
    if (item.image) {
        canvas.drawImage(*item.image, centredSquare(frame, iconSide + 2),
                         platform::ImageScaling::proportionallyDown, Color::labelColor());
    } else if (item.symbol) {
        canvas.drawImage(platform::Image::symbol(*item.symbol), centredSquare(frame, iconSide),
                         platform::ImageScaling::proportionallyDown, Color::labelColor());
    } else if (item.title && !item.title->empty()) {
        const Font font = Font::system(13);
        canvas.drawTextLine(*item.title, textLine(frame, font), font, Color::labelColor(),
                            platform::TextAlignment::center);
    } else if (!item.own) {
        // Another application's icon is not known here: a lettered tile stands in for it. This
        // application's own item without image or title shows nothing, as on the real bar.
        canvas.drawTile(item.label.empty() ? item.ownerName : item.label,
                        centredSquare(frame, iconSide));
    }
}

}  // namespace quorvane::sim
