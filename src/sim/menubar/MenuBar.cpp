/*
 * Keeps the status items of the simulated menu bar and works out where each shown one stands.
 * Changes that can affect the bar ask for a layout; the requests are merged into one posted pass,
 * which clears the old frames and places the shown items anew. Their order comes from one of two
 * sources, chosen by usesPositionTable(): weights read from the table file, or the kept order that
 * drops rearrange. Inspection reads the frames the last pass left, so a change shows there in full
 * only after the next pass. Button actions are posted and run outside the lock.
 */
#include "sim/menubar/MenuBar.h"

#include <algorithm>
#include <cctype>

namespace quorvane::sim {
namespace {

// A status item narrower than this gets a padded window on newer systems.
constexpr double tinyLength = 4;
constexpr double placeholderPadding = 8;
// As wide as the content: the image with a margin on each side.
constexpr double smallestImageWidth = 16;
constexpr double imageMargins = 8;

// Absent, empty and all-space text count alike. The character is taken as unsigned because
// std::isspace is undefined for negative values, which the bytes of UTF-8 text can have as plain
// char.
bool isBlank(const std::optional<std::string>& text) {
    return !text || std::all_of(text->begin(), text->end(),
                                [](unsigned char c) { return std::isspace(c) != 0; });
}

// Left to right; an item of no width at another's left edge stands left of it.
bool leftOf(const PlacedItem& a, const PlacedItem& b) {
    if (a.frame.minX() != b.frame.minX()) {
        return a.frame.minX() < b.frame.minX();
    }
    return a.frame.maxX() < b.frame.maxX();
}

}  // namespace

MenuBar::MenuBar(Config config, Displays& displays, Applications& applications,
                 ElementTree& elements, Identifiers& identifiers, Scheduler& scheduler,
                 PositionTableFile& table, KeptOrderFile& keptOrderFile)
    : config_(std::move(config)),
      displays_(displays),
      applications_(applications),
      elements_(elements),
      identifiers_(identifiers),
      scheduler_(scheduler),
      table_(table),
      keptOrderFile_(keptOrderFile) {}

// Runs once the scenario's extras are in `items_`, since their keys are gathered from there.
// Several items may share a key, which is then listed once.
void MenuBar::adoptScenarioOrder(const Weights& positions, const std::vector<std::string>& order) {
    // The keys of the extras, left to right as the file lists them.
    std::vector<std::string> listed;
    for (const auto& [id, item] : items_) {
        if (std::find(listed.begin(), listed.end(), item.key()) == listed.end()) {
            listed.push_back(item.key());
        }
    }
    if (usesPositionTable()) {
        Weights weights = positions;
        const std::vector<std::string> rightToLeft(listed.rbegin(), listed.rend());
        weights.merge(MenuBarLayout::joiningWeights(positions, rightToLeft, config_.weightOrder));
        table_.createIfMissing(weights);
    } else {
        // What the user arranged on an earlier run stays arranged.
        const auto recorded = keptOrderFile_.read();
        // The recorded order wins over the scenario's, which counts only when nothing could be
        // read. The file is rewritten only if it was read and joining added a key: a recorded "b"
        // with extras "a" and "b" becomes "a", "b" and is written back.
        keptOrder_ = KeptOrder(recorded.value_or(order));
        keptOrder_.join(listed, KeptOrder::Joining::asListed);
        if (recorded && keptOrder_.keys() != *recorded) {
            keepOrder();
        }
    }
}

// Treats a removed item as absent, though its entry stays in `items_`; record() is the lookup that
// still finds it.
StatusItemState* MenuBar::item(std::uint64_t id) {
    auto found = items_.find(id);
    return found == items_.end() || found->second.removed ? nullptr : &found->second;
}

const StatusItemState* MenuBar::item(std::uint64_t id) const {
    auto found = items_.find(id);
    return found == items_.end() || found->second.removed ? nullptr : &found->second;
}

const StatusItemState* MenuBar::record(std::uint64_t id) const {
    auto found = items_.find(id);
    return found == items_.end() ? nullptr : &found->second;
}

std::vector<std::uint64_t> MenuBar::itemsOf(std::int32_t pid) const {
    std::vector<std::uint64_t> result;
    for (const auto& [id, item] : items_) {
        if (item.pid == pid && !item.removed) {
            result.push_back(id);
        }
    }
    return result;
}

// Creates the entry and gives it its identifiers, but asks for no layout: the callers fill in the
// rest and then do so themselves. A new field that must hold for both own items and extras belongs
// here.
StatusItemState& MenuBar::addItem(std::int32_t pid, ProcessRole owner) {
    const std::uint64_t id = identifiers_.next();
    StatusItemState& item = items_[id];
    item.id = id;
    item.sequence = identifiers_.nextSequence();
    item.pid = pid;
    item.own = owner == ProcessRole::thisApplication;
    item.contentView = identifiers_.next();
    item.superview = identifiers_.next();
    item.buttonView = identifiers_.next();
    item.paddingConstraint = identifiers_.next();
    item.heightConstraint = identifiers_.next();
    item.buttonConstraint = identifiers_.next();
    item.windowNumber = identifiers_.nextWindowNumber();
    return item;
}

std::uint64_t MenuBar::addExtra(ApplicationState& owner, const ScenarioExtra& extra) {
    // Its default key counts the extras the application had before.
    std::size_t index = 0;
    // Removed items still count, as their entries remain, so an index is not handed out again
    // after a removal. The loop must come before addItem(), or the new extra would count itself:
    // with two earlier extras the index is 2.
    for (const auto& [id, other] : items_) {
        index += other.pid == owner.pid ? 1 : 0;
    }
    const std::uint64_t bar = applications_.ensureExtrasBar(owner);
    StatusItemState& item = addItem(owner.pid, ProcessRole::other);
    item.owner = owner.keyOwner();
    item.uid = extra.uid(index);
    item.explicitKey = extra.key;
    item.length = extra.width;
    item.visible = extra.visible;
    item.fixed = extra.fixed;
    item.identifier = extra.identifier;
    item.title = extra.title;
    item.description = extra.description;
    item.help = extra.help;
    item.symbol = extra.symbol;
    item.popup = extra.popup;
    item.pressResult = static_cast<platform::AXError>(extra.pressResult);
    item.pressable = extra.pressable;
    item.respondsOffScreen = extra.respondsOffScreen;
    const auto elements = elements_.addExtra(owner.pid, bar, item.id, extra);
    item.element = elements.item;
    item.menu = elements.menu;
    setNeedsLayout();
    return item.id;
}

std::uint64_t MenuBar::addOwn(double length) {
    const std::int32_t pid = applications_.self().pid;
    const ApplicationState* self = applications_.running(pid);
    StatusItemState& item = addItem(pid, ProcessRole::thisApplication);
    item.owner = config_.ownOwner;
    // remove() does not lower the counter, so a later item does not take over the default name of
    // a removed one.
    item.uid = "Item-" + std::to_string(ownItemCount_++);
    item.length = length;
    // Needs the length set on the line before, as contentLength() reads it from the item.
    item.padding = fittedPadding(contentLength(item));
    if (self) {
        Element& element =
            elements_.add(ElementKind::statusItem, pid, self->extrasBar, "AXMenuBarItem");
        element.statusItem = item.id;
        item.element = element.id;
    }
    setNeedsLayout();
    return item.id;
}

// Marks the entry instead of erasing it, so record() and the index count in addExtra() still see
// it. A second call finds nothing through item() and returns. Button and action are cleared, and
// an action already posted finds no item when it runs.
void MenuBar::remove(std::uint64_t id) {
    StatusItemState* removed = item(id);
    if (!removed) {
        return;
    }
    elements_.removeWithGroups(removed->element);
    removed->removed = true;
    removed->button = nullptr;
    removed->action = nullptr;
    removed->frame.reset();
    removed->onScreen = false;
    setNeedsLayout();
}

// With the position table, a length of 3 gets 8 points of padding and so a window 11 wide; a
// length of exactly 4 gets none. Without the table there is no padding at all.
double MenuBar::fittedPadding(double length) const {
    return usesPositionTable() && length < tinyLength ? placeholderPadding : 0;
}

// A square item is as wide as the bar is thick. Any other negative length follows the content: an
// image 10 wide counts as 16 and gives 24 with its margins, one 20 wide gives 28, and no image
// gives 8. Zero and above are taken as they are.
double MenuBar::contentLength(const StatusItemState& item) const {
    if (item.length == platform::squareStatusItemLength) {
        return displays_.thickness();
    }
    if (item.length < 0) {
        const double image =
            item.image ? std::max(item.image->size().width, smallestImageWidth) : 0;
        return image + imageMargins;
    }
    return item.length;
}

// Padding can be set freely through setPadding(), so a negative one may outweigh the content; the
// window then has no width instead of a negative one.
double MenuBar::windowWidth(const StatusItemState& item) const {
    return std::max(0.0, contentLength(item) + item.padding);
}

void MenuBar::setLength(StatusItemState& item, double length) {
    // Measured before the new length is stored, as contentLength() reads the stored one.
    const double before = contentLength(item);
    const double previous = item.length;
    item.length = length;
    if (previous == length) {
        return;
    }
    const double after = contentLength(item);
    // Compares the resulting widths, not the lengths. Going from a content-sized 24 to a fixed 24
    // keeps a padding set through setPadding(), whereas a real change of width replaces it with
    // the fitted one. Extras keep their padding either way.
    if (item.own && before != after) {
        // The system fits the window around the new length, padding a tiny one.
        item.padding = fittedPadding(after);
    }
    setNeedsLayout();
}

// An item of fixed or square length keeps its width whatever the image, so only a content-sized
// one can cause a layout here.
void MenuBar::setImage(StatusItemState& item, std::optional<platform::Image> image) {
    const double before = contentLength(item);
    item.image = std::move(image);
    if (contentLength(item) != before) {
        setNeedsLayout();
    }
}

void MenuBar::setVisible(StatusItemState& item, bool visible) {
    if (item.visible == visible) {
        return;
    }
    item.visible = visible;
    // A hidden item loses its frame at once, without waiting for the pass; an item made visible
    // has none until the pass places it.
    if (!visible) {
        item.frame.reset();
        item.onScreen = false;
    }
    setNeedsLayout();
}

// An empty name leaves the present one standing. For an own item this is also the name isNamed()
// matches and the one label() falls back to.
void MenuBar::setAutosaveName(StatusItemState& item, std::string name) {
    if (!name.empty() && item.uid != name) {
        item.uid = std::move(name);
        setNeedsLayout();
    }
}

void MenuBar::setPadding(StatusItemState& item, double padding) {
    if (item.padding != padding) {
        item.padding = padding;
        setNeedsLayout();
    }
}

// ---------------------------------------------------------------------------------------------
// Layout

void MenuBar::setNeedsLayout() {
    // Any number of changes before the pass share one posted task. If layoutIfNeeded() is called
    // earlier by someone else, the task later finds the flag cleared and does nothing.
    if (layoutPending_) {
        return;
    }
    layoutPending_ = true;
    scheduler_.postUnderLock([this] { layoutIfNeeded(); });
}

void MenuBar::layoutIfNeeded() {
    if (layoutPending_) {
        layout();
    }
}

void MenuBar::layout() {
    layoutPending_ = false;
    // All items are cleared, not just the shown ones, so whatever the placement below leaves out
    // ends the pass without a frame.
    for (auto& [id, item] : items_) {
        item.frame.reset();
        item.onScreen = false;
    }
    // Ordering comes before the display check because it has effects of its own: new keys join the
    // table or the kept order even while no display is attached. The check must still precede
    // geometry(), which needs a screen to exist.
    const auto rightToLeft = order(shownItems());
    if (displays_.empty()) {
        return;
    }
    for (const Placement& placement : MenuBarLayout::place(rightToLeft, geometry())) {
        StatusItemState& placed = items_.at(placement.id);
        placed.frame = placement.frame;
        placed.onScreen = placement.onScreen;
    }
}

std::vector<LayoutItem> MenuBar::shownItems() const {
    std::vector<LayoutItem> shown;
    for (const auto& [id, item] : items_) {
        if (item.isShown()) {
            shown.push_back({id, item.key(), windowWidth(item)});
        }
    }
    return shown;
}

// Not a pure sort: keys seen for the first time are recorded on the way. Joining only adds keys,
// so a changed count is enough to tell that the kept order must be written. New keys "a" and "b"
// end up as "b", "a" at the left end.
std::vector<LayoutItem> MenuBar::order(std::vector<LayoutItem> items) {
    if (usesPositionTable()) {
        const Weights weights = currentWeights(items);
        return MenuBarLayout::byWeights(std::move(items), weights, config_.weightOrder);
    }
    std::vector<std::string> keys;
    for (const LayoutItem& item : items) {
        keys.push_back(item.key);
    }
    const std::size_t known = keptOrder_.keys().size();
    keptOrder_.join(keys, KeptOrder::Joining::eachFurtherLeft);
    if (keptOrder_.keys().size() != known) {
        keepOrder();
    }
    return MenuBarLayout::byKeptOrder(std::move(items), keptOrder_.keys());
}

Weights MenuBar::currentWeights(const std::vector<LayoutItem>& items) {
    // Even when the table is to be ignored, it is read as long as there are no earlier weights to
    // go by.
    if (ignoresTable_ && !lastWeights_.empty()) {
        return lastWeights_;
    }
    auto weights = table_.read();
    if (!weights) {
        // A damaged file is left alone; the bar keeps the order it last read.
        return lastWeights_;
    }
    std::vector<std::string> keys;
    for (const LayoutItem& item : items) {
        keys.push_back(item.key);
    }
    // Only keys the table lacks get new weights, and they are written back so that the next pass
    // finds them there. A table that could not be read never gets this far, so nothing is added to
    // it.
    Weights joining = MenuBarLayout::joiningWeights(*weights, keys, config_.weightOrder);
    if (!joining.empty()) {
        table_.add(joining);
        weights->merge(joining);
    }
    lastWeights_ = *weights;
    return *weights;
}

BarGeometry MenuBar::geometry() const {
    const std::size_t screen = displays_.menuBarScreen();
    BarGeometry bar;
    bar.display = displays_.screens().at(screen).frame;
    bar.stripHeight = displays_.stripHeight(screen);
    bar.thickness = displays_.thickness();
    bar.cameraHousing = displays_.cameraHousing(screen);
    const auto titles = menuTitles(screen);
    // The menus end at the right edge of the last title, or at the display's left edge when the
    // front application has no titles.
    bar.menusEnd = titles.empty() ? bar.display.minX() : titles.back().frame.maxX();
    bar.desktopLeft = displays_.leftEdge();
    return bar;
}

std::vector<MenuTitle> MenuBar::menuTitles(std::size_t screen) const {
    const ApplicationState* front = applications_.frontmost();
    if (!front || screen >= displays_.screens().size()) {
        return {};
    }
    auto titles = MenuBarLayout::menuTitles(front->menus, displays_.strip(screen),
                                            displays_.cameraHousing(screen));
    // Only this application's own menu can be marked open, and only while it is frontmost. An
    // index that is negative or past the last title marks none.
    if (front->isThis() && openOwnMenu_ && *openOwnMenu_ >= 0 &&
        static_cast<std::size_t>(*openOwnMenu_) < titles.size()) {
        titles[static_cast<std::size_t>(*openOwnMenu_)].open = true;
    }
    return titles;
}

// Changes the kept order alone; the frames follow with the next pass. The dragged item is left
// out, so it is not compared with its own old place. With others at 100 to 130 and 130 to 160, a
// drop at 120 lies past the first middle (115) but before the second (145), so the item lands
// between them.
void MenuBar::drop(const StatusItemState& dragged, double x) {
    std::vector<KeptOrder::Shown> shown;
    for (const auto& [id, other] : items_) {
        if (other.isShown() && other.onScreen && other.frame && other.id != dragged.id) {
            shown.push_back({other.key(), *other.frame, other.fixed});
        }
    }
    // KeptOrder::drop() expects the items left to right, which walking `items_` by id does not
    // give.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return a.frame.minX() < b.frame.minX(); });
    const std::vector<std::string> before = keptOrder_.keys();
    keptOrder_.drop(dragged.key(), x, shown);
    if (keptOrder_.keys() != before) {
        keepOrder();
    }
    setNeedsLayout();
}

void MenuBar::keepOrder() {
    keptOrderFile_.write(keptOrder_.keys());
}

// ---------------------------------------------------------------------------------------------
// Inspection

std::string MenuBar::label(const StatusItemState& item) const {
    // An own item goes by its symbol's name or else its uid. An extra takes the first that is
    // present of title, description, symbol, identifier and owner, where a blank title or
    // description is passed over: a title of two spaces with the description "Clock" gives
    // "Clock".
    if (item.own) {
        if (item.image && item.image->kind() == platform::Image::Kind::symbol) {
            return item.image->name();
        }
        return item.uid;
    }
    if (!isBlank(item.title)) {
        return *item.title;
    }
    if (!isBlank(item.description)) {
        return *item.description;
    }
    if (item.symbol) {
        return *item.symbol;
    }
    if (item.identifier) {
        return *item.identifier;
    }
    return item.owner;
}

// Also works for an item without a frame, which gets an empty one and no screen. The screen is the
// one holding the middle of the frame. The owner's name stays empty if no listed application has
// the item's pid.
PlacedItem MenuBar::placed(const StatusItemState& item) const {
    PlacedItem placed;
    placed.id = item.id;
    placed.processIdentifier = item.pid;
    for (const ApplicationState& application : applications_.all()) {
        if (application.pid == item.pid) {
            placed.ownerName = application.shownName().value_or("");
        }
    }
    placed.key = item.key();
    placed.label = label(item);
    placed.frame = item.frame.value_or(Rect());
    placed.onScreen = item.onScreen;
    placed.own = item.own;
    placed.title = item.title;
    placed.symbol = item.symbol;
    placed.image = item.image;
    if (item.frame) {
        if (const auto screen = displays_.containing(item.frame->center())) {
            placed.screen = static_cast<int>(*screen);
        }
    }
    return placed;
}

// Includes items that were given a frame but are not on screen; views() tells the two apart. The
// stable sort keeps items with equal edges in the order they were walked.
std::vector<PlacedItem> MenuBar::placedItems() const {
    std::vector<PlacedItem> result;
    for (const auto& [id, item] : items_) {
        if (item.isShown() && item.frame) {
            result.push_back(placed(item));
        }
    }
    std::stable_sort(result.begin(), result.end(), leftOf);
    return result;
}

namespace {

// The identifier matches for either kind of item; beyond that, an own item goes by its uid and an
// extra by its title. The text must match exactly.
bool isNamed(const StatusItemState& item, std::string_view name) {
    return !item.removed &&
           (item.identifier == name || (item.own ? item.uid == name : item.title == name));
}

}  // namespace

// Hidden items are found as well, unlike in placedItems(), so the result may have an empty frame.
// If several items match, the first one walked is returned; findAll() gives them all.
std::optional<PlacedItem> MenuBar::find(std::string_view name) const {
    for (const auto& [id, item] : items_) {
        if (isNamed(item, name)) {
            return placed(item);
        }
    }
    return std::nullopt;
}

std::vector<PlacedItem> MenuBar::findAll(std::string_view name) const {
    std::vector<PlacedItem> found;
    for (const auto& [id, item] : items_) {
        if (isNamed(item, name)) {
            found.push_back(placed(item));
        }
    }
    return found;
}

std::vector<MenuBarView> MenuBar::views() const {
    std::vector<MenuBarView> result;
    const auto& screens = displays_.screens();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        MenuBarView view;
        view.screen = static_cast<int>(i);
        view.name = screens[i].name;
        view.frame = screens[i].frame;
        view.height = displays_.stripHeight(i);
        view.cameraHousing = displays_.cameraHousing(i);
        view.menus = menuTitles(i);
        view.holdsStatusItems = i == displays_.menuBarScreen();
        // Each screen gets menu titles, but just the menu bar's screen gets status items, split by
        // whether they are on screen.
        if (view.holdsStatusItems) {
            for (const PlacedItem& placedItem : placedItems()) {
                (placedItem.onScreen ? view.items : view.offScreen).push_back(placedItem);
            }
        }
        result.push_back(std::move(view));
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// This application's buttons

void MenuBar::sendAction(const StatusItemState& item,
                         std::optional<platform::ApplicationEvent> event) {
    if (!item.action) {
        return;
    }
    // Carries the id, not the item, as the item may be removed or lose its action before the task
    // runs; performAction() looks it up again.
    scheduler_.post([this, id = item.id, event] { performAction(id, event); });
}

void MenuBar::performAction(std::uint64_t id, std::optional<platform::ApplicationEvent> event) {
    platform::StatusBarButton::Action action;
    platform::StatusBarButton* button = nullptr;
    {
        auto held = scheduler_.lock();
        const StatusItemState* current = item(id);
        if (!current || !current->action || !current->button) {
            return;
        }
        // Copied under the lock and called after it is released, so the action can take the lock
        // itself, and replacing the item's action meanwhile does not destroy the function being
        // run.
        action = current->action;
        button = current->button;
        currentEvent_ = event;
    }
    action(*button);
    // The event is current only while the action runs; the lock is taken again to clear it.
    auto held = scheduler_.lock();
    currentEvent_.reset();
}

}  // namespace quorvane::sim
