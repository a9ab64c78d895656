#pragma once

// A description of a simulated desktop, read from a JSON file: the system version, the
// displays, the running applications with their menu bar extras and menus, the menu bar order
// (the position table on 27.0.0 and later, the kept order before), permissions and held input.
// The format is documented in the README. Geometry is in global display points with the origin
// at the top-left corner of the primary display.
//
// What makes no sense is refused with the place of the mistake: unknown and repeated keys,
// numbers out of their range, menus nested too deep, two frontmost applications, overlapping
// displays, an extra's position-table key used twice, identifiers the system keeps for itself.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Geometry.h"
#include "platform/InputEvents.h"
#include "platform/SystemInfo.h"
#include "sim/menubar/WeightOrder.h"
#include "sim/scenario/ScenarioLoginItem.h"
#include "sim/scenario/ScenarioSettings.h"
#include "sim/scenario/ScenarioUpdates.h"

namespace quorvane::sim {

// A scenario that cannot be read or makes no sense; what() names the place and the fault.
class ScenarioError : public std::runtime_error {
  public:
    // A file that cannot be read at all, or what a scenario says.
    enum class Kind { unreadable, content };

    explicit ScenarioError(const std::string& what, Kind kind = Kind::content)
        : std::runtime_error(what), kind_(kind) {}

    Kind kind() const { return kind_; }

  private:
    Kind kind_;
};

// What a scenario may ask for.
struct ScenarioLimits {
    // Submenus one inside another below an extra's own menu.
    static constexpr int submenuDepth = 16;
    // Objects and lists inside each other anywhere in the text; the deepest menus take 39.
    static constexpr int jsonDepth = 64;
    // Groups wrapped around an extra in its Accessibility tree.
    static constexpr int nesting = 16;
    // Seconds, for response delays and popups that close by themselves.
    static constexpr double duration = 86400;
    static constexpr double smallestThickness = 1;
    static constexpr double largestThickness = 79;
    // Points, for each side of a display and each coordinate of its origin.
    static constexpr double screenSide = 20000;
    static constexpr double coordinate = 100000;
};

struct ScenarioMenuItem {
    std::string title;
    bool separator = false;
    bool enabled = true;
    std::optional<std::string> mark;
    std::vector<ScenarioMenuItem> submenu;
};

struct ScenarioPopup {
    double width = 260;
    double height = 320;
    // Closes by itself after this many seconds; otherwise stays until closed.
    std::optional<double> closeAfter;
};

struct ScenarioExtra {
    std::optional<std::string> identifier;   // "AXIdentifier"
    std::optional<std::string> title;        // "AXTitle"
    std::optional<std::string> description;  // "AXDescription"
    std::optional<std::string> help;
    // Shown in text renderings when the extra has no title (a symbol name, say).
    std::optional<std::string> symbol;
    double width = 28;
    // Position-table key; by default "status:" + owner + "::" + uid.
    std::optional<std::string> key;
    // The uid part of the default key; by default the identifier, else "Item-" + index.
    std::optional<std::string> autosaveName;
    // The system refuses to drag it, and nothing can be dropped right of it.
    bool fixed = false;
    bool visible = true;
    std::vector<ScenarioMenuItem> menu;
    std::optional<ScenarioPopup> popup;
    // Groups wrapped around the item below the application's extras menu bar.
    int nesting = 0;
    // A child element covering the item, of this role.
    std::optional<std::string> innerRole;
    // The Accessibility result code pressing it answers (the press takes effect all the same);
    // 0 is success.
    std::int32_t pressResult = 0;
    // Its application refuses presses through Accessibility: they fail and open nothing (its
    // menu can still be read).
    bool pressable = true;
    // Its application ignores a press while the extra is off every display.
    bool respondsOffScreen = true;
    // Attribute reads that fail, with their Accessibility result code.
    std::map<std::string, std::int32_t, std::less<>> failingAttributes;

    // The uid of the extra at `index` among its application's extras.
    std::string uid(std::size_t index) const;
    // Its position-table key when its application's owner name is `owner`.
    std::string tableKey(std::string_view owner, std::size_t index) const;
};

struct ScenarioApplication {
    std::optional<std::int32_t> processIdentifier;
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> name;
    std::optional<std::string> executableName;
    // Where its bundle lies; by default /Applications/NAME.app (system applications elsewhere).
    std::optional<std::string> bundlePath;
    // Its bundle's Info values that are texts ("CFBundleName"), as stored and as localised.
    std::map<std::string, std::string, std::less<>> info;
    std::map<std::string, std::string, std::less<>> localizedInfo;
    // Titles of its menus in the menu bar while it is frontmost (the first is the Apple menu).
    std::vector<std::string> menus;
    bool frontmost = false;
    bool hidden = false;
    bool refusesTermination = false;
    // Seconds every Accessibility request to it takes.
    double responseDelay = 0;
    // Never answers Accessibility requests.
    bool silent = false;
    std::vector<ScenarioExtra> extras;
};

struct ScenarioScreen {
    std::string name;
    Rect frame;
    // Height of the menu bar strip; by default the status bar thickness, or 32 below a camera
    // housing.
    std::optional<double> menuBarHeight;
    std::optional<double> cameraHousingWidth;
};

struct Scenario {
    platform::OperatingSystemVersion systemVersion{27, 0, 0};
    double statusBarThickness = 24;
    bool accessibilityTrusted = true;
    bool postEventAccess = true;
    // Whether asking for event-posting access grants it.
    bool grantPostEventAccessOnRequest = false;
    std::vector<std::string> languages{"en"};
    // 27.0.0 and later: which way the position table's weights run.
    WeightOrder weightOrder = WeightOrder::descending;

    // This application.
    std::string bundleIdentifier = "com.quorvane.Quorvane";
    std::string applicationName = "Quorvane";

    std::vector<ScenarioScreen> screens;
    // The display whose menu bar holds the status items.
    int menuBarScreen = 0;

    Point pointer{0, 0};
    platform::EventFlags heldModifiers = 0;
    std::uint32_t heldMouseButtons = 0;

    std::vector<ScenarioApplication> applications;
    // Applications installed but not running: only their bundles count.
    std::vector<ScenarioApplication> installed;

    // System Settings and its Menu Bar pane.
    ScenarioSettings settings;
    // This application's login item.
    ScenarioLoginItem loginItem;
    // The software-update service and its feed.
    ScenarioUpdates updates;

    // 27.0.0 and later: the position table (key → weight).
    std::map<std::string, double, std::less<>> positions;
    // Before 27.0.0: keys from left to right; by default the order of the extras in the file.
    std::vector<std::string> order;

    // Whether the system of this scenario keeps the order by the position table's weights.
    static bool ordersByWeights(const platform::OperatingSystemVersion& version);

    // Throws ScenarioError.
    static Scenario parse(std::string_view json);
    static Scenario load(const std::filesystem::path& path);
};

}  // namespace quorvane::sim
