/*
 * Keeps one list of switch states and gives each simulated Settings process a window whose switch
 * elements point into that list by index. Launching an instance to show the pane leads to
 * showPane, which builds the fixed elements at once and schedules fillPane to add the switches
 * later. A press comes back with the index stored in the element, changes the shared entry at once
 * or after a delay, and value then reads it. Scheduled steps capture `this`, so the object must
 * still exist when they run.
 */
#include "sim/settings/SystemSettings.h"

#include <algorithm>
#include <fstream>

#include "base/PropertyList.h"
#include "sim/ax/SimElementReference.h"

namespace quorvane::sim {
namespace {

using platform::AXElement;
using platform::AXError;

// Where Settings' window sits; nothing depends on it.
const Rect windowFrame{220, 120, 715, 640};

// The table's text for the first language it has of `languages` ("zh-Hans" finds "zh_CN" by
// its language), else the key itself, as the system falls back.
std::string headingFor(const ScenarioSettings& scenario,
                       const std::vector<std::string>& languages) {
    // A heading fixed by the scenario wins over the table and the languages, and need not occur in
    // either.
    if (scenario.heading) {
        return *scenario.heading;
    }
    if (!scenario.headingTable) {
        return std::string(SystemSettings::headingKey);
    }
    const auto& table = *scenario.headingTable;
    // Cuts a tag at its first hyphen or underscore: "zh-Hans" and "zh_CN" both give "zh". A tag
    // with neither, such as "de", is kept whole.
    auto languageOf = [](std::string_view tag) { return tag.substr(0, tag.find_first_of("-_")); };
    // Each language gets both tests before the next one is tried, so the order of preference
    // counts more than an exact match. With languages "fr-CA", "de" and a table holding "de" and
    // "fr", "fr_CA" is not found, but "fr" matches by language and is returned before "de" is
    // looked at.
    for (const std::string& language : languages) {
        std::string underscored = language;
        std::replace(underscored.begin(), underscored.end(), '-', '_');
        if (const auto found = table.find(underscored); found != table.end()) {
            return found->second;
        }
        for (const auto& [entry, text] : table) {
            if (languageOf(entry) == languageOf(language)) {
                return text;
            }
        }
    }
    return std::string(SystemSettings::headingKey);
}

// Describes the application for every way of starting it. The response delay is not set here; the
// callers that want the scenario's delay add it themselves.
ScenarioApplication settingsApplication(bool hidden) {
    ScenarioApplication described;
    described.bundleIdentifier = std::string(SystemSettings::bundleIdentifier);
    described.name = std::string(SystemSettings::name);
    described.bundlePath = std::string(SystemSettings::bundlePath);
    described.executableName = std::string(SystemSettings::name);
    described.hidden = hidden;
    described.info = {{"CFBundleName", "System Settings"},
                      {"CFBundleIdentifier", std::string(SystemSettings::bundleIdentifier)}};
    described.menus = {"", "System Settings", "Edit", "View", "Window", "Help"};
    return described;
}

}  // namespace

SystemSettings::SystemSettings(const ScenarioSettings& scenario,
                               const std::vector<std::string>& languages, Parts parts)
    : scenario_(scenario), parts_(parts), heading_(headingFor(scenario, languages)) {
    // Entries keep the scenario's order and none is added or removed later, so a position in
    // switches_ serves as the lasting control number that elements and delayed flips carry.
    for (const ScenarioSwitch& described : scenario.switches) {
        switches_.push_back(Switch{described, described.allowed, 0});
    }
}

void SystemSettings::installFiles(const std::filesystem::path& systemRoot) const {
    // The table's path is absolute, and appending an absolute path with / would discard
    // systemRoot. relative_path() drops the leading slash so that the file lands below the root.
    const auto file = systemRoot / std::filesystem::path(headingTablePath).relative_path();
    std::filesystem::create_directories(file.parent_path());
    // Without a table in the scenario the file still exists, but its content is no property list,
    // so a reader meets a damaged table rather than an absent one.
    if (!scenario_.headingTable) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a table";
        return;
    }
    PropertyList::Dictionary table;
    // The outer keys are languages; each holds its own dictionary from heading key to text. "Menu
    // Bar" is the same in every language, so a lookup there never depends on the scenario.
    for (const auto& [language, text] : *scenario_.headingTable) {
        PropertyList::Dictionary entries;
        entries.emplace(std::string(headingKey), PropertyList(text));
        entries.emplace("Menu Bar", PropertyList(std::string("Menu Bar")));
        table.emplace(language, PropertyList(std::move(entries)));
    }
    PropertyList(std::move(table)).writeFile(file, PropertyList::Format::binary);
}

void SystemSettings::launchUserInstance() {
    if (!scenario_.userInstance) {
        return;
    }
    ScenarioApplication described = settingsApplication(scenario_.userInstance->hidden);
    described.responseDelay = scenario_.responseDelay;
    const std::int32_t pid = parts_.processes.launch(described, ProcessRole::other);
    showPane(pid);
    if (scenario_.userInstance->frontmost) {
        parts_.processes.activate(pid);
    }
}

