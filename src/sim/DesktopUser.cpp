/*
 * Acts as a person at the simulated desktop: a target is turned into a point, the point is checked
 * against the displays, and pointer, button or key input goes to the world, with `settle` after
 * each input. What a person could not do, such as clicking something scrolled away or choosing a
 * disabled item, throws UserActionError. `press`, `move` and `release` share `pressed_`, which
 * holds the modifier flags while the button is down and is empty otherwise; `drag` is built from
 * the same steps.
 */
#include "sim/DesktopUser.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "base/PropertyList.h"
#include "base/Text.h"
#include "sim/menubar/MenuBarRenderer.h"
#include "sim/windows/MenuTracker.h"
#include "sim/windows/SimAlert.h"
#include "sim/windows/SimButton.h"
#include "sim/windows/SimMenu.h"
#include "sim/windows/SimMenuItem.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim {
namespace {

// Names come from the user and from other applications: quoted short and printable.
std::string inQuotes(std::string_view text) {
    return text::quotedExcerpt(text);
}

std::string listed(const std::vector<std::string>& titles) {
    std::string text;
    for (const std::string& title : titles) {
        text += (text.empty() ? "" : ", ") + inQuotes(title);
    }
    return text;
}

std::string pointText(Point point) {
    const auto number = [](double value) {
        std::string text = std::to_string(value);
        // std::to_string writes six decimals, so 12.500000 becomes 12.5, and 40.000000 first
        // becomes "40." and then 40. The decimal point stops the trimming before the zero of 40.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
        return text;
    };
    return "(" + number(point.x) + "," + number(point.y) + ")";
}

}  // namespace

// Gives the whole frame, even where part of it is clipped, whereas `locate` aims at the visible
// part.
std::optional<Rect> DesktopUser::frameOf(std::string_view name) {
    const auto found = lookup_.find(name, std::nullopt);
    return found ? std::optional(found->frame) : std::nullopt;
}

namespace {

Point anchored(const Rect& part, UserTarget::Anchor anchor) {
    // Edge anchors aim 1 point inside the edge, or at the middle when the part is under 2 points
    // wide or high. A part at x 100 with width 50 gives 101 for left and 149 for right; with width
    // 1 both give 100.5.
    const double insetX = std::min(1.0, part.width / 2);
    const double insetY = std::min(1.0, part.height / 2);
    switch (anchor) {
        case UserTarget::Anchor::left:
            return {part.minX() + insetX, part.midY()};
        case UserTarget::Anchor::right:
            return {part.maxX() - insetX, part.midY()};
        case UserTarget::Anchor::top:
            return {part.midX(), part.minY() + insetY};
        case UserTarget::Anchor::bottom:
            return {part.midX(), part.maxY() - insetY};
        case UserTarget::Anchor::center:
            break;
    }
    return part.center();
}

}  // namespace

Point DesktopUser::locate(const UserTarget& target) {
    Point point;
    // A target given as a point skips the lookup, so it is not tested for visibility.
    if (target.point) {
        point = *target.point;
    } else {
        const auto found = lookup_.find(target.name, target.scope);
        const std::string scope = target.scope ? " in " + inQuotes(*target.scope) : "";
        if (!found) {
            throw UserActionError("nothing called " + inQuotes(target.name) + " is on screen" +
                                  scope);
        }
        // An element can exist and still have nothing to point at, because its window or scroll
        // view clips it completely.
        if (found->visible.width <= 0 || found->visible.height <= 0) {
            throw UserActionError(
                inQuotes(target.name) + scope +
                (found->inScrollView ? " is scrolled out of view" : " lies outside its window"));
        }
        point = anchored(found->visible, target.anchor);
    }
    // The offset comes after the visibility test and may lead outside the element; callers check
    // the final point against the displays.
    return {point.x + target.offset.x, point.y + target.offset.y};
}

void DesktopUser::requireOnDisplay(Point point) {
    const auto bars = world_.menuBars();
    if (std::none_of(bars.begin(), bars.end(),
                     [point](const MenuBarView& bar) { return bar.frame.contains(point); })) {
        throw UserActionError(pointText(point) + " is on no display");
    }
}

void DesktopUser::requireButtonUp() const {
    if (pressed_) {
        throw UserActionError("the mouse button is still down (release it first)");
    }
}

void DesktopUser::click(const UserTarget& target, Click click) {
    requireButtonUp();
    const Point point = locate(target);
    requireOnDisplay(point);
    const platform::EventFlags flags = click == Click::command ? platform::eventFlags::command : 0;
    const platform::MouseButton button =
        click == Click::right ? platform::MouseButton::right : platform::MouseButton::left;
    // The point is worked out once, before the pointer moves. If hovering rearranges the screen,
    // the button still goes down at the old place, as it would under a resting hand.
    world_.movePointer(point);
    settle();
    world_.mouseDown(point, flags, button);
    settle();
    world_.mouseUp(point, flags, button);
    settle();
}

