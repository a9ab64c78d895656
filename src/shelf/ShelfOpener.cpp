/*
 * Each attempt in `open` either ends the activation or hands on to the next, more intrusive one: a
 * lookup that finds nothing moves on, while a press the application refuses throws straight out.
 * Presses on the item itself end in `pressAndWatch`, which compares the process's popup windows
 * before and after; a command chosen in the mirrored menu is pressed directly. The move and the
 * exposure leave state behind in the position table, `temporaryPosition_` and the controller, so
 * `restore` has to be called once `open` has ended, whether it succeeded or not.
 */
#include "shelf/ShelfOpener.h"

#include <algorithm>

#include "base/CheckCancellation.h"
#include "base/Sleep.h"
#include "base/StringTable.h"
#include "items/MenuItemPresentation.h"
#include "items/NativeMenuError.h"
#include "layout/MenuBarPositionTable.h"
#include "menubar/MenuBarController.h"
#include "shelf/ShelfOpenError.h"

namespace quorvane {
namespace {

using platform::AXElement;
using platform::AXError;

// The controller, or the end of the activation when it is gone.
std::shared_ptr<MenuBarController> lockBar(const std::weak_ptr<MenuBarController>& weak) {
    auto bar = weak.lock();
    if (!bar) {
        throw CancellationError{};
    }
    return bar;
}

}  // namespace

ShelfOpener::ShelfOpener(Services services, MenuChooser chooseFromMenu)
    : services_(services), chooseFromMenu_(std::move(chooseFromMenu)) {}

bool ShelfOpener::stillRunning(const NativeMenuItem& item) {
    // A process identifier can be reused after its application quits, so the bundle identifier
    // must match too; otherwise the press could go to an unrelated process.
    const auto app = services_.platform.workspace.runningApplication(item.processID);
    return app && !app->isTerminated && app->bundleIdentifier == item.bundleIdentifier;
}

Task<void> ShelfOpener::open(NativeMenuItem item, Point point, std::vector<NativeMenuItem> all,
                             std::weak_ptr<MenuBarController> bar) {
    if (!services_.platform.accessibility.isProcessTrusted() || !stillRunning(item)) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    // A count of 1 means the process has a single item in `all`, so its owner is enough to tell it
    // apart. With 2 items, or with none in the list, the owner proves nothing and the match is
    // refused.
    const auto sameProcess = std::count_if(all.begin(), all.end(), [&](const auto& other) {
        return other.processID == item.processID;
    });
    const OwnerMatch match = sameProcess == 1 ? OwnerMatch::allow : OwnerMatch::refuse;

    auto found =
        co_await services_.reader.shelfTarget(item, match, NativeMenuReader::HitTest::require);
    checkCancellation();
    if (found) {
        co_await pressFound(*found, item);
        co_return;
    }
    if (co_await openThroughMenu(item, point)) {
        co_return;
    }
    if (services_.platform.systemInfo.isOperatingSystemAtLeast(platform::positionTableSystem) &&
        co_await openThroughMove(item, all, match, bar)) {
        co_return;
    }
    if (co_await openThroughExposure(item, match, bar)) {
        co_return;
    }
    // Last try: wherever the element is, even off the menu bar.
    found = co_await services_.reader.shelfTarget(item, match, NativeMenuReader::HitTest::skip);
    checkCancellation();
    // The waits above can take over 2 seconds (0.75 s after the move plus 1.5 s after the
    // exposure), time enough for the application to quit.
    if (!found || !stillRunning(item)) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    co_await pressAndWatch(*found, item);
}

Task<void> ShelfOpener::pressFound(AXElement element, const NativeMenuItem& item) {
    checkCancellation();
    if (!stillRunning(item)) {
        throw NativeMenuError(NativeMenuError::Case::missing);
    }
    co_await pressAndWatch(std::move(element), item);
}

// False means that no menu was shown and `open` may go on. Once a menu was presented the outcome
// is final, true or an exception, so the user is not shown a second way in.
Task<bool> ShelfOpener::openThroughMenu(const NativeMenuItem& item, Point point) {
    const auto menu = co_await services_.reader.shelfMenu(item.id);
    if (!menu || !chooseFromMenu_) {
        co_return false;
    }
    checkCancellation();
    const MenuChoice choice = co_await chooseFromMenu_(*menu, point);
    if (!choice.presented) {
        co_return false;
    }
    if (!choice.command) {
        co_return true;  // dismissed without a choice
    }
    if (!stillRunning(item)) {
        throw NativeMenuError(NativeMenuError::Case::unverified);
    }
    const AXError result = co_await services_.reader.press(*choice.command, pressTimeout);
    // The command may have run although the press reported an error. Returning false would start
    // another attempt on the same item, so the doubt is thrown instead.
    if (result != AXError::success) {
        throw NativeMenuError(NativeMenuError::Case::unverified);
    }
    co_return true;
}

Task<bool> ShelfOpener::openThroughMove(const NativeMenuItem& item,
                                        const std::vector<NativeMenuItem>& all, OwnerMatch match,
                                        std::weak_ptr<MenuBarController> bar) {
    std::optional<AXElement> found;
    try {
        services_.table.revealForShelf(item, all, services_.ownerNames,
                                       services_.platform.systemInfo.mainBundleIdentifier());
        // Set after `revealForShelf` returns: if that throws, the flag stays as it was and
        // `restore` depends on the table's recovery record.
        temporaryPosition_ = true;
        lockBar(bar)->nudgeNativeLayout();
        found = co_await waitForTarget(item, match, moveWait);
    } catch (const Error&) {
        // Only a move left on record stops the other ways: it must be undone first.
        if (services_.table.hasShelfRecoveryRecord()) {
            throw;
        }
        co_return false;
    }
    if (!found) {
        co_return false;
    }
    // The press stands outside the try block, so a refusal reaches the caller instead of being
    // turned into false and followed by another attempt.
    co_await pressFound(*found, item);
    co_return true;
}

Task<bool> ShelfOpener::openThroughExposure(const NativeMenuItem& item, OwnerMatch match,
                                            std::weak_ptr<MenuBarController> bar) {
    {
        // The strong reference ends with this block, so the wait below does not keep the
        // controller alive.
        const auto controller = lockBar(bar);
        if (!controller->exposure()) {
            controller->setExposure(true);
            controller->updateButtons();
        }
    }
    const auto found = co_await waitForTarget(item, match, exposureWait);
    if (!found) {
        co_return false;
    }
    co_await pressFound(*found, item);
    co_return true;
}

Task<void> ShelfOpener::pressAndWatch(AXElement element, NativeMenuItem item) {
    // Taken before the press so that popups already open are not credited to it: with {31} before
    // and {31, 40} after, `opened` gives {40}.
    const auto before = popupWindows(item.processID);
    const AXError result = co_await services_.reader.press(element, pressTimeout);
    co_await sleep(pressSettle);
    auto opened = [&] {
        std::set<std::uint32_t> fresh;
        for (std::uint32_t number : popupWindows(item.processID)) {
            if (!before.contains(number)) {
                fresh.insert(number);
            }
        }
        return fresh;
    };
    // A press that timed out may still have opened the popup.
    const bool openedAnyway = result == AXError::cannotComplete && !opened().empty();
    if (result != AXError::success && !openedAnyway) {
        throw ShelfOpenError(platform::rawValue(result),
                             MenuItemPresentation(item, services_.strings).title());
    }
    // The activation lasts while the popup is open.
    while (!opened().empty() && stillRunning(item)) {
        co_await sleep(popupPoll);
    }
}

Task<std::optional<AXElement>> ShelfOpener::waitForTarget(NativeMenuItem item, OwnerMatch match,
                                                          Duration timeout) {
    const TimePoint deadline = services_.loop.now() + timeout;
    // The deadline is checked after the lookup, so there is at least one lookup and the last may
    // come late. If lookups took no time, a 0.75 s timeout would pass 0.72 s on the ninth and stop
    // after the tenth, at 0.80 s.
    for (;;) {
        co_await sleep(targetPoll);
        auto found =
            co_await services_.reader.shelfTarget(item, match, NativeMenuReader::HitTest::require);
        if (found) {
            co_return found;
        }
        if (services_.loop.now() >= deadline) {
            co_return std::nullopt;
        }
    }
}

std::set<std::uint32_t> ShelfOpener::popupWindows(std::int32_t pid) {
    using namespace platform::windowListOption;
    std::set<std::uint32_t> numbers;
    const auto windows =
        services_.platform.workspace.windowList(onScreenOnly | excludeDesktopElements);
    if (!windows) {
        return numbers;
    }
    const double thickness = services_.platform.statusBar.thickness();
    for (const auto& window : *windows) {
        // Status items also have windows above layer 0, but no taller than the bar. With a
        // thickness of 24, a window 24 high is left out and a popup 360 high counts.
        if (window.ownerProcessIdentifier == pid && window.layer > 0 &&
            window.bounds.height > thickness) {
            numbers.insert(window.number);
        }
    }
    return numbers;
}

void ShelfOpener::restore(MenuBarController& bar) {
    // The undo error is held back until the exposure is off as well, so a failed move does not
    // leave the hidden section showing.
    std::exception_ptr failure;
    // A move on record is pending whoever made it: this run's failed reveal or undo, or an
    // earlier run whose undo at launch failed.
    if (temporaryPosition_ || services_.table.hasShelfRecoveryRecord()) {
        try {
            services_.table.restoreShelfItem();
            temporaryPosition_ = false;
            bar.nudgeNativeLayout();
        } catch (const Error&) {
            failure = std::current_exception();
        }
    }
    if (bar.exposure()) {
        bar.setExposure(false);
        bar.updateButtons();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace quorvane
