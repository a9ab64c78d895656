/*
 * Creates the application's status items, gives them lengths that fit the fold state and turns
 * clicks on them into shelf actions. Opening the shelf starts a task that waits for the items'
 * windows, reads the hidden section while it is still laid out, hands the items to the shelf and
 * then folds. Methods first change `folded_`, `manualDivider_` or `arranging_` and then call
 * updateButtons(), which derives lengths, appearance and the click tap from them. Changing the
 * mode or the displays first cancels a running preparation, so that it cannot fold under the new
 * state.
 */
#include "menubar/MenuBarController.h"

#include "base/Sleep.h"
#include "base/WeakCallback.h"
#include "items/NativeMenuError.h"

namespace quorvane {
namespace {

using platform::EventType;

// Starting lengths until updateButtons(), which create() and screensChanged() call after making
// items, applies the computed ones.
constexpr double boundaryInitialLength = 16;
constexpr double spacerInitialLength = 0;
// The buttons act when a left or a right click ends on them.
constexpr std::uint64_t buttonActionMask = platform::eventMaskBit(EventType::leftMouseUp) |
                                           platform::eventMaskBit(EventType::rightMouseUp);

// The divider shown while the user places the boundary by hand: a short vertical bar.
platform::Image makeLineImage() {
    // The bar covers x from 2 to 4 of 6 and y from 1 to 15 of 16, so it is centred; the corner
    // radius of 1 is half its width and rounds the ends.
    auto image =
        platform::Image::drawing({6, 16}, [](platform::DrawingContext& context, const Rect&) {
            context.setFillColor(platform::Color::black());
            context.fillRoundedRect(Rect(2, 1, 2, 14), 1, 1);
            return true;
        });
    // As a template the image gives only its shape; the system picks a colour that suits the menu
    // bar, so the black above is not what the user sees.
    image.setTemplate(true);
    return image;
}

// Puts the toggle's length back when the refresh ends, also when its task is cancelled or its
// frames are freed before it resumes.
class LengthRestore {
  public:
    LengthRestore(std::shared_ptr<platform::StatusItem> item,
                  std::shared_ptr<MenuBarController::ToggleRefreshes> refreshes)
        : item_(std::move(item)), refreshes_(std::move(refreshes)) {
        ++refreshes_->holding;
    }
    // A copy would lower `holding` a second time and put the length back too early.
    LengthRestore(const LengthRestore&) = delete;
    LengthRestore& operator=(const LengthRestore&) = delete;
    // Each overlapping refresh puts back the same shared length. Say the toggle rests at 24 and
    // the first refresh sets 25: the second finds `holding` at 1, keeps 24 as the length to return
    // to, and both end with 24. Reading the length afresh would have made 25 permanent.
    ~LengthRestore() {
        --refreshes_->holding;
        item_->setLength(refreshes_->restingLength);
    }

