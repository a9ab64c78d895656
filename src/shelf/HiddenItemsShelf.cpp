#include "shelf/HiddenItemsShelf.h"

#include <algorithm>
#include <cmath>

#include "base/CheckCancellation.h"
#include "items/NativeMenuError.h"
#include "menubar/MenuBarController.h"
#include "shelf/ShelfActionMenu.h"

namespace quorvane {
namespace {

std::optional<Rect> windowFrame(const std::shared_ptr<platform::StatusItem>& item) {
    platform::StatusBarButton* button = item ? item->button() : nullptr;
    const auto window = button ? button->window() : nullptr;
    if (!window) {
        return std::nullopt;
    }
    return window->frame();
}

// A mirrored menu for one pick, on this application's user interface.
Task<ShelfOpener::MenuChoice> chooseFromMirroredMenu(platform::Platform* platform,
                                                     const Clock* clock, platform::AXElement menu,
                                                     Point point) {
    // Held in the coroutine's frame, so it stays alive while the choice is awaited.
    auto actionMenu =
        ShelfActionMenu::create({platform->accessibility, platform->userInterface, *clock});
    const ShelfActionMenu::Choice choice = co_await actionMenu->choose(std::move(menu), point);
    co_return ShelfOpener::MenuChoice{choice.presented, choice.command};
}

ShelfOpener::MenuChooser menuChooser(platform::Platform& platform, const Clock& clock) {
    // The lambda is not a coroutine itself: it hands pointers and values to the task, which copies
    // them into its own frame, so a suspended choice does not depend on the lambda object. The
    // platform and the clock must outlive both.
    return [&platform, &clock](platform::AXElement menu, Point point) {
        return chooseFromMirroredMenu(&platform, &clock, std::move(menu), point);
    };
}

}  // namespace

// opener_ is built from native_, table_ and ownerNames_, so those members have to be declared, and
// thereby initialised, before it. The table must not be null, as it is dereferenced here.
HiddenItemsShelf::HiddenItemsShelf(Services services, std::shared_ptr<MenuBarPositionTable> table)
    : services_(services),
      native_(services.loop, services.platform),
      table_(std::move(table)),
      ownerNames_(computeOwnerNames()),
      panel_(HiddenItemsPanel::create({services.platform, services.strings})),
      opener_({services.loop, services.platform, services.strings, native_.reader(), *table_,
               ownerNames_},
              menuChooser(services.platform, services.loop.clock())) {}

HiddenItemsShelf::~HiddenItemsShelf() {
    // This comes first so that the dismiss callback run by close() below finds the shelf gone and
    // returns without telling the bar.
    alive_.reset();
    lookup_ = TaskHandle();
    activation_ = TaskHandle();
    panel_->close();
}

std::set<std::string> HiddenItemsShelf::computeOwnerNames() {
    auto& platform = services_.platform;
    std::set<std::string> names;
    auto add = [&](const std::optional<std::string>& name) {
        if (name && !name->empty()) {
            names.insert(*name);
        }
    };
    add(platform.systemInfo.mainBundleIdentifier());
    if (const auto self =
            platform.workspace.runningApplication(platform.systemInfo.processIdentifier())) {
        add(self->localizedName);
    }
    add(platform.systemInfo.processName());
    add(platform.systemInfo.mainBundleInfoValue("CFBundleName"));
    return names;
}

bool HiddenItemsShelf::isPanelVisible() const {
    return panel_->isVisible();
}

void HiddenItemsShelf::closePanel() {
    mainThread_.check("HiddenItemsShelf::closePanel");
    panel_->close();
}

void HiddenItemsShelf::observe(std::vector<NativeMenuItem> items) {
    mainThread_.check("HiddenItemsShelf::observe");
    observed_ = std::move(items);
    // Set even for an empty list: show() must tell a bar that was read and hides nothing from one
    // that was not read yet.
    hasSnapshot_ = true;
}

// ---------------------------------------------------------------------------------------------
// Listing

ShelfInventory HiddenItemsShelf::inventory() {
    auto& platform = services_.platform;
    ShelfInventory::Inputs inputs;
    inputs.observed = observed_;
    inputs.applications = platform.workspace.runningApplications();
    inputs.ownerNames = ownerNames_;
    inputs.mainBundleIdentifier = platform.systemInfo.mainBundleIdentifier();
    if (platform.systemInfo.isOperatingSystemAtLeast(platform::positionTableSystem)) {
        try {
            inputs.positions = table_->readPositions();
        } catch (const Error&) {
            // Without the table the reading's hidden section is listed as it is.
        }
    }
    return ShelfInventory::make(inputs);
}

// Gives the ids in `hidden` that the last reading did not find on this display. If it held A as
// hidden and B on another display, a hidden list of A, B and C yields B and C.
std::set<std::string> HiddenItemsShelf::unconfirmed(
    const std::vector<NativeMenuItem>& hidden) const {
    std::set<std::string> seen;
    for (const auto& item : observed_) {
        if (item.section != NativeMenuSection::otherDisplay) {
            seen.insert(item.id);
        }
    }
    std::set<std::string> ids;
    for (const auto& item : hidden) {
        if (!seen.contains(item.id)) {
            ids.insert(item.id);
        }
    }
    return ids;
}

std::optional<std::string> HiddenItemsShelf::statusMessage(bool failed,
                                                           std::optional<std::string> message) {
    // The missing permission outranks a given message, which in turn outranks the general error
    // text.
    if (!services_.platform.accessibility.isProcessTrusted()) {
        return NativeMenuError(NativeMenuError::Case::permission)
            .localizedDescription(services_.strings);
    }
    if (message) {
        return message;
    }
    if (failed) {
        return services_.strings.text("shelf.error");
    }
    return std::nullopt;
}

void HiddenItemsShelf::show(MenuBarController& bar, std::optional<std::string> message) {
    mainThread_.check("HiddenItemsShelf::show");
    const auto& toggle = bar.toggle();
    if (!toggle || !toggle->button()) {
        return;
    }
    ShelfInventory listed = inventory();
    // An earlier lookup would otherwise render its older listing over this one.
    lookup_ = TaskHandle();
    const std::set<std::string> pending = unconfirmed(listed.hidden);
    // Nothing was read and there is nothing to list. While the bar is preparing this shows as
    // loading, otherwise as a failure.
    const bool waiting = !hasSnapshot_ && listed.hidden.empty();
    Listing listing;
    listing.loading =
        waiting && bar.isPreparing() ? ShelfLoading::inProgress : ShelfLoading::finished;
    listing.message = statusMessage(waiting && !bar.isPreparing(), std::move(message));

    const auto toggleFrame = windowFrame(toggle);
    // Unconfirmed items may in fact stand visible beside the toggle, so they are looked up before
    // being listed. Without a toggle frame there is nothing to compare them with, and the list is
    // shown unchecked.
    if (bar.folded().get() && !pending.empty() && toggleFrame) {
        std::vector<NativeMenuItem> entries;
        for (const auto& item : listed.hidden) {
            if (pending.contains(item.id)) {
                entries.push_back(item);
            }
        }
        const auto screens = services_.platform.screens.screens();
        const double top = screens.empty() ? 0 : screens.front().frame.maxY();
        // Converts the toggle's middle from a bottom-left origin to a distance from the top, to
        // match the frames looked up later: a screen top of 900 and a middle of 888 give 12.
        const double barMiddle = top - toggleFrame->midY();
        Listing checked = listing;
        checked.items = listed.hidden;
        checked.loading = ShelfLoading::finished;
        Listing empty = listing;
        empty.loading = ShelfLoading::inProgress;
        auto all = listed.all;
        // The panel has to be shown before the lookup starts, since checkVisibility() discards its
        // result when the panel is not visible.
        render(bar, std::move(empty), all);
        lookup_ =
            startTask(services_.loop, checkVisibility(this, bar.weak_from_this(), std::move(listed),
                                                      std::move(entries), std::move(checked),
                                                      *toggleFrame, barMiddle));
        return;
    }
    listing.items = listed.hidden;
    render(bar, std::move(listing), std::move(listed.all));
}

Task<void> HiddenItemsShelf::checkVisibility(HiddenItemsShelf* self,
                                             std::weak_ptr<MenuBarController> bar,
                                             ShelfInventory inventory,
                                             std::vector<NativeMenuItem> entries, Listing listing,
                                             Rect toggleFrame, double barMiddle) {
    std::set<std::string> visible;
    for (const auto& entry : entries) {
        checkCancellation();
        const auto sameProcess =
            std::count_if(inventory.all.begin(), inventory.all.end(),
                          [&](const auto& other) { return other.processID == entry.processID; });
        // The owning process alone identifies an entry only if it has a single item in the
        // inventory. With two items from one process, a match by owner could pick the wrong one,
        // so it is refused.
        const auto match = sameProcess == 1 ? NativeMenuReader::OwnerMatch::allow
                                            : NativeMenuReader::OwnerMatch::refuse;
        auto& reader = self->native_.reader();
        const auto element =
            co_await reader.shelfTarget(entry, match, NativeMenuReader::HitTest::require);
        std::optional<Rect> frame;
        if (element) {
            frame = co_await reader.frameOf(*element);
        }
        checkCancellation();
        // Visible means on the toggle's row and to its right. With a bar middle of 12 and a toggle
        // ending at x 1200, an item centred at 12 and starting at 1210 is struck from the list. An
        // entry without a frame stays listed.
        if (frame && std::abs(frame->midY() - barMiddle) < barRowTolerance &&
            frame->minX() >= toggleFrame.maxX() - toggleEdgeSlack) {
            visible.insert(entry.id);
        }
    }
    checkCancellation();
    const auto controller = bar.lock();
    // Rendering now would reopen a panel that was closed during the lookup.
    if (!controller || !self->panel_->isVisible()) {
        co_return;
    }
    std::erase_if(listing.items,
                  [&](const NativeMenuItem& item) { return visible.contains(item.id); });
    self->lookup_ = TaskHandle();  // finishes on its own; the render below may start another
    self->render(*controller, std::move(listing), std::move(inventory.all));
}

void HiddenItemsShelf::render(MenuBarController& bar, Listing listing,
                              std::vector<NativeMenuItem> all) {
    // The panel keeps the callbacks, so they check this marker before using the shelf and lock the
    // bar before using it.
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<MenuBarController> weakBar = bar.weak_from_this();
    auto onSelect = [this, alive, weakBar, all = std::move(all)](const NativeMenuItem& item,
                                                                 Point point) {
        const auto controller = weakBar.lock();
        if (alive.expired() || !controller) {
            return;
        }
        select(item, point, all, *controller);
    };
    auto onDismiss = [this, alive, weakBar] {
        if (alive.expired()) {
            return;
        }
        // With the panel closed, a running lookup has nothing left to update.
        lookup_ = TaskHandle();
        lastDismissal_ = toSeconds(services_.platform.systemInfo.systemUptime());
        if (const auto controller = weakBar.lock()) {
            controller->shelfVisibilityChanged();
        }
    };
    panel_->present(std::move(listing.items), listing.loading, std::move(listing.message),
                    bar.toggle(), std::move(onSelect), std::move(onDismiss));
    bar.shelfVisibilityChanged();
}

// ---------------------------------------------------------------------------------------------
// Picks

void HiddenItemsShelf::select(const NativeMenuItem& item, Point point,
                              std::vector<NativeMenuItem> all, MenuBarController& bar) {
    // This must come before the new task: it raises generation_, whose new value the task
    // receives, and undoes what the previous pick left behind.
    interrupt(bar);
    activation_ = startTask(services_.loop, activate(this, bar.weak_from_this(), item, point,
                                                     std::move(all), generation_));
}

Task<void> HiddenItemsShelf::activate(HiddenItemsShelf* self, std::weak_ptr<MenuBarController> bar,
                                      NativeMenuItem item, Point point,
                                      std::vector<NativeMenuItem> all, std::int64_t generation) {
    if (!bar.lock()) {
        co_return;
    }
    std::optional<std::string> message;
    bool failed = false;
    try {
        co_await self->opener_.open(std::move(item), point, std::move(all), bar);
    } catch (const Error& error) {
        message = error.localizedDescription(self->services_.strings);
        failed = true;
    }
    const auto controller = bar.lock();
    // If a pick started as generation 4 and another interruption made it 5, the first stops here.
    // Restoring now would disturb the newer pick, and interrupt() has already restored the bar for
    // the older one.
    if (!controller || self->generation_ != generation) {
        co_return;  // superseded: whoever interrupted cleans up
    }
    try {
        self->restore(*controller);
    } catch (const Error& error) {
        // A failed restore replaces the message of a failed open.
        message = error.localizedDescription(self->services_.strings);
    }
    self->activation_ = TaskHandle();  // the task runs on to its end
    // After a success the panel stays closed.
    if (failed || message) {
        self->show(*controller, message);
    }
}

void HiddenItemsShelf::interrupt(MenuBarController& bar) {
    mainThread_.check("HiddenItemsShelf::interrupt");
    // Raised before anything else, so an activation that still resumes sees that it is outdated
    // and leaves the bar alone.
    ++generation_;
    activation_ = TaskHandle();
    panel_->close();
    try {
        restore(bar);
    } catch (const Error& error) {
        // The error is reported, not thrown, so select() can still start the new pick. Without a
        // reporter it is dropped.
        if (const auto& report = bar.reportShelfError()) {
            report(error.localizedDescription(services_.strings));
        }
    }
}

// Errors pass through to the callers: activate() shows them in the panel, interrupt() gives them
// to the bar's reporter.
void HiddenItemsShelf::restore(MenuBarController& bar) {
    opener_.restore(bar);
}

}  // namespace quorvane
