#pragma once

// The system's menu bar position table file, and the only component that touches it: finding
// it, obtaining the user's permission to write it (a security-scoped bookmark to a file chosen in
// an open panel), reading it, and changing it in a guarded way. Every change is checked against
// a second fresh reading before it is written, verified after it is written, and undone (for the
// keys that still hold what was written) when the verification fails. Keys are never added or
// removed, and the file's other entries are left as they are.
//
// It also keeps the record of a temporary change made to show a hidden item for the shelf
// (written to the user defaults before the table changes, so an interrupted reveal can be
// undone at the next launch), refuses other changes while one is on record, and shows readers
// the table as it will be once that change is undone.
//
// A write whose synchronisation failed may leave its whole table pending in the preferences
// domain, where the next synchronisation would write it over whatever the file holds by then.
// Such an edit stays unsettled until it has been undone from the file itself, and nothing else
// synchronises the domain before that.
//
// Main thread. Create it with std::make_shared: it hands itself weakly to the open panel as
// its delegate. Operations throw NativeMenuError (and PlacementError from the shelf planner).

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/PropertyList.h"
#include "base/Task.h"
#include "base/ThreadChecker.h"
#include "items/NativeMenuItem.h"
#include "layout/PositionPlan.h"
#include "platform/Bookmarks.h"
#include "platform/FileAccess.h"
#include "platform/OpenPanel.h"
#include "platform/Preferences.h"
#include "platform/UserDefaults.h"

namespace quorvane {

class StringTable;

class MenuBarPositionTable : public platform::OpenPanelDelegate,
                             public std::enable_shared_from_this<MenuBarPositionTable> {
  public:
    // Table keys and their weights as number objects (integers or reals), compared with the
    // platform's number equality.
    using Numbers = std::map<std::string, PropertyList, std::less<>>;

    // One guarded change: for each changed key, the value before and the value written.
    struct Edit {
        Numbers original;
        Numbers written;
        friend bool operator==(const Edit&, const Edit&) = default;
    };

    // Given the current table, the entries to change; only keys already in the table.
    using Transform = std::function<PositionTable(const PositionTable&)>;

    struct Services {
        platform::UserDefaults& defaults;
        platform::Preferences& preferences;
        platform::Bookmarks& bookmarks;
        platform::FileAccess& files;
        platform::OpenPanel& openPanel;
        const StringTable& strings;
    };

    static constexpr const char* shelfRecoveryKey = "menuBarShelfRecovery";
    static constexpr const char* bookmarkKey = "menuBarPositionFileBookmark";
    static constexpr const char* key = "TrailingItemPreferredPositions";

    // The system's table below the user's home folder.
    static std::filesystem::path systemFile(const std::filesystem::path& home);

    MenuBarPositionTable(std::filesystem::path file, Services services);

    const std::filesystem::path& file() const { return file_; }
    const std::optional<std::filesystem::path>& scopedFile() const { return scopedFile_; }

    // The table as the file holds it, with a pending shelf reveal undone.
    PositionTable readPositions();
    // Makes sure the file can be written: by the stored bookmark or by asking the user to choose
    // the file. False when the user cancelled.
    Task<bool> authorize(platform::WindowRef window);
    // Applies the transform's entries as one guarded change.
    Edit edit(const Transform& transform);
    // Puts back the original values of the keys that still hold what was written.
    void restore(const Edit& edit);

    // Open panel delegate: folders (to navigate) and the table file itself.
    bool panel(const platform::OpenPanel& sender, const std::filesystem::path& url) override;

    // Moves a hidden item just left of the clock for a moment, recording how to undo it.
    void revealForShelf(const NativeMenuItem& item, const std::vector<NativeMenuItem>& inventory,
                        const std::set<std::string>& ownerNames,
                        const std::optional<std::string>& bundleIdentifier);
    // Undoes a recorded reveal (if any) and removes the record.
    void restoreShelfItem();
    // The recorded reveal, if one is on record.
    std::optional<Edit> shelfRecovery();
    // Whether the user defaults hold anything under the record's key, readable or not.
    bool hasShelfRecoveryRecord();

    // The checks of a reading, apart from the file: the table entry of a parsed file, or of a
    // recovery record's data. Throw NativeMenuError::positionFormat.
    static Numbers checkedTable(const PropertyList* value);
    static Numbers parsePositionFile(std::span<const std::uint8_t> bytes);
    static Edit decodeShelfRecovery(std::span<const std::uint8_t> bytes,
                                    const std::filesystem::path& standardFile);
    static PropertyList::Data encodeShelfRecovery(const Edit& edit,
                                                  const std::filesystem::path& standardFile);
    static PositionTable doubles(const Numbers& numbers);
    // A path compared the way file URLs are once standardised.
    static std::filesystem::path standardized(const std::filesystem::path& url);

  private:
    enum class StaleBookmark { keep, refresh };

    Numbers positions();
    // Reads the file itself, past the preferences domain.
    Numbers fileTable();
    // Writes `table`, checks that `expected` reads back, and keeps `undo` as the unsettled edit
    // until the domain has been synchronised.
    void write(const Numbers& table, const Numbers& expected, const Edit& undo);
    void settle();
    void takeScope(const std::filesystem::path& url);
    bool isAccessible();
    void resolveBookmark(StaleBookmark stale);
    std::string domain() const;

    platform::UserDefaults& defaults_;
    platform::Preferences& preferences_;
    platform::Bookmarks& bookmarks_;
    platform::FileAccess& files_;
    platform::OpenPanel& openPanel_;
    const StringTable& strings_;
    std::filesystem::path file_;
    std::optional<std::filesystem::path> scopedFile_;
    std::optional<Edit> unsettled_;
    ThreadChecker thread_;
};

}  // namespace quorvane
