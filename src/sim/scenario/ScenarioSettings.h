#pragma once

// What a scenario says about System Settings: the switches of its Menu Bar pane ("Allow in the
// Menu Bar", one per application), how each answers a press, the user's own Settings window, the
// heading table the system ships, and the faults of launching a second, hidden instance.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quorvane::sim {

struct ScenarioSwitch {
    // What a press does.
    enum class Response {
        flips,      // the switch changes at once
        late,       // it changes after `delay`
        never,      // nothing changes
        flipsBack,  // it changes, and changes back after `delay`
    };

    std::string label;
    bool allowed = true;
    Response response = Response::flips;
    double delay = 1;
    bool enabled = true;
    // "AXSwitch" or "AXCheckBox".
    std::string role = "AXSwitch";
    // Whether the static text naming it stands before it (and is its title).
    bool titled = true;
};

struct ScenarioSettings {
    std::vector<ScenarioSwitch> switches;

    // The user's own instance, running when the desktop starts.
    struct Instance {
        bool hidden = false;
        bool frontmost = true;
    };
    std::optional<Instance> userInstance;

    // The heading table the system ships: language → the heading's text. None: the file is
    // there but cannot be read as a table.
    std::optional<std::map<std::string, std::string, std::less<>>> headingTable =
        std::map<std::string, std::string, std::less<>>{
            {"en", "Allow in the Menu Bar"},
            {"zh_CN", "允许在菜单栏中显示"},
            {"de", "In der Menüleiste erlauben"},
            {"fr", "Autoriser dans la barre des menus"},
        };
    // The heading the pane shows, when not the table's text for the first language.
    std::optional<std::string> heading;

    // Seconds until an instance launched to be hidden is hidden, and until the pane's switches
    // are there.
    double hideDelay = 0.2;
    double paneDelay = 0.3;
    // The pane shows its heading and switches this often (more than once: the pane is open
    // twice in one window).
    int paneCopies = 1;
    // Groups around the pane's scroll area.
    int nesting = 0;
    // Further static texts in the pane's first section, for a pane larger than usual.
    int fillers = 0;
    // Seconds every Accessibility request to an instance takes.
    double responseDelay = 0;
    // Asked for a new instance, the system hands back the one that runs.
    bool reusesInstance = false;
    // A new instance cannot be started.
    bool launchFails = false;

    // Throws ScenarioError.
    static ScenarioSettings read(const nlohmann::json& value, const std::string& where);
};

}  // namespace quorvane::sim