  private:
    std::shared_ptr<platform::StatusItem> item_;
    std::shared_ptr<MenuBarController::ToggleRefreshes> refreshes_;
};

// Takes shared pointers by value, so the coroutine's frame owns what it needs and can finish
// without the controller.
Task<void> refreshLayout(std::shared_ptr<platform::StatusItem> toggle,
                         std::shared_ptr<MenuBarController::ToggleRefreshes> refreshes) {
    // A task cancelled during this wait has changed nothing yet, so there is nothing to put back.
    co_await sleep(MenuBarController::refreshDelay);
    // While another refresh holds its temporary length, the length to go back to is the one
    // that refresh remembered.
    if (refreshes->holding == 0) {
        refreshes->restingLength = toggle->length();
    }
    const double remembered = refreshes->restingLength;
    platform::StatusBarButton* button = toggle->button();
    const double width = button ? button->bounds().width : 0;
    // A missing button counts as width 0 and fails here too, before the length is touched.
    if (!(width > 0)) {
        throw NativeMenuError(NativeMenuError::Case::anchors);
    }
    // Must exist before the length changes, so that every way out from there on restores it. With
    // a resting length of 24 and a button 24 wide, the toggle is held at 25; with a resting length
    // of 30 it is held at 24.
    const LengthRestore restore(toggle, refreshes);
    // The length must really change for the system to lay the bar out again.
    toggle->setLength(remembered == width ? width + 1 : width);
    co_await sleep(MenuBarController::refreshHold);
}

// Locks the controller just long enough to create the refresh. The strong pointer ends with the if
// statement, so the wait below does not keep the controller alive.
Task<void> nudgeLayout(std::weak_ptr<MenuBarController> weak) {
    Task<void> refresh;
    if (auto self = weak.lock()) {
        refresh = self->refreshNativePositions();
    } else {
        co_return;
    }
    try {
        co_await std::move(refresh);
    } catch (const Error&) {
        // Without a usable toggle there is nothing to nudge.
    }
}

}  // namespace

// Works in two steps because configureButton() calls shared_from_this(), which needs an owning
// shared pointer and so cannot run in the constructor.
std::shared_ptr<MenuBarController> MenuBarController::create(Services services,
                                                             std::unique_ptr<MenuBarShelf> shelf) {
    std::shared_ptr<MenuBarController> controller(
        new MenuBarController(services, std::move(shelf)));
    controller->makeItems();
    controller->updateButtons();
    return controller;
}

// Settles the fold style once from the system version. The blank-click watcher is just created
// here; updateButtons() starts it on folding.
MenuBarController::MenuBarController(Services services, std::unique_ptr<MenuBarShelf> shelf)
    : services_(services),
      style_(services.platform.systemInfo.isOperatingSystemAtLeast(platform::positionTableSystem)
                 ? FoldStyle::spacers
                 : FoldStyle::boundaryOnly),
      lineImage_(makeLineImage()),
      shelf_(std::move(shelf)),
      blankClick_(MenuBarBlankClick::create(
          {services.loop, services.platform.accessibility, services.platform.inputEvents,
           services.platform.screens, services.platform.statusBar})) {}

MenuBarController::~MenuBarController() = default;

void MenuBarController::makeItems() {
    auto& statusBar = services_.platform.statusBar;
    // Recorded before the items are made, so that the first screensChanged() compares against the
    // displays they were made for.
    screenFrames_ = currentScreenFrames();
    toggle_ = statusBar.statusItem(platform::squareStatusItemLength);
    toggle_->setAutosaveName(std::string(toggleAutosaveName));
    configureButton(*toggle_, toggleIdentifier);
    if (style_ == FoldStyle::spacers) {
        const auto fold = FoldLayout::foldLayout(services_.platform.screens.screens());
        for (int i = 0; i < fold.extraCount; ++i) {
            // The current count serves as the index, which gives Segment-0, Segment-1 and so on
            // without gaps; screensChanged() continues the same numbering.
            spacers_.push_back(makeSpacer(spacers_.size()));
        }
    }
    boundary_ = statusBar.statusItem(boundaryInitialLength);
    boundary_->setAutosaveName(std::string(boundaryAutosaveName));
    configureButton(*boundary_, boundaryIdentifier);
}

// The index must stay the same from one launch to the next, because the system finds the spacer's
// remembered place by the name built from it.
std::shared_ptr<platform::StatusItem> MenuBarController::makeSpacer(std::size_t index) {
    auto spacer = services_.platform.statusBar.statusItem(spacerInitialLength);
    spacer->setAutosaveName(std::string(spacerAutosavePrefix) + std::to_string(index));
    spacer->setVisible(true);
    // A spacer has nothing to tell assistive software, but it still gets an action below: a plain
    // click on it opens the shelf.
    if (auto* button = spacer->button()) {
        button->setAccessibilityElement(false);
    }
    configureButton(*spacer, spacerIdentifier);
    return spacer;
}

void MenuBarController::configureButton(platform::StatusItem& item, std::string_view identifier) {
    platform::StatusBarButton* button = item.button();
    if (!button) {
        return;
    }
    button->setAccessibilityIdentifier(std::string(identifier));
    // The action holds the controller weakly; a strong reference would form a cycle, since the
    // controller owns the item that owns the button.
    button->setAction(weakly(shared_from_this(),
                             [](MenuBarController& controller, platform::StatusBarButton& pressed) {
                                 controller.pressed(pressed);
                             }));
    button->sendActionOn(buttonActionMask);
}

// ---------------------------------------------------------------------------------------------
// Clicks and the shelf

void MenuBarController::pressed(platform::StatusBarButton& button) {
    mainThread_.check("MenuBarController::pressed");
    // The action does not say which click caused it, so the current event has to. Without an event
    // the press counts as a plain left click.
    const auto event = services_.platform.statusBar.currentEvent();
    // A left click with Control held is the platform's other form of a right click.
    if (event && (event->type == EventType::rightMouseUp ||
                  (event->modifierFlags & platform::eventFlags::control) != 0)) {
        // Without a menu action such a click does nothing; it does not fall through to the shelf.
        if (showMenu_) {
            showMenu_(button);
        }
        return;
    }
    // The toggle alone can close the panel; the boundary and the spacers lead to openShelf()
    // below.
    if (&button == toggle_->button()) {
        toggleShelf();
        return;
    }
    openShelf();
}

void MenuBarController::toggleShelf() {
    mainThread_.check("MenuBarController::toggleShelf");
    if (shelf_->isPanelVisible()) {
        shelf_->closePanel();
        return;
    }
    openShelf();
}

// Interrupts first, because that closes the panel that show() then opens. The panel appears at
// once with the items the shelf already has; prepare() shows it again after a fresh reading.
void MenuBarController::openShelf() {
    shelf_->interrupt(*this);
    shelf_->show(*this, std::nullopt);
    beginUsingShelf();  // nothing to prepare while arranging or folded
}

// Both times are system uptime in seconds. If a press begun at 100.0 led to a dismissal at 100.1,
// the reveal is refused; a press begun at 101.0 opens the shelf.
void MenuBarController::revealFromBlankClick(double startedAt) {
    // The click that dismissed the shelf must not open it again.
    if (startedAt > shelf_->lastDismissal() && !shelf_->isPanelVisible()) {
        openShelf();
    }
}

// Does nothing while a preparation runs, so repeated clicks share one task. Once folded, the
// hidden section is off the bar and cannot be read in its place.
void MenuBarController::beginUsingShelf() {
    mainThread_.check("MenuBarController::beginUsingShelf");
    if (arranging_ || folded_.get() || preparing_) {
        return;
    }
    preparing_ = startTask(services_.loop, prepare(weak_from_this(), services_.loop));
}

// Static and given a weak pointer, so that the waits do not keep the controller alive; it is
// locked anew after each of them.
Task<void> MenuBarController::prepare(std::weak_ptr<MenuBarController> weak, RunLoop& loop) {
    // Every wait below ends the task when it is cancelled; whoever cancelled it cleared
    // `preparing`.
    co_await sleep(preparationDelay);
    // Until the items have windows in their places, or two seconds at most.
    const TimePoint deadline = loop.now() + settleLimit;
    for (;;) {
        auto self = weak.lock();
        if (!self) {
            co_return;
        }
        // Checked before the first wait, so settled items cost no further delay. With steps of at
        // least 0.08 s the limit of 2 s allows at most 26 checks; after that the task goes on with
        // whatever anchors there are.
        if (self->itemsSettled() || loop.now() >= deadline) {
            break;
        }
        // Without this the frame would hold the controller through the sleep.
        self.reset();
        co_await sleep(settleInterval);
    }
    std::optional<NativeMenuAnchors> anchors;
    // A plain pointer may cross the wait below because the reader belongs to the shelf, and the
    // controller destroys `preparing_`, and with it this task, before the shelf.
    NativeMenuItems* native = nullptr;
    if (auto self = weak.lock()) {
        anchors = self->expandedAnchors();
        native = &self->shelf_->native();
    } else {
        co_return;
    }
    std::optional<NativeMenuSnapshot> snapshot;
    if (anchors) {
        try {
            snapshot = co_await native->snapshot(*anchors, {});
        } catch (const Error&) {
            // Invalid anchors or no access: the shelf keeps the items it has; folding goes on.
        }
    }
    auto self = weak.lock();
    if (!self) {
        co_return;
    }
    // A failed reading must not replace the items the shelf already lists.
    if (snapshot) {
        self->shelf_->observe(std::move(snapshot->items));
    }
    self->preparing_ = TaskHandle();
    self->foldNative();
    // A panel that was closed during the preparation stays closed.
    if (self->shelf_->isPanelVisible()) {
        // The shelf shows the fresh items.
        self->shelf_->show(*self, std::nullopt);
    }
}

bool MenuBarController::itemsSettled() {
    const auto anchors = expandedAnchors();
    return anchors && anchors->isValid();
}

// Also makes isPreparing() false, so beginUsingShelf() can start a new preparation right away.
void MenuBarController::cancelPreparation() {
    preparing_ = TaskHandle();  // releasing the handle cancels the task and frees it
}

// Leaving arranging mode does not fold by itself; the bar stays unfolded until the shelf is next
// prepared.
void MenuBarController::setArranging(bool on) {
    mainThread_.check("MenuBarController::setArranging");
    cancelPreparation();
    shelf_->interrupt(*this);
    arranging_ = on;
    manualDivider_.set(false);
    if (on && folded_.get()) {
        folded_.set(false);
        updateButtons();
    }
    updateButtons();
}

bool MenuBarController::screensChanged() {
    mainThread_.check("MenuBarController::screensChanged");
    auto frames = currentScreenFrames();
    // Compares the frames in order. When they are equal, the fold state and a running preparation
    // are left alone.
    if (frames == screenFrames_) {
        return false;
    }
    screenFrames_ = std::move(frames);
    cancelPreparation();
    shelf_->interrupt(*this);
    if (folded_.get()) {
        folded_.set(false);
        updateButtons();
    }
    if (style_ == FoldStyle::spacers) {
        // Spacers are never taken away: the system keeps the places they had.
        const auto fold = FoldLayout::foldLayout(services_.platform.screens.screens());
        while (spacers_.size() < static_cast<std::size_t>(fold.extraCount)) {
            spacers_.push_back(makeSpacer(spacers_.size()));
        }
    }
    updateButtons();
    // The bar is unfolded now and the old preparation is gone, so this reads the items at their
    // new places and folds again.
    if (!arranging_) {
        beginUsingShelf();
    }
    return true;
}

// Stops the tasks before anything else, so that neither can fold or change a length while the
// items go. Releasing the nudge also puts the toggle's length back while the toggle is still in
// the bar.
void MenuBarController::removeItems() {
    mainThread_.check("MenuBarController::removeItems");
    cancelPreparation();
    nudge_ = TaskHandle();
    shelf_->interrupt(*this);
    blankClick_->stop();
    if (folded_.get()) {
        folded_.set(false);
        updateButtons();
    }
    auto& statusBar = services_.platform.statusBar;
    for (const auto& spacer : spacers_) {
        statusBar.removeStatusItem(spacer);
    }
    statusBar.removeStatusItem(boundary_);
    statusBar.removeStatusItem(toggle_);
}

// ---------------------------------------------------------------------------------------------
// Appearance

void MenuBarController::updateButtons() {
    mainThread_.check("MenuBarController::updateButtons");
    // Exposure opens the bar without ending the fold, so the blank-click tap below, which follows
    // `folded_` alone, keeps running meanwhile.
    const bool open = !folded_.get() || exposure_;
    if (folded_.get()) {
        // Safe to repeat on each update: start() does nothing while a tap is installed, and if
        // Accessibility access was missing before, this is another attempt.
        blankClick_->start(
            weakly(shared_from_this(), [](MenuBarController& controller, double startedAt) {
                controller.revealFromBlankClick(startedAt);
            }));
    } else {
        blankClick_->stop();
    }
    setItemLengths(open);
    setBoundaryAppearance();
    if (style_ == FoldStyle::spacers && open) {
        for (const auto& spacer : spacers_) {
            removePlaceholderPadding(*spacer);
        }
        // The hand-placed divider keeps its padding.
        if (!manualDivider_.get()) {
            removePlaceholderPadding(*boundary_);
        }
    }
    shelfVisibilityChanged();
}

// Reads all window frames and computes all lengths before applying the first, because each new
// length can move the other items.
void MenuBarController::setItemLengths(bool open) {
    FoldWindows windows;
    windows.toggle = windowFrame(toggle_);
    for (const auto& spacer : spacers_) {
        windows.spacers.push_back(windowFrame(spacer));
    }
    const FoldState state{open, manualDivider_.get(), arranging_};
    const ItemLengths lengths =
        FoldLayout::itemLengths(style_, state, services_.platform.screens.screens(), windows);
    // Bounded by both counts, since spacers are kept after a display change and may outnumber the
    // computed lengths.
    for (std::size_t i = 0; i < spacers_.size() && i < lengths.spacers.size(); ++i) {
        spacers_[i]->setLength(lengths.spacers[i]);
    }
    boundary_->setLength(lengths.boundary);
}

// The tool tip tests the manual divider before the fold state; an unfolded boundary without a
// divider has neither image nor tip.
void MenuBarController::setBoundaryAppearance() {
    platform::StatusBarButton* button = boundary_->button();
    if (!button) {
        return;
    }
    const auto& strings = services_.strings;
    button->setImage(manualDivider_.get() ? std::optional(lineImage_) : std::nullopt);
    if (manualDivider_.get()) {
        button->setToolTip(strings.text("boundary.tip"));
    } else if (folded_.get()) {
        button->setToolTip(strings.text("action.expand"));
    } else {
        button->setToolTip(std::nullopt);
    }
    button->setAccessibilityLabel(folded_.get() ? strings.text("action.expand")
                                                : strings.text("boundary.label"));
}

void MenuBarController::shelfVisibilityChanged() {
    mainThread_.check("MenuBarController::shelfVisibilityChanged");
    const auto& strings = services_.strings;
    const bool shelfOpen = shelf_->isPanelVisible();
    const std::string label =
        shelfOpen ? strings.text("action.collapse") : strings.text("action.expand");
    // Follows the panel, not the fold state. With an update waiting, a closed shelf gives
    // "chevron.down.circle.fill", and the reminder takes the place of the usual help.
    std::string symbol = shelfOpen ? "chevron.up" : "chevron.down";
    std::string help = strings.text("toggle.tip");
    if (availableUpdate_) {
        symbol += ".circle.fill";
        help = strings.format("update.reminder", {*availableUpdate_});
    }
    platform::StatusBarButton* button = toggle_->button();
    if (!button) {
        return;
    }
    button->setImage(platform::Image::symbol(symbol));
    button->setToolTip(label + "\n" + help);
    button->setAccessibilityLabel(label);
    button->setAccessibilityHelp(help);
}

// ---------------------------------------------------------------------------------------------
// Folding

void MenuBarController::foldNative() {
    mainThread_.check("MenuBarController::foldNative");
    if (folded_.get()) {
        return;
    }
    // Must be tested while unfolded, when the windows still stand where the user put them.
    if (FoldLayout::boundaryRightOfToggle(windowFrame(boundary_), windowFrame(toggle_),
                                          services_.platform.screens.screens())) {
        // Folding now would push the visible items away instead of the hidden ones.
        enableManualDivider();
        if (warnAboutOrder_) {
            warnAboutOrder_();
        }
        return;
    }
    // Cleared before `folded_` is set, just as enableManualDivider() unfolds before it sets the
    // divider, so observers do not see both true at once.
    manualDivider_.set(false);
    folded_.set(true);
    updateButtons();
}

void MenuBarController::enableManualDivider() {
    mainThread_.check("MenuBarController::enableManualDivider");
    if (folded_.get()) {
        folded_.set(false);
        updateButtons();
    }
    manualDivider_.set(true);
    updateButtons();
}

std::optional<NativeMenuAnchors> MenuBarController::expandedAnchors() {
    const auto boundary = windowFrame(boundary_);
    const auto toggle = windowFrame(toggle_);
    if (!boundary || !toggle) {
        return std::nullopt;
    }
    // Uses the present frames rather than `screenFrames_`, which stay old until screensChanged()
    // has run.
    return NativeMenuAnchors::fromWindowFrames(*boundary, *toggle, currentScreenFrames());
}

// Passes on shared pointers, so the returned task does not depend on the controller. Nudges come
// through here too and so share one record of the resting length.
Task<void> MenuBarController::refreshNativePositions() {
    return refreshLayout(toggle_, toggleRefreshes_);
}

void MenuBarController::nudgeNativeLayout() {
    mainThread_.check("MenuBarController::nudgeNativeLayout");
    // Replacing the handle cancels a running nudge, which puts the toggle's length back.
    nudge_ = startTask(services_.loop, nudgeLayout(weak_from_this()));
}

void MenuBarController::removePlaceholderPadding(platform::StatusItem& item) {
    using platform::LayoutAttribute;
    platform::StatusBarButton* button = item.button();
    const auto window = button ? button->window() : nullptr;
    if (!window) {
        return;
    }
    const auto content = window->contentView();
    const auto superview = button->superview();
    if (!content || !superview) {
        return;
    }
    // Looks for the one constraint that makes the content's width equal to the superview's width
    // plus a constant. A constant of 16 makes the content 16 wider than the superview; setting it
    // to 0 makes them equal.
    std::optional<platform::LayoutConstraint> padding;
    int found = 0;
    for (const auto& constraint :
         window->constraintsAffectingLayout(*content, platform::LayoutOrientation::horizontal)) {
        if (constraint.firstItem == content &&
            constraint.firstAttribute == LayoutAttribute::width &&
            constraint.secondItem == superview &&
            constraint.secondAttribute == LayoutAttribute::width &&
            constraint.relation == platform::LayoutRelation::equal && constraint.multiplier == 1) {
            padding = constraint;
            ++found;
        }
    }
    // Several candidates: the window is not laid out as expected, so leave it alone.
    if (found == 1 && padding->constant > 0) {
        window->setConstraintConstant(padding->identifier, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

std::vector<Rect> MenuBarController::currentScreenFrames() {
    std::vector<Rect> frames;
    for (const auto& screen : services_.platform.screens.screens()) {
        frames.push_back(screen.frame);
    }
    return frames;
}

// Gives none for a null item, a missing button or a button without a window, so callers need no
// checks of their own before asking.
std::optional<Rect> MenuBarController::windowFrame(
    const std::shared_ptr<platform::StatusItem>& item) {
    platform::StatusBarButton* button = item ? item->button() : nullptr;
    const auto window = button ? button->window() : nullptr;
    if (!window) {
        return std::nullopt;
    }
    return window->frame();
}

}  // namespace quorvane