void DesktopUser::press(const UserTarget& target, platform::EventFlags flags) {
    requireButtonUp();
    const Point point = locate(target);
    requireOnDisplay(point);
    world_.movePointer(point);
    settle();
    // These flags go along with every later drag and the release, so the modifiers stay the same
    // for the whole gesture.
    pressed_ = flags;
    world_.mouseDown(point, flags);
    settle();
}

void DesktopUser::move(const UserTarget& target, Motion motion) {
    const Point to = locate(target);
    requireOnDisplay(to);
    travel(to, motion);
}

void DesktopUser::release() {
    if (!pressed_) {
        throw UserActionError("the mouse button is not down (press first)");
    }
    // Emptied before the button goes up, so a later action is not blocked by `requireButtonUp` if
    // the release throws.
    const platform::EventFlags flags = *std::exchange(pressed_, std::nullopt);
    world_.mouseUp(world_.pointer(), flags);
    settle();
}

void DesktopUser::drag(const UserTarget& from, const UserTarget& to, Motion motion,
                       platform::EventFlags flags) {
    requireButtonUp();
    // Both ends are located and checked before the button goes down: a bad target then fails
    // without leaving the button held, and the end stays fixed even if the drag moves things
    // about.
    const Point start = locate(from);
    const Point end = locate(to);
    requireOnDisplay(start);
    requireOnDisplay(end);
    press(start, flags);
    travel(end, motion);
    release();
}

void DesktopUser::travel(Point to, Motion motion) {
    const Point from = world_.pointer();
    // Zero or negative steps count as 1 and a negative duration as none, which also keeps the
    // divisions below from dividing by zero.
    const int steps = std::max(motion.steps, 1);
    const Duration total =
        std::max(motion.duration.value_or(stepDuration * steps), Duration::zero());
    const TimePoint start = world_.loop().now();
    // Each step is timed from `start`, so delays do not add up. For 10 ns in 3 steps the elapsed
    // times are 3, 6 and 10: the remainder of 1 is spread by `1 * step / 3` and arrives with the
    // last step.
    for (int step = 1; step <= steps; ++step) {
        // In whole nanoseconds, so that steps fall on the same moments as timers of the step's
        // length, and without overflowing for long durations.
        const Duration elapsed = total / steps * step + total % steps * step / steps;
        waitUntil(saturatingAdd(start, elapsed));
        const double part = static_cast<double>(step) / steps;
        movePointer({from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part});
    }
}

void DesktopUser::movePointer(Point to) {
    // While the button is down, movement has to arrive as a drag with the flags of the press.
    if (pressed_) {
        world_.mouseDragged(to, *pressed_);
    } else {
        world_.movePointer(to);
    }
    settle();
}

void DesktopUser::waitUntil(TimePoint deadline) {
    RunLoop& loop = world_.loop();
    // A deadline already reached needs no timer, but `settle` still runs.
    if (deadline > loop.now()) {
        // Other threads look at the loop's condition too: it reads only this flag.
        auto due = std::make_shared<std::atomic<bool>>(false);
        const RunLoop::TimerId timer =
            loop.postDelayed(deadline - loop.now(), [due] { due->store(true); });
        try {
            loop.runUntil([&due] { return due->load(); });
        } catch (...) {
            // Without this the timer would stay in the loop after the wait was given up.
            loop.cancelTimer(timer);
            throw;
        }
    }
    settle();
}

void DesktopUser::scroll(double distance) {
    // The wheel's sign is the reverse of the distance: `scroll(30)` sends a vertical delta of -30.
    world_.scrollWheel({0, -distance});
    settle();
}

void DesktopUser::scroll(const UserTarget& target, double distance) {
    const Point point = locate(target);
    requireOnDisplay(point);
    // A pointer already in place is not moved again, so scrolling repeatedly sends no extra move
    // events.
    if (world_.pointer() != point) {
        movePointer(point);
    }
    scroll(distance);
}

void DesktopUser::typeKey(const Keyboard::Combination& key) {
    world_.typeKey(key.key, key.flags);
    settle();
}

// ---------------------------------------------------------------------------------------------
// Menus and alerts

void DesktopUser::chooseMenuItem(const std::vector<std::string>& path) {
    if (path.empty()) {
        throw UserActionError("no menu item to choose");
    }
    // A menu that this application is tracking comes first; a popup of another application is
    // considered only without one.
    if (server_.menus().isTracking()) {
        chooseInOwnMenu(path);
    } else {
        chooseInExtrasMenu(path);
    }
    settle();
}

