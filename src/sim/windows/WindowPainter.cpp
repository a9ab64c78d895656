/*
 * Paints one window from its entry in the window list, with all its decorations, in the list's
 * global, downward coordinates. An entry of this application is looked up in the server, and its
 * live window supplies the title, buttons, colours and views; the view tree is handed to
 * ViewPainter last, over the finished frame. Other entries, and those whose window the server
 * doesn't find, are drawn from the entry's data alone. Both paths share the title bar and the
 * corner radii.
 */
#include "sim/windows/WindowPainter.h"

#include <algorithm>
#include <array>

#include "sim/windows/Canvas.h"
#include "sim/windows/SimPopover.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/TextMetrics.h"
#include "sim/windows/ViewPainter.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {
namespace {

using platform::Color;

// Shared by the shadow, the body, the title bar and the clip around the views, so that their
// corners coincide.
constexpr double windowRadius = 10;
constexpr double menuRadius = 6;

// `works` says which of the close, miniaturise and zoom buttons act; the others stay grey.
void paintTitleBar(Canvas& canvas, const Rect& frame, const std::string& title, bool key,
                   const std::array<bool, 3>& works) {
    const Rect bar(frame.x, frame.y, frame.width, SimWindow::titleBarHeight);
    canvas.save();
    canvas.clip(bar);
    // The rounded rectangle is taller than the bar by one radius, and the clip cuts off that
    // surplus. Only the top corners look rounded, while the bottom edge meets the body in a
    // straight line.
    canvas.fillRoundedRect(Rect(frame.x, frame.y, frame.width, bar.height + windowRadius),
                           windowRadius, Color{0.9, 0.9, 0.9, 1});
    canvas.restore();
    canvas.fillRect(Rect(frame.x, bar.maxY() - 1, frame.width, 1), Color::separator());
    const Color lights[] = {{1, 0.37, 0.34, 1}, {1, 0.74, 0.18, 1}, {0.16, 0.78, 0.25, 1}};
    for (int i = 0; i < 3; ++i) {
        // A button is coloured only when the window is key and the button works; either one
        // missing turns it grey.
        const Color color = key && works[i] ? lights[i] : Color{0.8, 0.8, 0.8, 1};
        // The circles start at 9, 29 and 49 and the last ends at 61, clear of the title's start at
        // 70.
        canvas.fillEllipse(Rect(frame.x + 9 + i * 20, bar.midY() - 6, 12, 12), color);
    }
    const platform::Font font = platform::Font::system(13, platform::Font::Weight::bold);
    const double lineHeight = TextMetrics::lineHeight(font);
    // Keeping 70 free on both sides centres the title on the window and not on the space beside
    // the buttons. Frames narrower than 140 leave it no width.
    canvas.drawTextLine(title,
                        Rect(frame.x + 70, bar.midY() - lineHeight / 2,
                             std::max(0.0, frame.width - 140), lineHeight),
                        font, Color::labelColor().withOpacity(key ? 1 : 0.5),
                        platform::TextAlignment::center);
}

// The triangle runs from the tip to the frame edge facing it, with a base twice arrowLength wide.
// The placement names the popover's side, so one placed below has its arrow on its top edge: a tip
// at (200, 100), an arrowLength of 10 and a frame top of 110 give base corners at x 210 and 190.
void paintArrow(Canvas& canvas, const WindowServer& server, const SimPopover& popover,
                const Rect& frame, const Color& color) {
    // The popover's tip is in the application's coordinates and has to be converted before it can
    // be combined with the entry's global frame.
    const Point tip = server.toGlobal(popover.arrowTip());
    const double half = SimPopover::arrowLength;
    switch (popover.placement()) {
        case SimPopover::Side::below:
            canvas.fillPolygon({tip, {tip.x + half, frame.minY()}, {tip.x - half, frame.minY()}},
                               color);
            break;
        case SimPopover::Side::above:
            canvas.fillPolygon({tip, {tip.x + half, frame.maxY()}, {tip.x - half, frame.maxY()}},
                               color);
            break;
        case SimPopover::Side::right:
            canvas.fillPolygon({tip, {frame.minX(), tip.y - half}, {frame.minX(), tip.y + half}},
                               color);
            break;
        case SimPopover::Side::left:
            canvas.fillPolygon({tip, {frame.maxX(), tip.y - half}, {frame.maxX(), tip.y + half}},
                               color);
            break;
    }
}

// A popup or menu an extra opened: a menu's rounded body, with the menu's rows.
void paintForeignPopup(Canvas& canvas, const WindowEntry& entry) {
    canvas.dropShadow(entry.frame, menuRadius, 8);
    canvas.fillRoundedRect(entry.frame, menuRadius, Color{0.97, 0.97, 0.97, 0.98});
    canvas.strokeRoundedRect(entry.frame, menuRadius, Color{0, 0, 0, 0.12}, {1, {}, 10});
    const platform::Font font = platform::Font::system(13);
    const double lineHeight = TextMetrics::lineHeight(font);
    if (entry.menuRows.empty()) {
        // What the popup holds is the other application's; its name says whose it is.
        canvas.drawTextLine(entry.ownerName,
                            Rect(entry.frame.x + 16, entry.frame.y + 14,
                                 std::max(0.0, entry.frame.width - 32), lineHeight),
                            platform::Font::system(13, platform::Font::Weight::bold),
                            Color::secondaryLabel(), platform::TextAlignment::left);
    }
    for (const ForeignMenuRow& row : entry.menuRows) {
        // Row frames are relative to the window. A row at (0, 30) in a popup at (500, 40) is drawn
        // at (500, 70).
        const Rect frame = row.frame.offsetBy(entry.frame.x, entry.frame.y);
        if (row.separator) {
            canvas.fillRect(Rect(frame.x + 10, frame.midY(), frame.width - 20, 1),
                            Color::separator());
            continue;
        }
        const Color color = row.enabled ? Color::labelColor() : Color::tertiaryLabel();
        // Insets of 22 on both sides leave room for the mark on the left, from 6 to 20, and the
        // submenu sign on the right, in the last 20. The title thus touches neither.
        const Rect line(frame.x + 22, frame.midY() - lineHeight / 2, frame.width - 44, lineHeight);
        if (!row.mark.empty()) {
            canvas.drawTextLine(row.mark, Rect(frame.x + 6, line.y, 14, lineHeight), font, color,
                                platform::TextAlignment::center);
        }
        canvas.drawTextLine(row.title, line, font, color, platform::TextAlignment::left);
        if (row.hasSubmenu) {
            canvas.drawTextLine("›", Rect(frame.maxX() - 20, line.y, 12, lineHeight), font, color,
                                platform::TextAlignment::center);
        }
    }
}

void paintForeign(Canvas& canvas, const WindowEntry& entry) {
    if (entry.role == WindowRole::popup) {
        paintForeignPopup(canvas, entry);
        return;
    }
    if (entry.hasShadow) {
        canvas.dropShadow(entry.frame, windowRadius, 12);
    }
    canvas.fillRoundedRect(entry.frame, windowRadius, Color::windowBackground());
    // Small windows of other applications stay plain, since a bar would take up half their height
    // or more.
    if (entry.frame.height > SimWindow::titleBarHeight * 2) {
        // With key false all three buttons come out grey, so the works values make no difference
        // here.
        paintTitleBar(canvas, entry.frame, entry.title, false, {true, true, true});
    }
}

}  // namespace

