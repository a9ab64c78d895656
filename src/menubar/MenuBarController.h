#pragma once

// This application's own status items and the fold state: the toggle (opens and closes the
// shelf), the boundary (its length decides whether the hidden section is pushed off the menu
// bar) and, from 27.0.0 on, spacers that help the boundary cover a wide display. It reacts to
// clicks on its items, switches between shelf mode and arranging mode (while the layout editor
// is open), reads the menu bar for the shelf before folding, and follows display changes.
//
// Main thread only; the shelf preparation and the layout nudge are tasks on the main loop that
// hold the controller weakly and end when it goes. `folded` and `manualDivider` notify their
// observers on every change.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Published.h"
#include "base/RunLoop.h"
#include "base/StringTable.h"
#include "base/Task.h"
#include "base/TaskHandle.h"
#include "base/ThreadChecker.h"
#include "items/NativeMenuAnchors.h"
#include "menubar/FoldLayout.h"
#include "menubar/MenuBarBlankClick.h"
#include "menubar/MenuBarShelf.h"
#include "platform/Image.h"
#include "platform/Platform.h"

namespace quorvane {

class MenuBarController : public std::enable_shared_from_this<MenuBarController> {
  public:
    struct Services {
        RunLoop& loop;
        platform::Platform& platform;
        const StringTable& strings;
    };

    // The names under which the system remembers the items' places; the position table keys
    // its entries for them by these too.
    static constexpr std::string_view toggleAutosaveName = "Toggle";
    static constexpr std::string_view boundaryAutosaveName = "Boundary";
    static constexpr std::string_view spacerAutosavePrefix = "Segment-";
    static constexpr std::string_view toggleIdentifier = "Quorvane.toggle";
    static constexpr std::string_view boundaryIdentifier = "Quorvane.boundary";
    static constexpr std::string_view spacerIdentifier = "Quorvane.space";

    static constexpr Duration preparationDelay = seconds(0.16);
    static constexpr Duration settleLimit = seconds(2);
    static constexpr Duration settleInterval = seconds(0.08);
    static constexpr Duration refreshDelay = seconds(0.06);
    static constexpr Duration refreshHold = seconds(0.02);

    // The layout refreshes holding the toggle at a temporary length, and the length they put
    // back, shared by overlapping refreshes.
    struct ToggleRefreshes {
        int holding = 0;
        double restingLength = 0;
    };

    // Creates the status items (toggle, spacers, boundary) and brings them in line with the
    // state. The shelf is the controller's for good.
    static std::shared_ptr<MenuBarController> create(Services services,
                                                     std::unique_ptr<MenuBarShelf> shelf);
    MenuBarController(const MenuBarController&) = delete;
    MenuBarController& operator=(const MenuBarController&) = delete;
    ~MenuBarController();

    // State.
    Published<bool>& folded() { return folded_; }
    Published<bool>& manualDivider() { return manualDivider_; }
    bool arranging() const { return arranging_; }
    bool isPreparing() const { return static_cast<bool>(preparing_); }
    // The last layout nudge, finished or not.
    const TaskHandle& nudgeTask() const { return nudge_; }
    // Set by the shelf while it shows the hidden section for a moment although folded; takes
    // effect at the next updateButtons().
    bool exposure() const { return exposure_; }
    void setExposure(bool exposure) { exposure_ = exposure; }
    const std::vector<Rect>& screenFrames() const { return screenFrames_; }
    MenuBarShelf& shelf() { return *shelf_; }
    MenuBarBlankClick& blankClick() { return *blankClick_; }
    const std::shared_ptr<platform::StatusItem>& toggle() const { return toggle_; }
    const std::vector<std::shared_ptr<platform::StatusItem>>& spacers() const { return spacers_; }
    const std::shared_ptr<platform::StatusItem>& boundary() const { return boundary_; }

