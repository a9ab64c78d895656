/*
 * Builds a tile's views once and refills them whenever its item changes. Creation runs in a fixed
 * order inside make: construct, build the views, show the item, then register for frame reports.
 * Later updates go through show again, which also decides whether the tile handles clicks itself.
 * The callbacks given to the views hold the tile weakly, because the tile owns those views and a
 * strong reference would keep both alive forever.
 */
#include "editor/EditorTile.h"

#include "items/MenuItemPresentation.h"

namespace quorvane {

using platform::StackView;

// A fixed tile takes its clicks itself: press and release inside it select it.
class EditorTile::Press : public platform::ViewEventHandler {
  public:
    explicit Press(std::function<void()> pressed) : pressed_(std::move(pressed)) {}

    void mouseDown(platform::View& view, const platform::ApplicationEvent& event) override {
        (void)view;
        // A press of another button resets the flag, so a left release counts only when the last
        // press seen here was a left one.
        down_ = event.type == platform::EventType::leftMouseDown;
    }
    void mouseUp(platform::View& view, const platform::ApplicationEvent& event) override {
        // The event's location is in window coordinates and has to be converted before it can be
        // compared with the view's own bounds.
        const bool inside =
            view.bounds().contains(view.convertPointFrom(event.locationInWindow, nullptr));
        const bool click = down_ && event.type == platform::EventType::leftMouseUp && inside;
        // Cleared before the callback and on every release, so one press selects at most once, and
        // a release outside the tile cancels it.
        down_ = false;
        if (click) {
            pressed_();
        }
    }

  private:
    std::function<void()> pressed_;
    bool down_ = false;
};

std::shared_ptr<EditorTile> EditorTile::make(Services services, const NativeMenuItem& item,
                                             std::weak_ptr<platform::View> space, Select select,
                                             std::function<void()> framed) {
    // The shared pointer must own the tile before build runs, since weak_from_this gives an empty
    // pointer inside the constructor and the callbacks would then do nothing.
    std::shared_ptr<EditorTile> tile(new EditorTile(services, item, std::move(select)));
    tile->framed_ = std::move(framed);
    tile->build();
    // Calls show directly: the constructor has already stored the same item, so update would find
    // no difference and leave the views blank.
    tile->show(item);
    tile->view_->setFrameReport(std::move(space),
                                [weak = tile->weak_from_this()](const Rect& frame) {
                                    if (auto reported = weak.lock()) {
                                        // Stored before framed_ runs, so a listener that reads
                                        // frame() from the callback gets the new value.
                                        reported->frame_ = frame;
                                        if (reported->framed_) {
                                            reported->framed_();
                                        }
                                    }
                                });
    return tile;
}

EditorTile::EditorTile(Services services, const NativeMenuItem& item, Select select)
    : services_(services), item_(item), select_(std::move(select)) {}

void EditorTile::build() {
    const EditorViewKit& kit = services_.kit;
    view_ = kit.stack(StackView::Orientation::vertical, StackView::Alignment::center, spacing,
                      {.left = 2, .right = 2});
    // Equal minimum, ideal and maximum heights pin the tile's height, while its width may take any
    // value its column gives.
    view_->setSizeConstraints({.minWidth = 0,
                               .maxWidth = platform::unlimited,
                               .minHeight = height,
                               .idealHeight = height,
                               .maxHeight = height});
    view_->setLayerStyle({.cornerRadius = cornerRadius});
    view_->setAccessibilityElement(true);

    // The picture and its badge, placed by hand in a square of their own.
    auto picture = kit.ui().makeView(Rect(0, 0, imageSide, imageSide));
    // Flipped coordinates put the origin at the top left, so the larger y of the badge places it
    // at the bottom.
    picture->setFlipped(true);
    picture->setSizeConstraints(platform::SizeConstraints::fixed(imageSide, imageSide));
    image_ = kit.ui().makeImageView(std::nullopt);
    image_->setFrame(Rect(0, 0, imageSide, imageSide));
    image_->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
    const double badgeSide = platform::Font::caption().size * 1.2;
    badge_ = kit.ui().makeImageView(EditorViewKit::symbol("lock.circle.fill"));
    // Starts from the bottom right corner and pushes the badge outwards by the offset. With a
    // caption size of 10 the badge side is 12, its origin is (18, 16) and it ends at (30, 28),
    // which is 4 and 2 points beyond the 26-point square.
    badge_->setFrame(Rect(imageSide - badgeSide + badgeOffset.x,
                          imageSide - badgeSide + badgeOffset.y, badgeSide, badgeSide));
    badge_->setImageScaling(platform::ImageScaling::proportionallyUpOrDown);
    badge_->setContentTintColor(platform::Color::secondaryLabel());
    picture->addSubview(image_);
    picture->addSubview(badge_);

    caption_ = kit.label({}, platform::Font::caption(), platform::Color::labelColor(),
                         EditorViewKit::Lines::one);
    // The tile is one accessibility element whose label already holds the title; exposing the
    // caption too would present it twice.
    caption_->setAccessibilityElement(false);

    // This space and its twin at the end share the spare height, which centres the picture and
    // caption.
    view_->addArrangedSubview(kit.flexibleSpace(EditorViewKit::Axis::vertical));
    view_->addArrangedSubview(picture);
    view_->addArrangedSubview(caption_);
    view_->addArrangedSubview(kit.flexibleSpace(EditorViewKit::Axis::vertical));

    // Made once and attached by show only while the item is fixed. The identifier is read at the
    // time of the click, so it follows later updates.
    press_ = std::make_shared<Press>([weak = weak_from_this()] {
        if (auto tile = weak.lock(); tile && tile->select_) {
            tile->select_(tile->item_.id);
        }
    });
}

void EditorTile::update(const NativeMenuItem& item) {
    // An equal item skips show, and with it the work of getting the picture again.
    if (item != item_) {
        show(item);
    }
}

void EditorTile::show(const NativeMenuItem& item) {
    item_ = item;
    const MenuItemPresentation presentation(item, services_.strings);
    title_ = presentation.title();

    platform::Image picture =
        presentation.image(item.processID, services_.graphics, services_.workspace);
    // A template picture takes the label colour; any other gets no tint, which also clears one
    // left by an earlier picture. This must read the picture before it is moved away below.
    image_->setContentTintColor(picture.isTemplate() ? std::optional(platform::Color::labelColor())
                                                     : std::nullopt);
    image_->setImage(std::move(picture));
    caption_->setText(title_);
    badge_->setHidden(item.isMovable);
    view_->setAccessibilityIdentifier(std::string(identifierPrefix) + item.id);

    // Both branches set the handler, the label and the tooltip, so an item that changes between
    // movable and fixed keeps nothing from its former state.
    if (item.isMovable) {
        // Pressed and dragged through the drag surface.
        view_->setEventHandler({});
        view_->setAccessibilityLabel(title_);
        view_->setToolTip(presentation.detail().value_or(title_));
    } else {
        view_->setEventHandler(press_);
        const std::string fixed = services_.strings.text("editor.fixed");
        view_->setAccessibilityLabel(title_ + " · " + fixed);
        view_->setToolTip(fixed);
    }
}

}  // namespace quorvane
