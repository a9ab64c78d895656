/*
 * Builds the editor's view tree once and then keeps it in step with the model. A change of a
 * watched field leads to one posted update, which reads the model and the controller into a single
 * state and feeds the parts from it. Input travels the other way: buttons, popover and drags call
 * the model, the controller or the owner's actions, and the result comes back as another observed
 * change. The outer class forwards to a shared inner object, so that callbacks can refer to it
 * weakly; that object has to be built before it observes or updates.
 */
#include "editor/LayoutEditor.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/Subscription.h"
#include "base/WeakCallback.h"
#include "editor/EditorBottomBar.h"
#include "editor/EditorDragController.h"
#include "editor/EditorDragFeedback.h"
#include "editor/EditorDragSurface.h"
#include "editor/EditorHeader.h"
#include "editor/EditorItemPopover.h"
#include "editor/EditorNotices.h"
#include "editor/EditorResultArea.h"
#include "editor/EditorTileCache.h"
#include "editor/EditorViewKit.h"
#include "editor/EditorViewState.h"
#include "editor/MenuBarZone.h"

namespace quorvane {

using platform::StackView;

namespace {

// `title` and `empty` are keys that buildZones looks up in the string table, while `symbol`
// reaches the zone unchanged.
struct ZoneEntry {
    NativeMenuSection section;
    std::string_view title;
    std::string_view symbol;
    std::string_view empty;
};

// The sections in the order the editor shows them.
constexpr std::array<ZoneEntry, 3> editorZones{{
    {NativeMenuSection::visible, "editor.visible", "menubar.rectangle", "editor.visible.empty"},
    {NativeMenuSection::hidden, "editor.hidden", "tray", "editor.hidden.empty"},
    {NativeMenuSection::between, "editor.between", "arrow.up.arrow.down", "editor.between.detail"},
}};

}  // namespace

class LayoutEditor::Views : public std::enable_shared_from_this<Views> {
  public:
    Views(Services services, std::shared_ptr<MenuBarController> bar, LayoutEditorModel& model,
          Actions actions);

    // The parts whose callbacks hold the views weakly, so made once the views are shared.
    void build();
    void observe();
    void update();
    void disappear();

    const std::shared_ptr<StackView>& root() const { return root_; }
    const std::shared_ptr<StackView>& document() const { return document_; }
    const std::optional<EditorDrag>& drag() const { return drags_->drag(); }
    const std::optional<std::string>& choice() const { return choice_; }
    const EditorDragFeedback& feedback() const { return feedback_; }
    std::map<NativeMenuSection, Rect> frames() const { return drags_->frames(); }
    std::map<std::string, Rect> tileFrames() const { return tiles_->frames(); }

  private:
    void buildContent();
    void buildZones();
    std::shared_ptr<platform::ScrollView> buildScrollView();
    void scheduleUpdate();
    void updateZones();

    // What the drag surface does.
    EditorDragSurface surfaceActions();
    // A click on a tile opens its popover.
    void select(const std::string& id);
    void showPopover();

    // Holds references to the run loop, the platform and the string table, so these must outlive
    // the views, as must `model_`.
    Services services_;
    std::shared_ptr<MenuBarController> bar_;
    LayoutEditorModel& model_;
    Actions actions_;
    // Members are initialised in the order of their declaration, so this must stay above `root_`,
    // `header_`, `document_`, `content_`, `feedback_` and `result_`, which the constructor makes
    // from it.
    EditorViewKit kit_;

    std::shared_ptr<StackView> root_;
    EditorHeader header_;
    std::shared_ptr<StackView> document_;
    std::shared_ptr<StackView> content_;
    EditorDragFeedback feedback_;
    EditorResultArea result_;
    std::unique_ptr<EditorNotices> notices_;
    std::vector<std::shared_ptr<MenuBarZone>> zones_;
    std::unique_ptr<EditorTileCache> tiles_;
    std::shared_ptr<EditorItemPopover> popover_;
    std::shared_ptr<EditorDragSurface::Surface> surface_;
    std::unique_ptr<EditorBottomBar> bottomBar_;
    std::unique_ptr<EditorDragController> drags_;

