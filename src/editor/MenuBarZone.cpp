/*
 * Builds one section box and switches it between an empty text and a grid of tiles. The factory
 * wires the frame report after the constructor has built the views; from then on the setters only
 * hide, rearrange or restyle what exists. The look depends on the section and the drop target flag
 * alone.
 */
#include "editor/MenuBarZone.h"

#include "base/RawValue.h"

namespace quorvane {

using platform::Color;
using platform::StackView;

std::shared_ptr<MenuBarZone> MenuBarZone::make(const EditorViewKit& kit, Heading heading,
                                               std::weak_ptr<platform::View> space) {
    // The constructor is private, so std::make_shared cannot be used. The report is set here
    // because weak_from_this is empty until a shared_ptr owns the zone. The zone owns the view
    // that keeps the callback, so a strong capture would form a cycle.
    std::shared_ptr<MenuBarZone> zone(new MenuBarZone(kit, std::move(heading)));
    zone->view_->setFrameReport(std::move(space),
                                [weak = zone->weak_from_this()](const Rect& frame) {
                                    if (auto reported = weak.lock()) {
                                        reported->frame_ = frame;
                                    }
                                });
    return zone;
}

MenuBarZone::MenuBarZone(const EditorViewKit& kit, Heading heading)
    : section_(heading.section),
      view_(kit.stack(StackView::Orientation::vertical, StackView::Alignment::leading, spacing,
                      platform::Padding::all(padding))),
      emptyBox_(kit.stack(StackView::Orientation::vertical, StackView::Alignment::center, 0)),
      empty_(
          kit.label(std::move(heading.empty), platform::Font::callout(), Color::secondaryLabel())),
      grid_(kit.stack(StackView::Orientation::grid, StackView::Alignment::leading, columnSpacing)) {
    view_->setSizeConstraints(platform::SizeConstraints::fullWidth());
    // Matches the initial `targeted_` of false; setTargeted restyles only on a change and would
    // never apply this first style.
    view_->setLayerStyle(style(section_, false));
    view_->setAccessibilityIdentifier(std::string(identifierPrefix) +
                                      std::string(rawValue(section_)));

    auto title = kit.symbolLabel(std::move(heading.title), std::move(heading.symbol),
                                 platform::Font::headline());

    // The empty text, centred in a box of at least 66 points.
    empty_->setAlignment(platform::TextAlignment::center);
    emptyBox_->setSizeConstraints(
        {.maxWidth = platform::unlimited, .minHeight = emptyMinimumHeight});
    // The spaces above and below share the spare height, which centres the text vertically.
    emptyBox_->addArrangedSubview(kit.flexibleSpace(EditorViewKit::Axis::vertical));
    emptyBox_->addArrangedSubview(empty_);
    emptyBox_->addArrangedSubview(kit.flexibleSpace(EditorViewKit::Axis::vertical));

    grid_->setGridColumns(columns);
    grid_->setRowSpacing(rowSpacing);
    grid_->setSizeConstraints(platform::SizeConstraints::fullWidth());

    view_->addArrangedSubview(title);
    view_->addArrangedSubview(emptyBox_);
    view_->addArrangedSubview(grid_);
    // A new zone has no tiles. From here on setTiles keeps exactly one of the box and the grid
    // visible.
    grid_->setHidden(true);
}

platform::LayerStyle MenuBarZone::style(NativeMenuSection section, bool targeted) {
    platform::LayerStyle layer;
    layer.cornerRadius = cornerRadius;
    layer.backgroundColor = section == NativeMenuSection::visible
                                ? Color::accent().withOpacity(0.07)
                                : Color::secondaryLabel().withOpacity(0.06);
    if (targeted) {
        layer.borderColor = Color::accent();
        layer.borderWidth = 2;
    } else {
        layer.borderColor = Color::secondaryLabel().withOpacity(0.25);
        layer.borderWidth = 1;
        // Dashes belong to the untargeted look; as a drop target the hidden section gets the same
        // solid border as the others.
        if (section == NativeMenuSection::hidden) {
            layer.borderDash = {4, 3};
        }
    }
    return layer;
}

void MenuBarZone::setShown(bool shown) {
    view_->setHidden(!shown);
}

void MenuBarZone::setTiles(const std::vector<std::shared_ptr<platform::View>>& tiles) {
    emptyBox_->setHidden(!tiles.empty());
    grid_->setHidden(tiles.empty());
    // Compares pointers in order: the same tiles in the same order leave the grid untouched, while
    // a swap of two rearranges it.
    if (grid_->arrangedSubviews() != tiles) {
        grid_->setArrangedSubviews(tiles);
    }
}

void MenuBarZone::setTargeted(bool targeted) {
    // Repeated calls with the same value during a drag leave the layer alone.
    if (targeted_ != targeted) {
        targeted_ = targeted;
        view_->setLayerStyle(style(section_, targeted));
    }
}

}  // namespace quorvane
