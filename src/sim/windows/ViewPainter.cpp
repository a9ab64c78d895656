/*
 * Paints a tree of simulated views onto a canvas, starting from the root and working downwards.
 * The public entry clips to the content area and wraps it in a Placement, which the recursion
 * hands down so that views can turn their own coordinates into canvas ones. For a visible view the
 * recursion draws the layer, then the content picked by kind(), then the children, and last a
 * scroll view's scroller. The helpers hold no state: the text they draw is placed by TextMetrics,
 * so positions don't depend on the machine's fonts. kind() must agree with the view's real class,
 * as the reference casts throw std::bad_cast otherwise.
 */
#include "sim/windows/ViewPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sim/windows/Canvas.h"
#include "sim/windows/MenuContentView.h"
#include "sim/windows/SimButton.h"
#include "sim/windows/SimDrawnLayer.h"
#include "sim/windows/SimImageView.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimProgressIndicator.h"
#include "sim/windows/SimScrollView.h"
#include "sim/windows/SimVisualEffectView.h"
#include "sim/windows/TextMetrics.h"

namespace quorvane::sim {
namespace {

using platform::Color;

// Maps views' rectangles from window base coordinates onto the canvas.
class Placement {
  public:
    explicit Placement(const Rect& content) : content_(content) {}

    // Base coordinates grow upwards and the canvas downwards, so the rectangle's upper edge,
    // base.maxY(), becomes its canvas y. With content at (100, 50) sized 400 by 300, a base
    // rectangle at (10, 20) sized 80 by 30 lands at x 110, y 50 + 300 - 50 = 300.
    Rect of(const SimView& view, const Rect& rect) const {
        const Rect base = view.convertRectTo(rect, nullptr);
        return {content_.x + base.x, content_.y + content_.height - base.maxY(), base.width,
                base.height};
    }
    Rect of(const SimView& view) const { return of(view, view.bounds()); }
    // A point has no height, so its y is flipped directly instead of through maxY().
    Point of(const SimView& view, Point point) const {
        const Point base = view.convertPointTo(point, nullptr);
        return {content_.x + base.x, content_.y + content_.height - base.y};
    }