void WindowPainter::paint(Canvas& canvas, WindowServer& server, const WindowEntry& entry) {
    // A null window leads to the drawing for other applications, which needs nothing but the
    // entry.
    auto window = entry.ownedByThisApplication ? server.window({entry.number}) : nullptr;
    if (!window) {
        paintForeign(canvas, entry);
        return;
    }
    // Has to come before anything is drawn, because the painting below reads the views' rectangles
    // and doesn't lay them out itself.
    window->layoutIfNeeded();
    const Rect& frame = entry.frame;
    // Menus get the small radius and panels without a title bar square corners; everything else
    // gets the window radius.
    const double radius = entry.role == WindowRole::menu                             ? menuRadius
                          : window->hasTitleBar() || entry.role != WindowRole::panel ? windowRadius
                                                                                     : 0;
    if (window->hasShadow()) {
        canvas.dropShadow(frame, radius, entry.role == WindowRole::menu ? 8 : 14);
    }
    Color body = window->backgroundColor();
    if (entry.role == WindowRole::menu || entry.role == WindowRole::popover) {
        body = Color{0.97, 0.97, 0.97, 0.98};
    }
    if (entry.role == WindowRole::popover) {
        if (SimPopover* popover = server.popoverFor(*window)) {
            // Filled with the body's colour so that the arrow and the popover look like one piece.
            // When the server knows no popover for the window, the body is drawn without an arrow.
            paintArrow(canvas, server, *popover, frame, body);
        }
    }
    canvas.fillRoundedRect(frame, radius, body);
    if (entry.role == WindowRole::menu || entry.role == WindowRole::popover) {
        canvas.strokeRoundedRect(frame, radius, Color{0, 0, 0, 0.12}, {1, {}, 10});
    }
    if (window->hasTitleBar()) {
        using Button = SimWindow::TitleBarButton;
        paintTitleBar(canvas, frame, window->title(), window->isKeyWindow(),
                      {window->titleBarButtonWorks(Button::close),
                       window->titleBarButtonWorks(Button::miniaturize),
                       window->titleBarButtonWorks(Button::zoom)});
    }
    // The content is aligned to the frame's bottom, which leaves the rest above it for the title
    // bar. A frame from y 40, 300 high, with content 272 high puts the content at 340 - 272 = 68.
    const Rect content(frame.x, frame.maxY() - window->contentBounds().height, frame.width,
                       window->contentBounds().height);
    canvas.save();
    // ViewPainter clips to the square content rectangle; this outer clip keeps views out of the
    // window's rounded corners as well.
    canvas.clip(frame, radius);
    ViewPainter::paint(canvas, window->root(), content);
    canvas.restore();
}

}  // namespace quorvane::sim