// A new instance started here gets only the Login Items window, not the Menu Bar pane. A failed
// launch answers 0 and is not counted as an opening.
std::int32_t SystemSettings::openLoginItems() {
    const auto running = instances();
    const std::int32_t pid =
        running.empty() ? parts_.processes.launch(settingsApplication(false), ProcessRole::other)
                        : running.front();
    if (!pid) {
        return 0;
    }
    // The insertion succeeds only the first time for a pid, so calling again on the same instance
    // activates it and counts the opening without adding a second window.
    if (showingLoginItems_.insert(pid).second) {
        parts_.windows.addWindow(pid, platform::windowLevel::normal, windowFrame,
                                 std::string(loginItemsTitle));
    }
    parts_.processes.activate(pid);
    ++loginItemsOpenings_;
    return pid;
}

// Terminated applications can still be in the list and are skipped. The order is that of the
// application list, and its first match is the instance that open and openLoginItems reuse.
std::vector<std::int32_t> SystemSettings::instances() const {
    std::vector<std::int32_t> result;
    for (const ApplicationState& application : parts_.applications.all()) {
        if (!application.terminated && application.bundleIdentifier == bundleIdentifier) {
            result.push_back(application.pid);
        }
    }
    return result;
}

std::optional<std::int32_t> SystemSettings::open(std::string_view url,
                                                 const platform::OpenConfiguration& configuration) {
    if (url != menuBarPaneURL || scenario_.launchFails) {
        return std::nullopt;
    }
    const auto running = instances();
    // reusesInstance overrides a request for a new instance. With one instance running and
    // createsNewApplicationInstance set, a second starts if reusesInstance is false; otherwise the
    // first is answered. A reused instance gets no further pane, and the configuration's hides has
    // no effect on it.
    if (!running.empty() &&
        (scenario_.reusesInstance || !configuration.createsNewApplicationInstance)) {
        const std::int32_t pid = running.front();
        if (configuration.activates) {
            parts_.processes.activate(pid);
        }
        return pid;
    }
    const std::int32_t pid = startInstance(configuration);
    return pid ? std::optional(pid) : std::nullopt;
}

// Answers 0 when the process could not be started, which open turns into none. No window or
// delayed step is set up in that case.
std::int32_t SystemSettings::startInstance(const platform::OpenConfiguration& configuration) {
    ScenarioApplication described = settingsApplication(false);
    described.responseDelay = scenario_.responseDelay;
    const std::int32_t pid = parts_.processes.startProcess(described);
    if (!pid) {
        return 0;
    }
    showPane(pid);
    if (configuration.hides) {
        // It hides itself once it has finished launching.
        parts_.scheduler.postDelayedUnderLock(seconds(scenario_.hideDelay), [this, pid] {
            // The process may have ended during the delay, so it is checked again before hiding.
            if (parts_.applications.running(pid)) {
                parts_.processes.hide(pid);
            }
        });
    }
    // Activation happens at once while hiding waits for hideDelay, so an instance asked to do both
    // is activated first and hidden afterwards.
    if (configuration.activates) {
        parts_.processes.activate(pid);
    }
    return pid;
}

void SystemSettings::showPane(std::int32_t pid) {
    const std::uint32_t number =
        parts_.windows.addWindow(pid, platform::windowLevel::normal, windowFrame, "Menu Bar");
    // The pane hangs below the window's own element, whose id is found only through the window
    // list. Without a listed window there is nothing to attach it to.
    const std::optional<WindowEntry> window = parts_.windowList.find(number);
    if (!window) {
        return;
    }
    ElementTree& tree = parts_.elements;
    std::uint64_t parent = window->element;
    // Each group goes inside the one before: a nesting of 2 gives window, group, group, scroll
    // area, while 0 puts the scroll area directly in the window.
    for (int i = 0; i < scenario_.nesting; ++i) {
        parent = tree.add(ElementKind::generic, pid, parent, "AXGroup").id;
    }
    const std::uint64_t scroll = tree.add(ElementKind::generic, pid, parent, "AXScrollArea").id;
    // The pane's first section, which the switches' heading follows.
    tree.add(ElementKind::generic, pid, scroll, "AXHeading").values["AXDescription"] =
        std::string("Menu Bar");
    const std::uint64_t controls = tree.add(ElementKind::generic, pid, scroll, "AXGroup").id;
    tree.add(ElementKind::generic, pid, controls, "AXStaticText").values["AXValue"] =
        std::string("Automatically hide and show the menu bar");
    tree.add(ElementKind::generic, pid, controls, "AXPopUpButton");
    for (int i = 0; i < scenario_.fillers; ++i) {
        tree.add(ElementKind::generic, pid, controls, "AXStaticText").values["AXValue"] =
            "Item " + std::to_string(i);
    }
    // Every copy has its own heading and group under the same scroll area. The heading is there at
    // once, but its group stays empty until paneDelay has passed. Copies use the same control
    // numbers, so a press in one changes the value shown in the others.
    for (int copy = 0; copy < scenario_.paneCopies; ++copy) {
        tree.add(ElementKind::generic, pid, scroll, "AXHeading").values["AXDescription"] = heading_;
        const std::uint64_t group = tree.add(ElementKind::generic, pid, scroll, "AXGroup").id;
        parts_.scheduler.postDelayedUnderLock(seconds(scenario_.paneDelay),
                                              [this, pid, group] { fillPane(pid, group); });
    }
}