  private:
    Rect content_;
};

// Stands in for a blurred backdrop with one flat, mostly opaque colour. Materials not named here
// share the opaque grey of the default case.
Color materialColor(platform::VisualEffectView::Material material) {
    using Material = platform::VisualEffectView::Material;
    switch (material) {
        case Material::hudWindow:
        case Material::fullScreenUI:
            return {0.16, 0.16, 0.17, 0.94};
        case Material::menu:
        case Material::popover:
        case Material::toolTip:
            return {0.97, 0.97, 0.97, 0.97};
        case Material::sidebar:
        case Material::headerView:
        case Material::titlebar:
            return {0.9, 0.9, 0.91, 0.97};
        default:
            return {0.93, 0.93, 0.93, 1};
    }
}

// The opacity factor that dims a disabled button's or checkbox's drawing.
double alphaFor(bool enabled) {
    return enabled ? 1.0 : 0.35;
}

// Fills come before the border because later drawing covers earlier: the material lies lowest, a
// background colour goes over it, and the border stays visible on top. A border needs both a
// colour and a positive width.
void paintLayer(Canvas& canvas, const SimView& view, const Rect& area) {
    const platform::LayerStyle& layer = view.layerStyle();
    if (view.kind() == ViewKind::visualEffect) {
        canvas.fillRoundedRect(
            area, layer.cornerRadius,
            materialColor(dynamic_cast<const SimVisualEffectView&>(view).material()));
    }
    if (layer.backgroundColor) {
        canvas.fillRoundedRect(area, layer.cornerRadius, *layer.backgroundColor);
    }
    if (layer.borderColor && layer.borderWidth > 0) {
        canvas.strokeRoundedRect(area, layer.cornerRadius, *layer.borderColor,
                                 {layer.borderWidth, layer.borderDash, 10});
    }
}

// The image and title of a button laid out in `area`.
void paintButtonContent(Canvas& canvas, const SimButton& button, const Rect& area,
                        const Color& color) {
    const bool image = button.showsImage();
    const bool title = button.showsTitle();
    const platform::Font font = button.font();
    const double lineHeight = TextMetrics::lineHeight(font);
    // An image alone gets the whole area and is fitted by the button's scaling; beside a title it
    // gets a box of its own size instead.
    if (image && !title) {
        canvas.drawImage(*button.image(), area, button.imageScaling(), color);
        return;
    }
    // Also taken when the button shows neither image nor title; the title is then whatever title()
    // holds.
    if (!image) {
        canvas.drawTextLine(button.title(),
                            Rect(area.x, area.midY() - lineHeight / 2, area.width, lineHeight),
                            font, color, platform::TextAlignment::center);
        return;
    }
    // Image, a gap of 4 and title are centred as one group, and the title gives way when space is
    // short. In an area 100 wide from x 0, a 16 wide image and a 40 wide title start at 50 - 30 =
    // 20, with the title at 40. A 200 wide title is cut to 80, and the group starts at 0.
    const Size size = button.image()->size();
    const double textWidth = std::min(TextMetrics::width(button.title(), font),
                                      std::max(0.0, area.width - size.width - 4));
    const double left = area.midX() - (size.width + 4 + textWidth) / 2;
    canvas.drawImage(*button.image(),
                     Rect(left, area.midY() - size.height / 2, size.width, size.height),
                     button.imageScaling(), color);
    canvas.drawTextLine(
        button.title(),
        Rect(left + size.width + 4, area.midY() - lineHeight / 2, textWidth, lineHeight), font,
        color, platform::TextAlignment::left);
}

void paintCheckbox(Canvas& canvas, const SimButton& button, const Rect& area) {
    const double alpha = alphaFor(button.isEnabled());
    const Rect box(area.x + 1, area.midY() - 7, 14, 14);
    // The mixed state counts as on for the accent fill; the mark below then tells the two apart, a
    // tick for on and a dash for mixed.
    const bool on = button.state() != platform::ControlState::off;
    if (on) {
        canvas.fillRoundedRect(box, 3, Color::accent().withOpacity(alpha));
        if (button.state() == platform::ControlState::on) {
            // The tick's points run left, bottom, right. For an area at (0, 0) and 20 high the box
            // is at (1, 3), and the points are (4, 10), (7, 14) and (12, 6).
            canvas.strokePolyline(
                {{box.x + 3, box.midY()}, {box.x + 6, box.maxY() - 3}, {box.maxX() - 3, box.y + 3}},
                Color::white(), 1.8);
        } else {
            canvas.strokeLine({box.x + 3, box.midY()}, {box.maxX() - 3, box.midY()}, Color::white(),
                              {1.8, {}, 10});
        }
    } else {
        canvas.fillRoundedRect(box, 3, Color::white().withOpacity(alpha));
        canvas.strokeRoundedRect(box, 3, Color{0, 0, 0, 0.35 * alpha}, {1, {}, 10});
    }
    const double lineHeight = TextMetrics::lineHeight(button.font());
    // The title takes what is left after the box and a gap of 4. Clamping at 0 keeps the width
    // from turning negative in an area narrower than the box.
    canvas.drawTextLine(button.title(),
                        Rect(box.maxX() + 4, area.midY() - lineHeight / 2,
                             std::max(0.0, area.maxX() - box.maxX() - 4), lineHeight),
                        button.font(), Color::labelColor().withOpacity(alpha),
                        platform::TextAlignment::left);
}

// Layers go from back to front: shadow, bezel, outline, pressed overlay, content. Toggles leave
// early and get none of these.
void paintButton(Canvas& canvas, const SimButton& button, const Rect& area) {
    if (button.isToggle()) {
        paintCheckbox(canvas, button, area);
        return;
    }
    const double alpha = alphaFor(button.isEnabled());
    Color content = button.contentTintColor().value_or(Color::labelColor());
    if (button.isBordered()) {
        // A bezel colour set on the button wins over the accent colour of a default button.
        // Without either, fill stays empty, which gives a white bezel with a thin outline.
        const std::optional<Color> fill =
            button.bezelColor()
                ? button.bezelColor()
                : (button.isDefaultButton() ? std::optional(Color::accent()) : std::nullopt);
        // Half the height caps the radius, so that a button 8 high gets 4 and its corner curves
        // don't overlap.
        const double radius = std::min(6.0, area.height / 2);
        canvas.fillRoundedRect(area.offsetBy(0, 0.5), radius, Color{0, 0, 0, 0.12 * alpha});
        canvas.fillRoundedRect(area, radius, fill.value_or(Color::white()).withOpacity(alpha));
        if (!fill) {
            canvas.strokeRoundedRect(area, radius, Color{0, 0, 0, 0.18 * alpha}, {1, {}, 10});
        } else {
            // On a coloured bezel the content turns white, whatever contentTintColor() says.
            content = Color::white();
        }
    }
    // Drawn after the bezel and before the content, so pressing darkens the background and not the
    // title or image. Borderless buttons get it too.
    if (button.isHighlighted()) {
        canvas.fillRoundedRect(area, std::min(6.0, area.height / 2), Color{0, 0, 0, 0.15});
    }
    const double inset = button.isBordered() ? 4 : 0;
    paintButtonContent(canvas, button, area.insetBy(inset, 0), content.withOpacity(alpha));
}

void paintLabel(Canvas& canvas, const SimLabel& label, const Rect& area) {
    const platform::Font font = label.font();
    const double lineHeight = TextMetrics::lineHeight(font);
    if (label.image()) {
        const double side = label.iconSide();
        canvas.drawImage(*label.image(), Rect(area.x, area.y, side, side),
                         platform::ImageScaling::proportionallyUpOrDown, label.textColor());
    }
    // Text starts after the space kept for the icon, while lines() is given the label's full
    // width.
    const double left = area.x + label.iconSpace();
    const double width = std::max(0.0, area.maxX() - left);
    double y = area.y;
    for (const std::string& line : label.lines(area.width)) {
        // A line is drawn when its top lies inside the area, even if its bottom does not. With a
        // height of 40 and lines of 16, the tops 0, 16 and 32 are drawn and the loop ends at 48.
        if (y >= area.maxY()) {
            break;
        }
        canvas.drawTextLine(line, Rect(left, y, width, lineHeight), font, label.textColor(),
                            label.alignment());
        y += lineHeight;
    }
}

void paintProgress(Canvas& canvas, const SimProgressIndicator& progress, const Rect& area) {
    if (progress.style() == platform::ProgressIndicator::Style::spinning) {
        const double side = std::min(area.width, area.height);
        const Point center = area.center();
        // Eight spokes, 45 degrees apart, from 0.15 opacity for the first to 0.15 + 0.08 * 7 =
        // 0.71 for the last. Nothing here depends on time, so the spinner looks the same in each
        // picture. A side of 20 gives spokes from radius 4.4 to 9, 2 wide.
        for (int i = 0; i < 8; ++i) {
            const double angle = i * std::numbers::pi / 4;
            const double inner = side * 0.22;
            const double outer = side * 0.45;
            canvas.strokeLine(
                {center.x + inner * std::cos(angle), center.y + inner * std::sin(angle)},
                {center.x + outer * std::cos(angle), center.y + outer * std::sin(angle)},
                Color{0, 0, 0, 0.15 + 0.08 * i}, {std::max(1.5, side * 0.1), {}, 10});
        }
        return;
    }
    const Rect track(area.x, area.midY() - 3, area.width, 6);
    canvas.fillRoundedRect(track, 3, Color{0, 0, 0, 0.1});
    // An indeterminate bar shows a fixed 30 percent from the left. Otherwise fraction() is used
    // unclamped, so it has to be within 0 and 1 for the bar to stay in its track: 0.25 of a track
    // 200 wide fills 50.
    const double fraction = progress.isIndeterminate() ? 0.3 : progress.fraction();
    canvas.fillRoundedRect(Rect(track.x, track.y, track.width * fraction, track.height), 3,
                           Color::accent());
}

// Shapes are painted in list order, so a later one covers an earlier one. Their coordinates are
// the layer's own and go through the placement one by one.
void paintShapes(Canvas& canvas, const SimDrawnLayer& layer, const Placement& place) {
    for (const platform::Shape& shape : layer.shapes()) {
        if (const auto* line = std::get_if<platform::LineShape>(&shape)) {
            canvas.strokeLine(place.of(layer, line->from), place.of(layer, line->to), line->color,
                              line->stroke);
        } else if (const auto* box = std::get_if<platform::RoundedRectShape>(&shape)) {
            const Rect area = place.of(layer, box->rect);
            // Fill and stroke are independent of each other; the fill goes first so that it
            // doesn't cover the inner half of the stroke.
            if (box->fill) {
                canvas.fillRoundedRect(area, box->cornerRadius, *box->fill);
            }
            if (box->strokeColor) {
                canvas.strokeRoundedRect(area, box->cornerRadius, *box->strokeColor, box->stroke);
            }
        } else if (const auto* text = std::get_if<platform::TextShape>(&shape)) {
            const Size size{TextMetrics::width(text->text, text->font),
                            TextMetrics::lineHeight(text->font)};
            // In an unflipped layer the point is the text's bottom-left corner, which the
            // placement takes care of.
            const Rect area = place.of(layer, Rect(text->at, size));
            canvas.drawTextLine(text->text, area, text->font, text->color,
                                platform::TextAlignment::left);
        }
    }
}

void paintMenu(Canvas& canvas, const MenuContentView& view, const Placement& place) {
    const platform::Font font = platform::Font::body();
    const double lineHeight = TextMetrics::lineHeight(font);
    // Rows are matched to this by pointer. When it is null no row is lit.
    const SimMenuItem* highlighted = view.highlightedItem();
    for (const auto& row : view.rows()) {
        const Rect area = place.of(view, row.frame);
        if (row.item->isSeparatorItem()) {
            canvas.fillRect(Rect(area.x + 10, area.midY(), area.width - 20, 1), Color::separator());
            continue;
        }
        const bool lit = row.item.get() == highlighted;
        if (lit) {
            canvas.fillRoundedRect(area.insetBy(5, 0), 4, Color::accent());
        }
        // A lit row is white whether enabled or not, as the dimming applies to unlit rows alone.
        const Color text =
            lit ? Color::white() : Color::labelColor().withOpacity(row.item->isEnabled() ? 1 : 0.3);
        const Rect line(area.x, area.midY() - lineHeight / 2, area.width, lineHeight);
        // The mark's column runs from 7 to 21 and the title column starts at 22. The column stays
        // reserved when the state is off, so titles of rows without images line up.
        if (row.item->state() == platform::ControlState::on) {
            canvas.drawTextLine("\xE2\x9C\x93", Rect(line.x + 7, line.y, 14, lineHeight), font,
                                text, platform::TextAlignment::left);
        } else if (row.item->state() == platform::ControlState::mixed) {
            canvas.drawTextLine("\xE2\x80\x93", Rect(line.x + 7, line.y, 14, lineHeight), font,
                                text, platform::TextAlignment::left);
        }
        double left = line.x + 22;
        if (row.item->image()) {
            canvas.drawImage(*row.item->image(), Rect(left, area.midY() - 8, 16, 16),
                             platform::ImageScaling::proportionallyDown, text);
            // The 16 wide image and a gap of 6, which moves the title from 22 to 44.
            left += 22;
        }
        canvas.drawTextLine(row.item->title(),
                            Rect(left, line.y, area.maxX() - left - 12, lineHeight), font, text,
                            platform::TextAlignment::left);
        const std::string key = MenuContentView::keyEquivalentText(*row.item);
        if (!key.empty()) {
            // Right-aligned in a rectangle that ends 12 before the row's edge, the same edge at
            // which the title's rectangle ends.
            canvas.drawTextLine(key, Rect(line.x, line.y, area.width - 12, lineHeight), font,
                                text.withOpacity(0.6), platform::TextAlignment::right);
        }
        if (row.item->submenu()) {
            canvas.strokePolyline({{area.maxX() - 16, area.midY() - 4},
                                   {area.maxX() - 12, area.midY()},
                                   {area.maxX() - 16, area.midY() + 4}},
                                  text, 1.5);
        }
    }
}

void paintScrollers(Canvas& canvas, const SimScrollView& scroll, const Rect& area) {
    const SimClipView& clip = scroll.clip();
    const Rect document = clip.documentRect();
    // The height check also guards the divisions below against an empty document.
    if (scroll.showsVerticalScroller() && document.height > 0) {
        const double visible = std::min(1.0, clip.bounds().height / document.height);
        const double offset =
            document.height > 0 ? (clip.bounds().y - document.y) / document.height : 0;
        const double track = area.height - 4;
        // An unflipped document has its origin at the bottom, so the offset counts from there and
        // must be turned round. For a document 1000 high with 250 visible from y 250, both
        // fractions are 0.25; the knob starts at 0.25 of the track when flipped and at 1 - 0.25 -
        // 0.25 = 0.5 when not.
        const double top = clip.isFlipped() ? offset : 1 - offset - visible;
        // The knob never gets shorter than 12, so it stays visible for very long documents. A
        // document that fits has a visible fraction of 1 and a knob as long as the track.
        canvas.fillRoundedRect(
            Rect(area.maxX() - 8, area.y + 2 + track * top, 6, std::max(12.0, track * visible)), 3,
            Color{0, 0, 0, 0.3});
    }
}

void paintView(Canvas& canvas, SimView& view, const Placement& place) {
    // Returning here skips the whole subtree, so children of a hidden view aren't drawn whatever
    // their own flag says.
    if (view.isHidden()) {
        return;
    }
    const Rect area = place.of(view);
    paintLayer(canvas, view, area);
    switch (view.kind()) {
        case ViewKind::button:
            paintButton(canvas, dynamic_cast<const SimButton&>(view), area);
            break;
        case ViewKind::label:
            paintLabel(canvas, dynamic_cast<const SimLabel&>(view), area);
            break;
        case ViewKind::imageView: {
            const auto& imageView = dynamic_cast<const SimImageView&>(view);
            if (imageView.image()) {
                canvas.drawImage(*imageView.image(), area, imageView.imageScaling(),
                                 imageView.contentTintColor());
            }
            break;
        }
        case ViewKind::progress:
            paintProgress(canvas, dynamic_cast<const SimProgressIndicator&>(view), area);
            break;
        case ViewKind::drawnLayer:
            paintShapes(canvas, dynamic_cast<const SimDrawnLayer&>(view), place);
            break;
        case ViewKind::menuContent:
            paintMenu(canvas, dynamic_cast<const MenuContentView&>(view), place);
            break;
        case ViewKind::scroll:
            if (dynamic_cast<const SimScrollView&>(view).drawsBackground()) {
                canvas.fillRect(area, Color::controlBackground());
            }
            break;
        // Kinds without content of their own, clip views among them, still get their layer and
        // children.
        default:
            break;
    }
    // The clip is set after the view's own layer and content, so it confines the children alone.
    // Clip views cut square; masking layers follow their corner radius.
    const bool clips = view.kind() == ViewKind::clip || view.layerStyle().masksToBounds;
    // Saved even when nothing clips, so that the restore below is balanced in both cases and
    // siblings don't inherit this view's clip.
    canvas.save();
    if (clips) {
        canvas.clip(area, view.kind() == ViewKind::clip ? 0 : view.layerStyle().cornerRadius);
    }
    for (const auto& child : view.children()) {
        paintView(canvas, *child, place);
    }
    canvas.restore();
    // Drawn after the children and the restore, so the knob lies over the document and isn't cut
    // by the scroll view's own mask.
    if (view.kind() == ViewKind::scroll) {
        paintScrollers(canvas, dynamic_cast<const SimScrollView&>(view), area);
    }
}

}  // namespace

// The placement flips y within `content`, so its height must be that of the window's base
// coordinates; a different height would shift all views up or down. The canvas gets its former
// clip back at the end.
void ViewPainter::paint(Canvas& canvas, SimView& root, const Rect& content) {
    canvas.save();
    canvas.clip(content);
    paintView(canvas, root, Placement(content));
    canvas.restore();
}

}  // namespace quorvane::sim
