/*
 * Lays out the shelf's tiles and status line inside a rounded, scrollable background view.
 * configure() is the entry point: it discards the previous content, has measure() work out the
 * grid and labels() name the items, then builds the buttons and the text from that one Geometry.
 * It answers the size the content wants, and leaves applying it to the caller. Labels, buttons and
 * tags all follow the order of the items passed in, so an index means the same in each.
 */
#include "shelf/ShelfContentView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

#include "items/MenuItemPresentation.h"
#include "shelf/FlippedShelfView.h"

namespace quorvane {

using platform::VisualEffectView;

// Pure arithmetic on the limits and the item count. Width and visible height never exceed the
// given maximums; contentHeight may, and the surplus is scrolled.
ShelfContentView::Geometry ShelfContentView::measure(std::size_t count, bool wantsStatus,
                                                     double maxWidth, double maxHeight) {
    Geometry geometry;
    // A width below one column is never asked for; one column keeps the arithmetic sound.
    const double fitting = std::floor((maxWidth - 2 * margin + (tilePitch - tileSize)) / tilePitch);
    const auto capacity = static_cast<std::size_t>(std::max(fitting, 1.0));
    double minimumWidth = 0;
    if (count > 0) {
        // Fewer items than fit make the grid narrower. The count is above zero here, so columns is
        // at least 1 and the divisions by it are sound.
        geometry.columns = std::min(count, capacity);
        geometry.showsStatus = wantsStatus;
        // Rounds up: 12 items in 5 columns give (12 + 4) / 5 = 3 rows, the last one holding 2.
        geometry.rows = (count + geometry.columns - 1) / geometry.columns;
        geometry.gridHeight =
            static_cast<double>(geometry.rows) * tilePitch - (tilePitch - tileSize);
        geometry.gap = statusGap;
    } else {
        geometry.columns = 1;
        // With no tiles the status line is shown whatever the caller asked for, so the panel is
        // never blank.
        geometry.showsStatus = true;
    }
    if (geometry.showsStatus) {
        minimumWidth = statusMinimumWidth;
    }
    const double gridWidth =
        static_cast<double>(geometry.columns) * tilePitch + 2 * margin - (tilePitch - tileSize);
    // The cap is applied last, so a narrow limit wins over both the grid and the status minimum.
    geometry.width = std::min(std::max(gridWidth, minimumWidth), maxWidth);
    // The gap above the status text isn't added separately, so statusHeight has to cover it
    // together with the text.
    geometry.contentHeight =
        2 * margin + geometry.gridHeight + (geometry.showsStatus ? statusHeight : 0);
    geometry.visibleHeight = std::min(geometry.contentHeight, maxHeight);
    return geometry;
}

std::vector<std::string> ShelfContentView::labels(const std::vector<NativeMenuItem>& items,
                                                  const StringTable& strings) {
    std::vector<std::string> result;
    result.reserve(items.size());
    for (const NativeMenuItem& item : items) {
        const MenuItemPresentation presentation(item, strings);
        // A detail text wins over the title. Otherwise the application's name goes in front when
        // the icon is only the application's own, unless the title already is that name.
        if (presentation.detail()) {
            result.push_back(*presentation.detail());
        } else if (std::holds_alternative<MenuItemPresentation::Application>(presentation.icon()) &&
                   item.appName != presentation.title()) {
            result.push_back(item.appName + " · " + presentation.title());
        } else {
            result.push_back(presentation.title());
        }
    }
    // Equal labels are told apart by their place among their equals.
    std::map<std::string, std::int64_t> totals;
    // Totals need a pass of their own, since the first of several equal labels must already be
    // numbered with the final count.
    for (const std::string& label : result) {
        ++totals[label];
    }
    std::map<std::string, std::int64_t> seen;
    for (std::string& label : result) {
        const std::int64_t total = totals[label];
        if (total > 1) {
            // Both lookups use the label before the suffix is added. For A, B, A the totals are 2
            // and 1, so the A labels get places 1 and 2 of 2 and B stays bare.
            const std::int64_t place = ++seen[label];
            label += " · " + strings.format("shelf.item.number", {place, total});
        }
    }
    return result;
}

ShelfContentView::ShelfContentView(Services services)
    : services_(services), view_(services.ui.makeVisualEffectView(Rect())) {
    view_->setMaterial(VisualEffectView::Material::popover);
    view_->setBlendingMode(VisualEffectView::BlendingMode::behindWindow);
    // Keeps the material in its active look even when the window isn't the active one.
    view_->setState(VisualEffectView::State::active);
    platform::LayerStyle layer;
    layer.cornerRadius = cornerRadius;
    // Without clipping, the scroll view's square corners would show over the rounded ones.
    layer.masksToBounds = true;
    view_->setLayerStyle(layer);
}

Size ShelfContentView::configure(const std::vector<NativeMenuItem>& items, ShelfLoading loading,
                                 const std::optional<std::string>& message, double maxWidth,
                                 double maxHeight, const platform::Button::Action& action) {
    // Everything is rebuilt on each call, so tiles and status text from an earlier list can't
    // linger.
    view_->setSubviews({});
    const bool loadingNow = loading == ShelfLoading::inProgress;
    const Geometry geometry =
        measure(items.size(), loadingNow || message.has_value(), maxWidth, maxHeight);
    auto scroll = makeScrollView(geometry);
    auto document = scroll->documentView();
    const std::vector<std::string> itemLabels = labels(items, services_.strings);
    for (std::size_t i = 0; i < items.size(); ++i) {
        document->addSubview(makeItemButton(items[i], itemLabels[i], i, geometry, action));
    }
    if (geometry.showsStatus) {
        // A message takes precedence over the loading text. The empty text is reached only with no
        // items, no message and loading finished, because otherwise measure() would have left the
        // status off.
        std::string text = message      ? *message
                           : loadingNow ? services_.strings.text("shelf.loading")
                                        : services_.strings.text("shelf.empty");
        document->addSubview(makeStatusText(std::move(text), geometry));
    }
    view_->addSubview(scroll);
    return {geometry.width, geometry.visibleHeight};
}

std::shared_ptr<platform::ScrollView> ShelfContentView::makeScrollView(const Geometry& geometry) {
    auto scroll = services_.ui.makeScrollView(Rect(0, 0, geometry.width, geometry.visibleHeight));
    scroll->setDrawsBackground(false);
    // Compares the full height with the capped one, so the scroller exists only when something is
    // cut off.
    scroll->setHasVerticalScroller(geometry.contentHeight > geometry.visibleHeight);
    scroll->setHasHorizontalScroller(false);
    scroll->setAutohidesScrollers(true);
    // An overlay scroller takes no width from the content, so the columns measured for the full
    // width still fit.
    scroll->setScrollerStyle(platform::ScrollView::ScrollerStyle::overlay);
    scroll->setDocumentView(
        FlippedShelfView::make(services_.ui, Rect(0, 0, geometry.width, geometry.contentHeight)));
    return scroll;
}

std::shared_ptr<platform::Button> ShelfContentView::makeItemButton(
    const NativeMenuItem& item, const std::string& label, std::size_t index,
    const Geometry& geometry, const platform::Button::Action& action) {
    const MenuItemPresentation presentation(item, services_.strings);
    const platform::Image image =
        presentation.image(item.processID, services_.graphics, services_.workspace);
    const Size size = image.size();
    // Scales the longer side to iconSize and keeps the proportions: a 36 by 18 image ends up
    // iconSize wide and half as high. The floor of 1.0 avoids dividing by zero for an empty image.
    const double factor = iconSize / std::max({size.width, size.height, 1.0});

    auto button = services_.ui.makeButton("");
    button->setImage(image.scaled(factor));
    // The tag is the item's index in the list given to this configure() call, and holds only until
    // the next one.
    button->setTag(static_cast<std::int64_t>(index));
    button->setBezelStyle(platform::BezelStyle::toolbar);
    button->setBordered(false);
    button->setImagePosition(platform::ImagePosition::imageOnly);
    button->setImageScaling(platform::ImageScaling::proportionallyDown);
    // The button shows only an image, so the label reaches the user through the tooltip and
    // accessibility.
    button->setToolTip(label);
    button->setAccessibilityLabel(label);
    button->setAccessibilityIdentifier(std::string(itemIdentifierPrefix) + item.id);
    button->setAction(action);
    // Tiles fill row by row: with 5 columns, index 7 lands in column 2 of row 1, both counted from
    // 0.
    const double column = static_cast<double>(index % geometry.columns);
    const double row = static_cast<double>(index / geometry.columns);
    button->setFrame(
        Rect(margin + column * tilePitch, margin + row * tilePitch, tileSize, tileSize));
    return button;
}

std::shared_ptr<platform::Label> ShelfContentView::makeStatusText(std::string text,
                                                                  const Geometry& geometry) {
    auto label = services_.ui.makeLabel(std::move(text));
    label->setLineBreakMode(platform::LineBreakMode::wordWrapping);
    label->setMaximumNumberOfLines(statusLines);
    label->setAlignment(platform::TextAlignment::center);
    label->setTextColor(platform::Color::secondaryLabel());
    label->setFont(platform::Font::system(12));
    label->setAccessibilityIdentifier(std::string(statusIdentifier));
    // Placed past the last row by the gap measure() chose. The width is kept at 1 or more, as a
    // very narrow panel could otherwise make it negative.
    label->setFrame(Rect(margin, geometry.gridHeight + margin + geometry.gap,
                         std::max(geometry.width - 2 * margin, 1.0), statusTextHeight));
    return label;
}

}  // namespace quorvane