void DesktopUser::chooseInOwnMenu(const std::vector<std::string>& path) {
    // The whole way is checked before any submenu opens.
    std::shared_ptr<platform::Menu> menu = server_.menus().rootMenu();
    for (std::size_t level = 0; level < path.size(); ++level) {
        std::shared_ptr<SimMenuItem> found;
        std::vector<std::string> titles;
        for (const auto& item : std::dynamic_pointer_cast<SimMenu>(menu)->visibleItems()) {
            if (!item->isSeparatorItem()) {
                titles.push_back(item->title());
                // The first of several items with the same title is taken. The loop goes on after
                // a match because `titles` has to be complete for the error text.
                if (item->title() == path[level] && !found) {
                    found = item;
                }
            }
        }
        if (!found) {
            throw UserActionError("the open menu has no item " + inQuotes(path[level]) +
                                  " (its items: " + listed(titles) + ")");
        }
        if (!found->isEnabled()) {
            throw UserActionError("the menu item " + inQuotes(path[level]) + " is disabled");
        }
        const bool last = level + 1 == path.size();
        // Being last and having a submenu must differ. For the path View, Sort, the item View
        // needs a submenu and Sort must have none; when both are true or both false, the path does
        // not fit the menu.
        if (last == (found->submenu() != nullptr)) {
            throw UserActionError("the menu item " + inQuotes(path[level]) +
                                  (last ? " opens a submenu" : " has no submenu"));
        }
        menu = found->submenu();
    }
    try {
        server_.menus().choose(path);
    } catch (const std::invalid_argument& error) {
        // A submenu disabled the item as it opened.
        throw UserActionError(error.what());
    }
}

void DesktopUser::chooseInExtrasMenu(const std::vector<std::string>& path) {
    std::optional<WindowEntry> popup;
    for (const WindowEntry& entry : world_.windowList().onScreen()) {
        // Popups without rows are not menus and are passed over; the first one with rows is used.
        if (!entry.ownedByThisApplication && entry.isPopup() && !entry.menuRows.empty()) {
            popup = entry;
            break;
        }
    }
    if (!popup) {
        throw UserActionError("no menu is open to choose " + inQuotes(path.front()));
    }
    std::vector<std::string> titles;
    // Points into the copy held by `popup`, so it stays valid even if the click changes the window
    // list.
    const ForeignMenuRow* row = nullptr;
    for (const ForeignMenuRow& candidate : popup->menuRows) {
        if (!candidate.separator) {
            titles.push_back(candidate.title);
            if (candidate.title == path.front() && !row) {
                row = &candidate;
            }
        }
    }
    if (!row) {
        throw UserActionError("the open menu has no item " + inQuotes(path.front()) +
                              " (its items: " + listed(titles) + ")");
    }
    if (!row->enabled) {
        throw UserActionError("the menu item " + inQuotes(path.front()) + " is disabled");
    }
    if (path.size() == 1) {
        if (row->hasSubmenu) {
            throw UserActionError("the menu item " + inQuotes(path.front()) + " opens a submenu");
        }
        // Row frames are relative to their window. A row at (0,22) of 200x22 in a popup at
        // (1164,32) is clicked at (1264,65).
        click(row->frame.offsetBy(popup->frame.x, popup->frame.y).center());
        return;
    }
    // Other applications' submenus open as the pointer rests on their row; the user reaches
    // the item through them.
    auto world = world_.lock();
    try {
        // The first title was matched to `row` above, so only the titles below it are left to
        // follow.
        const std::vector<std::string> rest(path.begin() + 1, path.end());
        world.foreignWindows().chooseMenuItem(
            world.foreignWindows().submenuItem(row->element, rest));
    } catch (const std::invalid_argument& error) {
        throw UserActionError(error.what());
    }
}

void DesktopUser::answerAlert(std::string_view title) {
    SimAlert* alert = server_.modalAlert();
    if (!alert) {
        throw UserActionError("no alert is showing to answer " + inQuotes(title));
    }
    const SimButton* button = alert->button(title);
    if (!button) {
        throw UserActionError("the alert has no button " + inQuotes(title) +
                              " (its buttons: " + listed(alert->buttonTitles()) + ")");
    }
    // The answer goes through an ordinary click, so it also needs the mouse button to be up and
    // the alert's button to lie on a display.
    click(server_.globalFrame(*button).center());
}

std::string DesktopUser::windowTranscript() {
    return WindowTranscript::describe(server_);
}

}  // namespace quorvane::sim

