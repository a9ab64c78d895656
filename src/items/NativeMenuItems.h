#pragma once

// The application's one way to the menu bar extras of other applications: readings of the menu
// bar, the live elements behind listed items, and moving an item by a command-drag on systems
// before 27.0.0. Main thread only (checked in debug builds); the work happens in the reader.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/Task.h"
#include "base/ThreadChecker.h"
#include "items/NativeMenuAnchors.h"
#include "items/NativeMenuItem.h"
#include "items/NativeMenuReader.h"
#include "items/NativeMenuSnapshot.h"
#include "platform/Platform.h"

namespace quorvane {

class NativeMenuMover;

class NativeMenuItems {
  public:
    // Gives fresh anchors, or none; called on the main thread whenever a move needs them.
    using AnchorsProvider = std::function<std::optional<NativeMenuAnchors>()>;
    // Where a moved item ends beside its peer.
    enum class PeerSide { before, after };
    // Whether a move first waits a moment for the click that asked for it to be let go.
    enum class ClickRelease { noWait, waitFirst };

    // The settings address of Privacy & Security, Accessibility.
    static constexpr std::string_view accessibilitySettingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    NativeMenuItems(RunLoop& loop, platform::Platform& platform,
                    std::function<std::string()> makeIdentifier = {});
    NativeMenuItems(const NativeMenuItems&) = delete;
    NativeMenuItems& operator=(const NativeMenuItems&) = delete;
    ~NativeMenuItems();

    NativeMenuReader& reader() { return reader_; }
    // True while a move runs, from its first passed checks to its end.
    bool moving() const {
        mainThread_.check("NativeMenuItems::moving");
        return moving_;
    }
    void setMoving(bool moving) {
        mainThread_.check("NativeMenuItems::setMoving");
        moving_ = moving;
    }

    // A reading of the menu bar. Fails with `permission` without Accessibility trust, with
    // `anchors` for invalid anchors, or with CancellationError.
    Task<NativeMenuSnapshot> snapshot(NativeMenuAnchors anchors, std::set<std::string> preserving);

    // Moves an item into `to` (hidden or visible), next to `relativeTo` when given, by a
    // synthetic command-drag, and answers a fresh snapshot once the item is seen in place.
    Task<NativeMenuSnapshot> move(std::string id, NativeMenuSection to,
                                  std::optional<std::string> relativeTo, PeerSide side,
                                  std::set<std::string> preserving, ClickRelease clickRelease,
                                  AnchorsProvider anchors);

    void openAccessibilitySettings();

  private:
    // The running applications other than this one, in the workspace's order.
    std::vector<NativeMenuApplication> applications();

    RunLoop& loop_;
    platform::Platform& platform_;
    ThreadChecker mainThread_;
    bool moving_ = false;
    NativeMenuReader reader_;
    std::unique_ptr<NativeMenuMover> mover_;
};

}  // namespace quorvane