    // What the application's delegate shows on the controller's behalf.
    void setReportShelfError(std::function<void(const std::string&)> action) {
        reportShelfError_ = std::move(action);
    }
    const std::function<void(const std::string&)>& reportShelfError() const {
        return reportShelfError_;
    }
    void setShowMenu(std::function<void(platform::StatusBarButton&)> action) {
        showMenu_ = std::move(action);
    }
    void setWarnAboutOrder(std::function<void()> action) { warnAboutOrder_ = std::move(action); }
    // The version of an update that waits to be installed; shown from the next
    // shelfVisibilityChanged() on.
    void setAvailableUpdate(std::optional<std::string> version) {
        availableUpdate_ = std::move(version);
    }
    const std::optional<std::string>& availableUpdate() const { return availableUpdate_; }

    // A click on one of the items, as the current event tells it.
    void pressed(platform::StatusBarButton& button);
    void toggleShelf();
    // Reads the menu bar for the shelf while the hidden section is still shown, then folds.
    void beginUsingShelf();
    void setArranging(bool on);
    // Answers whether the screens' frames changed.
    bool screensChanged();
    void updateButtons();
    // The toggle's image and texts after the shelf panel opened or closed.
    void shelfVisibilityChanged();
    // Takes the items out of the menu bar, unfolded.
    void removeItems();

    // Folding.
    void foldNative();
    void enableManualDivider();
    // From the boundary's and the toggle's windows, while both have one; callers check
    // isValid() themselves.
    std::optional<NativeMenuAnchors> expandedAnchors();
    // Makes the system lay the menu bar out again (after the position table changed) by
    // changing the toggle's length for a moment; the length is put back however the task ends.
    // Fails with NativeMenuError::anchors without a usable toggle button.
    Task<void> refreshNativePositions();
    // The same in a task of its own, replacing a running one; its failure is ignored.
    void nudgeNativeLayout();
    // Removes the padding the system puts around a tiny status item's content.
    static void removePlaceholderPadding(platform::StatusItem& item);

  private:
    MenuBarController(Services services, std::unique_ptr<MenuBarShelf> shelf);
    void makeItems();
    std::shared_ptr<platform::StatusItem> makeSpacer(std::size_t index);
    void configureButton(platform::StatusItem& item, std::string_view identifier);
    // Opens the shelf, and prepares shelf mode unless arranging or folded.
    void openShelf();
    void revealFromBlankClick(double startedAt);
    void setItemLengths(bool open);
    void setBoundaryAppearance();
    void cancelPreparation();
    std::vector<Rect> currentScreenFrames();
    static std::optional<Rect> windowFrame(const std::shared_ptr<platform::StatusItem>& item);
    static Task<void> prepare(std::weak_ptr<MenuBarController> weak, RunLoop& loop);
    // Whether both windows exist and give valid anchors.
    bool itemsSettled();

    Services services_;
    ThreadChecker mainThread_;
    FoldStyle style_;
    platform::Image lineImage_;

    Published<bool> folded_{false};
    Published<bool> manualDivider_{false};
    bool arranging_ = false;
    std::unique_ptr<MenuBarShelf> shelf_;
    // Declared after the shelf, so that they go first: they use its reader.
    TaskHandle preparing_;
    bool exposure_ = false;
    TaskHandle nudge_;
    std::shared_ptr<ToggleRefreshes> toggleRefreshes_ = std::make_shared<ToggleRefreshes>();
    std::function<void(const std::string&)> reportShelfError_;
    std::shared_ptr<MenuBarBlankClick> blankClick_;
    std::function<void(platform::StatusBarButton&)> showMenu_;
    std::optional<std::string> availableUpdate_;
    std::function<void()> warnAboutOrder_;
    std::vector<Rect> screenFrames_;
    std::shared_ptr<platform::StatusItem> toggle_;
    std::vector<std::shared_ptr<platform::StatusItem>> spacers_;
    std::shared_ptr<platform::StatusItem> boundary_;
};

}  // namespace quorvane
