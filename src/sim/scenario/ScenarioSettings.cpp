/*
 * Reads the System Settings part of a scenario into a `ScenarioSettings`. `read` refuses unknown
 * keys, starts from the defaults of the header and replaces what the JSON gives, handing switches,
 * the user's instance and the heading table to helpers of their own. Times and counts are held to
 * fixed bounds, and each helper receives the path of its value, so an error names the exact field.
 */
#include "sim/scenario/ScenarioSettings.h"

#include "sim/scenario/Scenario.h"
#include "sim/scenario/ScenarioJson.h"

namespace quorvane::sim {
namespace {

using namespace scenarioJson;

// Groups the scroll area may sit in; deeper ones are what the tree walk's depth limit is for.
constexpr int deepestNesting = 64;
// Upper bounds, both included, for the counts that `read` accepts.
constexpr int mostPaneCopies = 4;
constexpr int mostFillers = 10000;

ScenarioSwitch::Response response(const Json& value, const std::string& where) {
    const std::string name = text(value, where);
    if (name == "flips") {
        return ScenarioSwitch::Response::flips;
    }
    if (name == "late") {
        return ScenarioSwitch::Response::late;
    }
    if (name == "never") {
        return ScenarioSwitch::Response::never;
    }
    if (name == "flipsBack") {
        return ScenarioSwitch::Response::flipsBack;
    }
    fail(where, "expected \"flips\", \"late\", \"never\" or \"flipsBack\"");
}

ScenarioSwitch settingsSwitch(const Json& value, const std::string& where) {
    checkKeys(value, where, {"label", "allowed", "response", "delay", "enabled", "role", "titled"});
    ScenarioSwitch result;
    const Json* label = member(value, "label");
    // The one field without a fallback. The error carries the path of the switch itself, such as
    // "switches[1]", as there is no label to point at.
    if (!label) {
        fail(where, "a switch needs a label");
    }
    result.label = text(*label, at(where, "label"));
    optionalField(value, "allowed", where, result.allowed, boolean);
    optionalField(value, "response", where, result.response, response);
    // Both 0 and the longest duration are accepted. The delay is read whatever the response is,
    // also for one that does not use it.
    if (const Json* delay = member(value, "delay")) {
        result.delay =
            numberInRange(*delay, at(where, "delay"), 0, ScenarioLimits::duration, "seconds");
    }
    optionalField(value, "enabled", where, result.enabled, boolean);
    optionalField(value, "titled", where, result.titled, boolean);
    if (auto role = optionalText(value, "role", where)) {
        // Checked here because the role stays a string in the result; past this point it is one of
        // these two.
        if (*role != "AXSwitch" && *role != "AXCheckBox") {
            fail(at(where, "role"), "expected \"AXSwitch\" or \"AXCheckBox\"");
        }
        result.role = std::move(*role);
    }
    return result;
}

ScenarioSettings::Instance instance(const Json& value, const std::string& where) {
    checkKeys(value, where, {"hidden", "frontmost"});
    // An empty object is enough: it gives an instance that is visible and frontmost. The two flags
    // are read independently, so hidden and frontmost together are accepted.
    ScenarioSettings::Instance result;
    optionalField(value, "hidden", where, result.hidden, boolean);
    optionalField(value, "frontmost", where, result.frontmost, boolean);
    return result;
}

// An object of language → text, or the text "unreadable" for a file that is no table.
std::optional<std::map<std::string, std::string, std::less<>>> readHeadingTable(
    const Json& value, const std::string& where) {
    // Only this exact word means an unreadable file; another text falls through to the object
    // check and is refused. An empty object is something else again: a table that can be read and
    // has no entries.
    if (value.is_string() && value.get<std::string>() == "unreadable") {
        return std::nullopt;
    }
    if (!value.is_object()) {
        fail(where, "expected an object of language → heading, or \"unreadable\"");
    }
    std::map<std::string, std::string, std::less<>> result;
    for (const auto& [language, heading] : value.items()) {
        // Language names are taken as they stand; only the headings are checked, each under its
        // language in the path.
        result[language] = text(heading, at(where, language));
    }
    return result;
}

// Fits `numberInRange` to the two arguments with which `optionalField` calls its reader.
double secondsValue(const Json& value, const std::string& where) {
    return numberInRange(value, where, 0, ScenarioLimits::duration, "seconds");
}

}  // namespace

ScenarioSettings ScenarioSettings::read(const Json& value, const std::string& where) {
    checkKeys(
        value, where,
        {"switches", "userInstance", "headingTable", "heading", "hideDelay", "paneDelay",
         "paneCopies", "nesting", "fillers", "responseDelay", "reusesInstance", "launchFails"});
    ScenarioSettings result;
    if (const Json* switches = member(value, "switches")) {
        const std::string place = at(where, "switches");
        if (!switches->is_array()) {
            fail(place, "expected a list of switches");
        }
        for (std::size_t i = 0; i < switches->size(); ++i) {
            // The order of the list is kept, and the index in the path is the position in the
            // JSON, counted from 0.
            result.switches.push_back(settingsSwitch((*switches)[i], at(place, i)));
        }
    }
    // The presence of the key decides: `{}` gives a user instance with default flags, leaving the
    // key out gives none.
    if (const Json* user = member(value, "userInstance")) {
        result.userInstance = instance(*user, at(where, "userInstance"));
    }
    if (const Json* table = member(value, "headingTable")) {
        // Replaces the built-in table as a whole and does not merge: a table with only "en" loses
        // the other default languages, and "unreadable" leaves no table at all.
        result.headingTable = readHeadingTable(*table, at(where, "headingTable"));
    }
    // Can be assigned without a test, since an absent key gives the empty optional that is the
    // default anyway.
    result.heading = optionalText(value, "heading", where);
    optionalField(value, "hideDelay", where, result.hideDelay, secondsValue);
    optionalField(value, "paneDelay", where, result.paneDelay, secondsValue);
    optionalField(value, "responseDelay", where, result.responseDelay, secondsValue);
    if (const Json* copies = member(value, "paneCopies")) {
        // At least one copy is required, where `nesting` and `fillers` may be 0. For all three the
        // range is checked before the cast, so narrowing to `int` loses nothing.
        result.paneCopies =
            static_cast<int>(wholeNumber(*copies, at(where, "paneCopies"), 1, mostPaneCopies));
    }
    if (const Json* nesting = member(value, "nesting")) {
        result.nesting =
            static_cast<int>(wholeNumber(*nesting, at(where, "nesting"), 0, deepestNesting));
    }
    if (const Json* fillers = member(value, "fillers")) {
        result.fillers =
            static_cast<int>(wholeNumber(*fillers, at(where, "fillers"), 0, mostFillers));
    }
    optionalField(value, "reusesInstance", where, result.reusesInstance, boolean);
    optionalField(value, "launchFails", where, result.launchFails, boolean);
    return result;
}

}  // namespace quorvane::sim