namespace quorvane::sim {

// ---------------------------------------------------------------------------------------------
// The open panel

void DesktopUser::requireOpenPanel() const {
    if (!openPanel_.isShowing()) {
        throw UserActionError("no open panel is shown");
    }
}

void DesktopUser::chooseFile(const std::filesystem::path& file) {
    requireOpenPanel();
    // A relative path starts at the simulated home, not at the working directory of this process:
    // with the home /tmp/h, notes.txt becomes /tmp/h/notes.txt.
    const std::filesystem::path path =
        SimFileSystem::normal(file.is_absolute() ? file : world_.home() / file);
    std::error_code error;
    // Links are followed, so a link to a folder is refused as a folder. An absent file shows in
    // the status instead of as an exception and gets the message below.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        throw UserActionError("there is no file " + inQuotes(file.string()) + " to choose");
    }
    if (std::filesystem::is_directory(status)) {
        throw UserActionError(inQuotes(file.string()) + " is a folder, not a file");
    }
    if (!openPanel_.choose(path)) {
        throw UserActionError("the open panel does not let you choose " + inQuotes(file.string()));
    }
    settle();
}

void DesktopUser::cancelOpenPanel() {
    requireOpenPanel();
    openPanel_.cancel();
    settle();
}

// ---------------------------------------------------------------------------------------------
// Outside the application

void DesktopUser::reopen() {
    application_.reopen();
    settle();
}

std::int32_t DesktopUser::runningApplicationNamed(std::string_view name) {
    std::vector<std::int32_t> found;
    {
        auto world = world_.lock();
        for (const ApplicationState& application : world.applications().all()) {
            // This application is known by the name the world gives it, others by the name they
            // show.
            const bool named = application.isThis() ? name == world_.applicationName()
                                                    : application.shownName() == name;
            // Applications that have ended can still be listed; counting them would make one that
            // was started again look ambiguous.
            if (named && !application.terminated) {
                found.push_back(application.pid);
            }
        }
    }
    if (found.empty()) {
        throw UserActionError("no running application is called " + inQuotes(name));
    }
    // Picking one of several would depend on their order in the list, so the caller gets an error
    // instead.
    if (found.size() > 1) {
        throw UserActionError(inQuotes(name) + " is ambiguous: " + std::to_string(found.size()) +
                              " running applications have that name");
    }
    return found.front();
}

void DesktopUser::activate(std::string_view name) {
    world_.activateApplication(runningApplicationNamed(name));
    settle();
}

void DesktopUser::approveLogin() {
    try {
        if (!world_.approveLoginItem()) {
            throw UserActionError(
                "the login item does not wait for approval in System Settings' Login Items");
        }
    } catch (const PropertyListError& error) {
        // Recording the approval can fail on the property list; it is rethrown as UserActionError
        // so that callers have one type to handle.
        throw UserActionError(std::string("the system cannot record the approval: ") +
                              error.what());
    }
    settle();
}

void DesktopUser::grant(PrivacyService service) {
    try {
        world_.grant(service);
    } catch (const PropertyListError& error) {
        throw UserActionError(std::string("the system cannot record the grant: ") + error.what());
    }
    settle();
}

namespace {

// Whether the menu (or a submenu) has an item that the key typed with these modifiers chooses.
bool hasKeyEquivalent(const platform::Menu& menu, std::string_view characters,
                      platform::EventFlags modifiers) {
    for (const auto& item : menu.items()) {
        // The modifiers must be equal, not merely included: an item for command+shift+q does not
        // answer to command+q.
        if (item->keyEquivalent() == characters && item->keyEquivalentModifierMask() == modifiers) {
            return true;
        }
        if (const auto submenu = item->submenu();
            submenu && hasKeyEquivalent(*submenu, characters, modifiers)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void DesktopUser::quit() {
    const auto menu = application_.mainMenu();
    if (!menu) {
        throw UserActionError("this application has no main menu to quit from");
    }
    // Checked before anything is activated or typed, so a menu without the shortcut gives a clear
    // error instead of a key press that does nothing.
    if (!hasKeyEquivalent(*menu, "q", platform::eventFlags::command)) {
        throw UserActionError("this application's main menu has no item for command+q");
    }
    // Typed keys go to the active application, so command+q would reach another one if this were
    // not brought forward first.
    if (!application_.isActive()) {
        world_.activateApplication(world_.ownProcessIdentifier());
        settle();
    }
    // The shortcut is typed rather than a quit call made, so the application handles it as it
    // would a person's key press.
    typeKey(*Keyboard::combination("command+q"));
}

}  // namespace quorvane::sim