    // What the last update read. A click between two updates is judged by this copy, so by what
    // the editor currently shows and not by newer values in the model.
    EditorViewState state_;
    // The identifier of the chosen tile, not the tile itself, so it can outlast its item;
    // showPopover looks it up again each time and drops it when nothing is found.
    std::optional<std::string> choice_;
    // True from the moment an update is posted until that update starts.
    bool updateScheduled_ = false;
    // Declared last and so destroyed first, before the parts that an update works on.
    std::vector<Subscription> subscriptions_;
};

// No shared_ptr owns the object yet, and shared_from_this would throw here. Only parts without
// callbacks are made; the members held by pointer for notices, tiles, popover, surface, bottom bar
// and drags stay null until build.
LayoutEditor::Views::Views(Services services, std::shared_ptr<MenuBarController> bar,
                           LayoutEditorModel& model, Actions actions)
    : services_(services),
      bar_(std::move(bar)),
      model_(model),
      actions_(std::move(actions)),
      kit_(services.platform.userInterface),
      root_(kit_.stack(StackView::Orientation::vertical, StackView::Alignment::leading, 0)),
      header_(kit_, services.strings),
      document_(kit_.stack(StackView::Orientation::overlay, StackView::Alignment::fill, 0)),
      content_(kit_.stack(StackView::Orientation::vertical, StackView::Alignment::leading, 16,
                          {.left = 22, .bottom = 18, .right = 22})),
      feedback_(kit_),
      result_(kit_, services.strings) {}

// Must run exactly once, before update, which dereferences the parts made here without checking
// them. A second run would append three more zones to `zones_`.
void LayoutEditor::Views::build() {
    root_->setSizeConstraints({.minWidth = minimumSize.width,
                               .idealWidth = idealSize.width,
                               .minHeight = minimumSize.height,
                               .idealHeight = idealSize.height});
    buildContent();
    surface_ = EditorDragSurface::Surface::make(services_.platform.userInterface, services_.loop);
    document_->addArrangedSubview(content_);
    document_->addArrangedSubview(surface_->view());
    document_->addArrangedSubview(feedback_.view());

    const auto self = shared_from_this();
    bottomBar_ = std::make_unique<EditorBottomBar>(
        kit_, services_.strings,
        EditorBottomBar::Actions{
            .refresh = weakly(self,
                              [](Views& views) {
                                  // An explicit refresh also repeats a legacy recovery that failed
                                  // before, unlike the refresh that follows folding.
                                  views.model_.refresh(LayoutEditorModel::MessageReset::clear,
                                                       LayoutEditorModel::RecoveryRetry::yes);
                              }),
            .cancel = weakly(self, [](Views& views) { views.actions_.cancel(); }),
            .done = weakly(self, [](Views& views) { views.actions_.finish(); })});

    root_->addArrangedSubview(header_.view());
    root_->addArrangedSubview(buildScrollView());
    root_->addArrangedSubview(kit_.divider());
    root_->addArrangedSubview(result_.view());
    root_->addArrangedSubview(bottomBar_->view());
}

std::shared_ptr<platform::ScrollView> LayoutEditor::Views::buildScrollView() {
    auto scroll = kit_.ui().makeScrollView({});
    scroll->setAccessibilityIdentifier(std::string(scrollIdentifier));
    // The indicator shows only when there is something to scroll to.
    scroll->setHasVerticalScroller(true);
    scroll->setAutohidesScrollers(true);
    scroll->setHasHorizontalScroller(false);
    scroll->setDrawsBackground(false);
    // With a minimum of 0 and no maximum the scroll area can take up a change of the window's
    // size, and long content scrolls instead of asking for a taller window.
    scroll->setSizeConstraints({.minWidth = 0,
                                .maxWidth = platform::unlimited,
                                .minHeight = 0,
                                .maxHeight = platform::unlimited});
    scroll->setDocumentView(document_);
    return scroll;
}

void LayoutEditor::Views::buildContent() {
    const auto self = shared_from_this();
    notices_ = std::make_unique<EditorNotices>(
        kit_, services_.strings,
        EditorNotices::Actions{
            .expand = weakly(self,
                             [](Views& views) {
                                 // Does nothing when the bar is already unfolded. Otherwise the
                                 // change of `folded` also reaches the observer set up in observe,
                                 // which asks the model for a new reading, so no refresh is needed
                                 // here.
                                 if (views.bar_->folded().get()) {
                                     views.bar_->folded().set(false);
                                     views.bar_->updateButtons();
                                 }
                             }),
            .allowAccessibility =
                weakly(self, [](Views& views) { views.model_.requestAccessibility(); }),
            .openAccessibilitySettings = weakly(
                self,
                [](Views& views) { views.model_.shelf().native().openAccessibilitySettings(); }),
            .requestMouseAccess =
                weakly(self, [](Views& views) { views.model_.requestMouseAccess(); }),
            .reopen = weakly(self, [](Views& views) { views.actions_.reopen(); }),
            .enableManualDivider =
                weakly(self, [](Views& views) { views.bar_->enableManualDivider(); })});
    // The zones must exist before the loop below arranges them in `content_`.
    buildZones();

    content_->setSizeConstraints(platform::SizeConstraints::fullWidth());
    // The order of these calls is the order from top to bottom. The manual option has one view
    // above the zones and another below them; both are added once, and later updates reach them
    // through `notices_`.
    content_->addArrangedSubview(notices_->folded().view());
    content_->addArrangedSubview(notices_->accessibility().view());
    content_->addArrangedSubview(notices_->mouseAccess().view());
    content_->addArrangedSubview(notices_->manualOptionEarly().view());
    for (const auto& zone : zones_) {
        content_->addArrangedSubview(zone->view());
    }
    content_->addArrangedSubview(notices_->partialNote());
    content_->addArrangedSubview(notices_->manualOptionLate().view());
}

void LayoutEditor::Views::buildZones() {
    const auto self = shared_from_this();
    const StringTable& strings = services_.strings;
    // `document_` is handed to the zones and to the tile cache as their common space, so zone and
    // tile frames can be compared with each other. It is the document that scrolls, so scrolling
    // does not shift them.
    for (const auto& [section, title, symbol, empty] : editorZones) {
        zones_.push_back(MenuBarZone::make(
            kit_, {section, strings.text(title), std::string(symbol), strings.text(empty)},
            document_));
    }
    auto& p = services_.platform;
    // The last callback goes through scheduleUpdate and not update, so a request made while the
    // tiles are being updated runs in a later pass instead of inside the current one.
    tiles_ = std::make_unique<EditorTileCache>(
        EditorTile::Services{kit_, p.graphics, p.workspace, services_.strings}, document_,
        weakly(self, [](Views& views, const std::string& id) { views.select(id); }),
        weakly(self, [](Views& views) { views.scheduleUpdate(); }));
    // A move from the popover names only a section and lands in its default place; a drag, below,
    // also passes the item to insert before, or none for the section's end.
    popover_ = EditorItemPopover::make(
        kit_, services_.strings,
        weakly(self, [](Views& views, const std::string& id,
                        NativeMenuSection section) { views.model_.move(id, section); }),
        weakly(self, [](Views& views, const std::string& id) {
            // Clears the choice only if it is still the reported one. If a click has already set
            // it to "b" when the callback arrives for "a", "b" stays chosen.
            if (views.choice_ == id) {
                views.choice_.reset();
            }
        }));
    // Comes last because it takes the filled `zones_` and the tile cache made above. Its callback
    // captures the model itself and not the views.
    drags_ = std::make_unique<EditorDragController>(
        EditorDragController::Parts{state_, zones_, *tiles_, feedback_, services_.strings},
        [&model = model_](const std::string& id, NativeMenuSection section,
                          const std::optional<std::string>& before) {
            model.move(id, section, before);
        });
}

void LayoutEditor::Views::observe() {
    const auto self = shared_from_this();
    // The new value is ignored, since update reads all of the state afresh. Capturing `self` by
    // reference is fine only because this helper is used within this function; the stored callback
    // gets its own weak hold.
    const auto changed = [&self](auto& field) {
        return field.observe(
            weakly(self, [](Views& views, const auto&) { views.scheduleUpdate(); }));
    };
    LayoutEditorModel& m = model_;
    subscriptions_.push_back(changed(m.observedItems()));
    subscriptions_.push_back(changed(m.draft()));
    subscriptions_.push_back(changed(m.hasAccess()));
    subscriptions_.push_back(changed(m.canPost()));
    subscriptions_.push_back(changed(m.mouseRequestGranted()));
    subscriptions_.push_back(changed(m.loading()));
    subscriptions_.push_back(changed(m.moving()));
    subscriptions_.push_back(changed(m.updateWaiting()));
    subscriptions_.push_back(changed(m.progress()));
    subscriptions_.push_back(changed(m.incomplete()));
    subscriptions_.push_back(changed(m.applyFailed()));
    subscriptions_.push_back(changed(m.message()));
    subscriptions_.push_back(changed(bar_->manualDivider()));
    // Folding or unfolding changes what can be read.
    subscriptions_.push_back(bar_->folded().observe(weakly(self, [](Views& views, bool) {
        // `RecoveryRetry::no` keeps each folding or unfolding from running a failed recovery
        // again.
        views.model_.refresh(LayoutEditorModel::MessageReset::clear,
                             LayoutEditorModel::RecoveryRetry::no);
        views.scheduleUpdate();
    })));
}

void LayoutEditor::Views::scheduleUpdate() {
    // Changes within one turn are merged: if loading, items and draft all change, the first posts
    // an update and the other two return here.
    if (updateScheduled_) {
        return;
    }
    updateScheduled_ = true;
    services_.loop.post(weakly(shared_from_this(), [](Views& views) { views.update(); }));
}

void LayoutEditor::Views::update() {
    // Cleared before the work. A change reported during this pass then posts another one; if the
    // flag were cleared at the end, that change would be lost.
    updateScheduled_ = false;
    state_ = EditorViewState::read(model_, *bar_);
    header_.update(state_.updateWaiting);
    notices_->update(state_);
    // The tiles must be current before updateZones asks for their views, before surfaceActions
    // collects the draggable ones and before showPopover looks up the chosen one.
    tiles_->update(state_.items);
    updateZones();
    result_.update(state_.message, state_.applyFailed);
    bottomBar_->update(state_);
    // Passed anew in each update, because the list of draggable tiles is worked out when
    // surfaceActions runs.
    surface_->setActions(surfaceActions());
    drags_->show();
    showPopover();
}

void LayoutEditor::Views::updateZones() {
    for (const auto& zone : zones_) {
        const bool shown = state_.showsZone(zone->section());
        zone->setShown(shown);
        // A zone that is not shown gets an empty list, so its grid lets go of the tile views it
        // held.
        zone->setTiles(shown ? tiles_->views(state_.itemsIn(zone->section()))
                             : std::vector<std::shared_ptr<platform::View>>{});
    }
}

void LayoutEditor::Views::disappear() {
    drags_->clear();
    // Emptied before the popover closes, so its callback finds no matching choice whenever it
    // runs.
    choice_.reset();
    popover_->close();
}

// ---------------------------------------------------------------------------------------------
// Drag and drop, and the popover

EditorDragSurface LayoutEditor::Views::surfaceActions() {
    const auto self = shared_from_this();
    return {
        .tiles = drags_->draggableTiles(),
        .select = weakly(self, [](Views& views, const std::string& id) { views.select(id); }),
        .update = weakly(self, [](Views& views, const std::string& id,
                                  Point point) { views.drags_->update(id, point); }),
        .drop = weakly(self, [](Views& views, const std::string& id,
                                Point point) { views.drags_->drop(id, point); }),
        .clear = weakly(self, [](Views& views) { views.drags_->clear(); }),
    };
}

void LayoutEditor::Views::select(const std::string& id) {
    // Shows the popover at once, without waiting for an update, as no published field changes
    // here.
    choice_ = id;
    showPopover();
}

void LayoutEditor::Views::showPopover() {
    const auto tile = choice_ ? tiles_->find(*choice_) : nullptr;
    // Also runs at the end of each update, so a popover whose item vanished or whose sections are
    // no longer shown is closed. Forgetting the choice keeps it from reopening by itself when the
    // item returns.
    if (!tile || !state_.showsSections()) {
        choice_.reset();
        popover_->close();
        return;
    }
    // Repeated in each update while the choice stands, which passes on a changed item, title or
    // permission to edit.
    popover_->present(*tile->view(), tile->item(), tile->title(), state_.editable());
}

// ---------------------------------------------------------------------------------------------

LayoutEditor::LayoutEditor(Services services, std::shared_ptr<MenuBarController> bar,
                           LayoutEditorModel& model, Actions actions)
    : views_(std::make_shared<Views>(services, std::move(bar), model, std::move(actions))) {
    // build relies on the shared_ptr made in the initialiser. The first update is called directly,
    // so view() already has its content when the constructor returns.
    views_->build();
    views_->observe();
    views_->update();
}

// An update already posted holds the views weakly and does not keep them alive past this point.
// The root view can live on with whoever took it from view().
LayoutEditor::~LayoutEditor() = default;

std::shared_ptr<platform::View> LayoutEditor::view() const {
    return views_->root();
}

void LayoutEditor::disappear() {
    views_->disappear();
}

const std::optional<EditorDrag>& LayoutEditor::drag() const {
    return views_->drag();
}

// Refers to the live member, so the value seen through it changes with the next click or close;
// copy it to keep it.
const std::optional<std::string>& LayoutEditor::choice() const {
    return views_->choice();
}

std::map<NativeMenuSection, Rect> LayoutEditor::frames() const {
    return views_->frames();
}

std::map<std::string, Rect> LayoutEditor::tiles() const {
    return views_->tileFrames();
}

std::shared_ptr<platform::View> LayoutEditor::content() const {
    return views_->document();
}

const EditorDragFeedback& LayoutEditor::feedback() const {
    return views_->feedback();
}

}  // namespace quorvane
