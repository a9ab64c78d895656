/*
 * Brings the reader that scans the menu bar and the mover that drags items together behind one
 * main-thread object. A snapshot passes its checks here and then hands the reader a list of
 * running applications to scan. A move goes straight to the mover, which calls back into this
 * object for the moving flag, the reader and further snapshots.
 */
#include "items/NativeMenuItems.h"

#include "base/CheckCancellation.h"
#include "base/Text.h"
#include "items/NativeMenuError.h"
#include "items/NativeMenuMover.h"

namespace quorvane {

// The mover keeps a reference to this object, so the object has to stay at one address while a
// move can run.
NativeMenuItems::NativeMenuItems(RunLoop& loop, platform::Platform& platform,
                                 std::function<std::string()> makeIdentifier)
    : loop_(loop),
      platform_(platform),
      reader_(loop, platform.accessibility, platform.systemInfo.mainBundleIdentifier(),
              std::move(makeIdentifier)),
      mover_(std::make_unique<NativeMenuMover>(*this, platform)) {}

// Defined here, where NativeMenuMover is a complete type; the unique_ptr could not delete it from
// the header, which only declares the class.
NativeMenuItems::~NativeMenuItems() = default;

Task<NativeMenuSnapshot> NativeMenuItems::snapshot(NativeMenuAnchors anchors,
                                                   std::set<std::string> preserving) {
    mainThread_.check("NativeMenuItems::snapshot");
    if (!platform_.accessibility.isProcessTrusted()) {
        throw NativeMenuError(NativeMenuError::Case::permission);
    }
    if (!anchors.isValid()) {
        throw NativeMenuError(NativeMenuError::Case::anchors);
    }
    checkCancellation();
    // The application list is taken here, on the main thread, before the scan moves to the
    // reader's queue.
    co_return co_await reader_.scan(applications(), anchors, std::move(preserving));
}

Task<NativeMenuSnapshot> NativeMenuItems::move(std::string id, NativeMenuSection to,
                                               std::optional<std::string> relativeTo, PeerSide side,
                                               std::set<std::string> preserving,
                                               ClickRelease clickRelease, AnchorsProvider anchors) {
    mainThread_.check("NativeMenuItems::move");
    return mover_->move(std::move(id), to, std::move(relativeTo), side, std::move(preserving),
                        clickRelease, std::move(anchors));
}

std::vector<NativeMenuApplication> NativeMenuItems::applications() {
    const std::int32_t self = platform_.systemInfo.processIdentifier();
    std::vector<NativeMenuApplication> apps;
    for (const auto& running : platform_.workspace.runningApplications()) {
        if (running.processIdentifier == self || running.isTerminated) {
            continue;
        }
        NativeMenuApplication app;
        app.pid = running.processIdentifier;
        app.bundle = running.bundleIdentifier;
        // With neither a localised name nor a bundle identifier, process 812 is listed under the
        // name 812.
        app.name = running.localizedName.value_or(
            running.bundleIdentifier.value_or(std::to_string(running.processIdentifier)));
        if (running.executableURL) {
            app.executableName = text::lastPathComponent(*running.executableURL);
        }
        apps.push_back(std::move(app));
    }
    return apps;
}

void NativeMenuItems::openAccessibilitySettings() {
    mainThread_.check("NativeMenuItems::openAccessibilitySettings");
    platform_.workspace.openURL(accessibilitySettingsURL);
}

}  // namespace quorvane