void SystemSettings::fillPane(std::int32_t pid, std::uint64_t group) {
    ElementTree& tree = parts_.elements;
    // Between scheduling and running, the process may have ended or the group may have left the
    // tree; then nothing is added.
    if (!parts_.applications.running(pid) || !tree.find(group)) {
        return;
    }
    for (std::size_t index = 0; index < switches_.size(); ++index) {
        const ScenarioSwitch& described = switches_[index].described;
        if (!described.titled) {
            // An icon before it, and the label only as its own description.
            tree.add(ElementKind::generic, pid, group, "AXImage").values["AXDescription"] =
                described.label + " icon";
            Element& control = tree.add(ElementKind::settingsSwitch, pid, group, described.role);
            control.control = index;
            control.values["AXEnabled"] = described.enabled;
            control.values["AXDescription"] = described.label;
            continue;
        }
        Element& title = tree.add(ElementKind::generic, pid, group, "AXStaticText");
        title.values["AXValue"] = described.label;
        // The id is copied out and the title looked up again below, so nothing relies on the
        // `title` reference staying valid after the next add.
        const std::uint64_t titleId = title.id;
        Element& control = tree.add(ElementKind::settingsSwitch, pid, group, described.role);
        control.control = index;
        control.values["AXEnabled"] = described.enabled;
        // A titled switch carries no description of its own. Its label is reached through this
        // link to the static text, and the text links back to the switch, so the pair can be
        // followed from either end.
        control.values["AXTitleUIElement"] = SimElementReference::handle(titleId);
        const AXElement controlHandle = SimElementReference::handle(control.id);
        tree.find(titleId)->values["AXServesAsTitleForUIElements"] =
            std::vector<AXElement>{controlHandle};
    }
}

AXError SystemSettings::press(std::size_t control) {
    if (control >= switches_.size()) {
        return AXError::invalidUIElement;
    }
    Switch& entry = switches_[control];
    // Counted before the enabled check, so a press on a disabled switch shows up in presses and
    // answers success although the state stays as it was.
    ++entry.presses;
    if (!entry.described.enabled) {
        return AXError::success;
    }
    const Duration delay = seconds(entry.described.delay);
    switch (entry.described.response) {
        case ScenarioSwitch::Response::flips:
            flip(control);
            break;
        case ScenarioSwitch::Response::late:
            // The delayed flip inverts the state found when it runs, not the state at the press.
            // Two presses on an allowed switch before the delay ends therefore leave it allowed
            // once both flips have run.
            parts_.scheduler.postDelayedUnderLock(delay, [this, control] { flip(control); });
            break;
        case ScenarioSwitch::Response::never:
            break;
        case ScenarioSwitch::Response::flipsBack:
            flip(control);
            parts_.scheduler.postDelayedUnderLock(delay, [this, control] { flip(control); });
            break;
    }
    return AXError::success;
}

// Indexes without a check: press has already tested the range, and switches_ never shrinks before
// a delayed flip runs.
void SystemSettings::flip(std::size_t control) {
    switches_[control].allowed = !switches_[control].allowed;
}

// A control number out of range answers 0, the same as a switch that is not allowed.
double SystemSettings::value(std::size_t control) const {
    return control < switches_.size() && switches_[control].allowed ? 1 : 0;
}

std::optional<std::size_t> SystemSettings::find(std::string_view label) const {
    for (std::size_t i = 0; i < switches_.size(); ++i) {
        if (switches_[i].described.label == label) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<bool> SystemSettings::allowed(std::string_view label) const {
    const auto index = find(label);
    return index ? std::optional(switches_[*index].allowed) : std::nullopt;
}

// Sets the state directly, even for a disabled switch, without counting a press or waiting for a
// delay. An unknown label changes nothing.
void SystemSettings::setAllowed(std::string_view label, bool allowed) {
    if (const auto index = find(label)) {
        switches_[*index].allowed = allowed;
    }
}

// 0 means either an unknown label or a switch not yet pressed; allowed tells the two apart by
// answering none for an unknown label.
int SystemSettings::presses(std::string_view label) const {
    const auto index = find(label);
    return index ? switches_[*index].presses : 0;
}

}  // namespace quorvane::sim
