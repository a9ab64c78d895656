/*
 * Turns the JSON text of a scenario into a Scenario value, or throws a ScenarioError that names
 * the place of the first mistake met. Small readers, one for each kind of value, take a JSON value
 * and its place in the text; larger ones call smaller ones and extend that place on the way down.
 * What spans several applications is checked once all of them are read. The steps in parse depend
 * on one another: the system version comes before whatever is tied to a version, and the screens
 * come before the menu bar's screen and the pointer.
 */
#include "sim/scenario/Scenario.h"

#include <cmath>
#include <limits>
#include <set>

#include "base/FileContents.h"
#include "sim/apps/ProcessIdentifiers.h"
#include "sim/menubar/StatusItemKey.h"
#include "sim/scenario/ScenarioJson.h"

namespace quorvane::sim {
namespace {

using namespace scenarioJson;

// The comparison is inclusive, so 27.0.0 itself orders by weights. The messages in readSystem and
// orderSource spell this version out and must change along with it.
const platform::OperatingSystemVersion firstWeightedVersion{27, 0, 0};

// Flags are joined with a bitwise or, so a repeated name changes nothing and an empty list gives
// 0.
platform::EventFlags modifierFlags(const Json& value, const std::string& where) {
    platform::EventFlags flags = 0;
    for (const std::string& name : texts(value, where)) {
        if (name == "shift") {
            flags |= platform::eventFlags::shift;
        } else if (name == "control") {
            flags |= platform::eventFlags::control;
        } else if (name == "option") {
            flags |= platform::eventFlags::option;
        } else if (name == "command") {
            flags |= platform::eventFlags::command;
        } else {
            fail(where, "unknown modifier \"" + name + "\" (shift, control, option, command)");
        }
    }
    return flags;
}

// Bit 0 stands for the left button and bit 1 for the right, so ["left", "right"] gives 3. Other
// code that reads heldMouseButtons has to use the same bits.
std::uint32_t mouseButtons(const Json& value, const std::string& where) {
    std::uint32_t buttons = 0;
    for (const std::string& name : texts(value, where)) {
        if (name == "left") {
            buttons |= 1;
        } else if (name == "right") {
            buttons |= 2;
        } else {
            fail(where, "unknown mouse button \"" + name + "\" (left, right)");
        }
    }
    return buttons;
}

// An Accessibility result code: 0 for success, or one of the platform's errors.
std::int32_t resultCode(const Json& value, const std::string& where) {
    // A number with a fraction part, even -25204.0, is a floating-point value to the JSON library
    // and is refused here.
    if (!value.is_number_integer()) {
        fail(where, "expected an Accessibility result code such as -25204");
    }
    // Numbers past the signed range would read as negative ones.
    const bool signedRange =
        !value.is_number_unsigned() ||
        value.get<std::uint64_t>() <=
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // 1 is a stopgap outside the accepted codes, so an oversized number falls into the refusal
    // below, which prints the original value. Without it 18446744073709526412, which is 2^64 -
    // 25204, would wrap to -25204 and pass.
    const std::int64_t code = signedRange ? value.get<std::int64_t>() : 1;
    // Both ends of the range are accepted: -25200 and -25214 pass, -25199 and -25215 do not.
    if (code != 0 && (code < -25214 || code > -25200)) {
        fail(where, "not an Accessibility result code: " + value.dump());
    }
    // The narrowing loses nothing, because only 0 and the small negative range get this far.
    return static_cast<std::int32_t>(code);
}

// Shared by a popup's closeAfter and an application's responseDelay, so both have the same limits.
// Its parameters are those of the other readers, which lets optionalField call it.
double duration(const Json& value, const std::string& where) {
    return numberInRange(value, where, 0, ScenarioLimits::duration, "seconds");
}

// `submenuLevel`: how deep below the extra's menu a submenu of this item lies (1 in that menu).
ScenarioMenuItem menuItem(const Json& value, const std::string& where, int submenuLevel) {
    // An item written as a plain text takes the short way out below; one written as an object may
    // set every field.
    ScenarioMenuItem item;
    if (value.is_string()) {
        item.title = value.get<std::string>();
        // Only the short form gives "-" this meaning. An object titled "-" is an ordinary item
        // unless it also sets "separator" to true.
        item.separator = item.title == "-";
        return item;
    }
    checkKeys(value, where, {"title", "enabled", "mark", "submenu", "separator"});
    // A missing title is no mistake; the item then has an empty one.
    item.title = optionalText(value, "title", where).value_or("");
    optionalField(value, "separator", where, item.separator, boolean);
    optionalField(value, "enabled", where, item.enabled, boolean);
    item.mark = optionalText(value, "mark", where);
    if (const Json* submenu = member(value, "submenu")) {
        const std::string place = at(where, "submenu");
        if (!submenu->is_array()) {
            fail(place, "expected a list of menu items");
        }
        // Tested before going deeper, so the recursion is bounded too. Items of the extra's own
        // menu come with level 1, so sixteen submenus may lie inside one another; an item inside
        // the sixteenth comes with level 17 and is refused for having a "submenu" at all, even an
        // empty list.
        if (submenuLevel > ScenarioLimits::submenuDepth) {
            fail(place, "submenus nest at most " + std::to_string(ScenarioLimits::submenuDepth) +
                            " levels deep");
        }
        for (std::size_t i = 0; i < submenu->size(); ++i) {
            item.submenu.push_back(menuItem((*submenu)[i], at(place, i), submenuLevel + 1));
        }
    }
    return item;
}

// Starts the level count for menuItem at 1. An empty list gives the same result as leaving the
// menu out: no items.
std::vector<ScenarioMenuItem> menu(const Json& value, const std::string& where) {
    if (!value.is_array()) {
        fail(where, "expected a list of menu items");
    }
    std::vector<ScenarioMenuItem> items;
    for (std::size_t i = 0; i < value.size(); ++i) {
        items.push_back(menuItem(value[i], at(where, i), 1));
    }
    return items;
}

// Fields left out keep the defaults of ScenarioPopup, so {"height": 100} describes a popup of 260
// by 100.
ScenarioPopup popup(const Json& value, const std::string& where) {
    checkKeys(value, where, {"width", "height", "closeAfter"});
    ScenarioPopup described;
    optionalField(value, "width", where, described.width, number);
    optionalField(value, "height", where, described.height, number);
    // closeAfter stays unset when the key is missing. That differs from 0: unset means the popup
    // stays until it is closed.
    if (const Json* after = member(value, "closeAfter")) {
        described.closeAfter = duration(*after, at(where, "closeAfter"));
    }
    // Checked after both sides are read; the message therefore names the popup as a whole and not
    // one field.
    if (described.width <= 0 || described.height <= 0) {
        fail(where, "width and height must be positive");
    }
    return described;
}

// Maps attribute names to the codes their reads answer. The names are not compared with any list,
// so a misspelt attribute is accepted and kept as written.
std::map<std::string, std::int32_t, std::less<>> failingAttributes(const Json& value,
                                                                   const std::string& where) {
    if (!value.is_object()) {
        fail(where, "expected an object of attribute → code");
    }
    std::map<std::string, std::int32_t, std::less<>> result;
    for (const auto& [attribute, code] : value.items()) {
        result[attribute] = resultCode(code, at(where, attribute));
        // resultCode lets 0 through because pressResult needs it for success. In a table of
        // failures it would contradict itself, so it is refused here.
        if (result[attribute] == 0) {
            fail(at(where, attribute), "0 is success, not a failure");
        }
    }
    return result;
}

// Reads an extra on its own. Whether its position-table key clashes with another's depends on the
// owner and the index, and is left to checkApplicationsTogether.
ScenarioExtra extra(const Json& value, const std::string& where) {
    checkKeys(value, where,
              {"identifier", "title", "description", "help", "symbol", "width", "key",
               "autosaveName", "fixed", "visible", "menu", "popup", "nesting", "innerRole",
               "pressResult", "pressable", "respondsOffScreen", "failingAttributes"});
    ScenarioExtra result;
    result.identifier = optionalText(value, "identifier", where);
    result.title = optionalText(value, "title", where);
    result.description = optionalText(value, "description", where);
    result.help = optionalText(value, "help", where);
    result.symbol = optionalText(value, "symbol", where);
    optionalField(value, "width", where, result.width, number);
    // Zero is allowed here, unlike for a popup's sides.
    if (result.width < 0) {
        fail(at(where, "width"), "must not be negative");
    }
    result.key = optionalText(value, "key", where);
    result.autosaveName = optionalText(value, "autosaveName", where);
    optionalField(value, "fixed", where, result.fixed, boolean);
    optionalField(value, "visible", where, result.visible, boolean);
    optionalField(value, "menu", where, result.menu, menu);
    // popup stays unset without the key, so an extra without a popup can be told from one with a
    // popup of default size.
    if (const Json* described = member(value, "popup")) {
        result.popup = popup(*described, at(where, "popup"));
    }
    if (const Json* nesting = member(value, "nesting")) {
        result.nesting = static_cast<int>(
            wholeNumber(*nesting, at(where, "nesting"), 0, ScenarioLimits::nesting));
    }
    result.innerRole = optionalText(value, "innerRole", where);
    optionalField(value, "pressResult", where, result.pressResult, resultCode);
    optionalField(value, "pressable", where, result.pressable, boolean);
    optionalField(value, "respondsOffScreen", where, result.respondsOffScreen, boolean);
    optionalField(value, "failingAttributes", where, result.failingAttributes, failingAttributes);
    return result;
}

// Takes the application's object rather than the field's value, so that a missing "pid" can be
// answered with nullopt. Two applications that name the same number are found later, in
// checkApplicationsTogether.
std::optional<std::int32_t> processIdentifier(const Json& object, const std::string& where) {
    const Json* pid = member(object, "pid");
    if (!pid) {
        return std::nullopt;
    }
    const std::string place = at(where, "pid");
    const auto value = static_cast<std::int32_t>(
        wholeNumber(*pid, place, processIdentifiers::smallest, processIdentifiers::largest));
    // A reserved number may lie inside the permitted range, so it needs a test of its own.
    if (processIdentifiers::isReserved(value)) {
        fail(place, "process identifier " + std::to_string(value) + " is the system's own");
    }
    return value;
}

std::map<std::string, std::string, std::less<>> infoValues(const Json& value,
                                                           const std::string& where) {
    if (!value.is_object()) {
        fail(where, "expected an object of key → text");
    }
    std::map<std::string, std::string, std::less<>> result;
    for (const auto& [key, entry] : value.items()) {
        result[key] = text(entry, at(where, key));
    }
    return result;
}

// What an application's bundle says about it, running or not.
void readBundle(const Json& value, const std::string& where, ScenarioApplication& result) {
    result.bundleIdentifier = optionalText(value, "bundleIdentifier", where);
    result.name = optionalText(value, "name", where);
    if (auto path = optionalText(value, "bundlePath", where)) {
        // The path is compared as text only; nothing is looked up on the real disk, as the bundle
        // belongs to the simulated desktop.
        if (!path->starts_with('/') || !path->ends_with(".app")) {
            fail(at(where, "bundlePath"), "expected an absolute path ending in \".app\"");
        }
        result.bundlePath = std::move(path);
    }
    optionalField(value, "info", where, result.info, infoValues);
    optionalField(value, "localizedInfo", where, result.localizedInfo, infoValues);
    // One of the two is needed because the owner part of the position-table keys is the bundle
    // identifier or, failing that, the name.
    if (!result.bundleIdentifier && !result.name) {
        fail(where, "an application needs a bundleIdentifier or a name");
    }
}

// Fills the same type as a running application but admits only what a bundle tells, so "pid" or
// "extras" is refused here and those fields keep their defaults.
ScenarioApplication installedApplication(const Json& value, const std::string& where) {
    checkKeys(value, where, {"bundleIdentifier", "name", "bundlePath", "info", "localizedInfo"});
    ScenarioApplication result;
    readBundle(value, where, result);
    return result;
}

// Reads a running application. Its bundle part goes through readBundle, the same as for an
// installed one, so the rules for paths and names are shared.
ScenarioApplication application(const Json& value, const std::string& where) {
    checkKeys(value, where,
              {"pid", "bundleIdentifier", "name", "executableName", "bundlePath", "info",
               "localizedInfo", "menus", "frontmost", "hidden", "refusesTermination",
               "responseDelay", "silent", "extras"});
    ScenarioApplication result;
    result.processIdentifier = processIdentifier(value, where);
    readBundle(value, where, result);
    result.executableName = optionalText(value, "executableName", where);
    optionalField(value, "menus", where, result.menus, texts);
    optionalField(value, "frontmost", where, result.frontmost, boolean);
    optionalField(value, "hidden", where, result.hidden, boolean);
    optionalField(value, "refusesTermination", where, result.refusesTermination, boolean);
    optionalField(value, "responseDelay", where, result.responseDelay, duration);
    optionalField(value, "silent", where, result.silent, boolean);
    if (const Json* extras = member(value, "extras")) {
        const std::string place = at(where, "extras");
        if (!extras->is_array()) {
            fail(place, "expected a list of extras");
        }
        // The order in the list matters: an extra's index ends up in its default uid when it has
        // neither an autosave name nor an identifier.
        for (std::size_t i = 0; i < extras->size(); ++i) {
            result.extras.push_back(extra((*extras)[i], at(place, i)));
        }
    }
    return result;
}

ScenarioScreen screen(const Json& value, const std::string& where) {
    checkKeys(value, where, {"name", "frame", "menuBarHeight", "cameraHousingWidth"});
    ScenarioScreen result;
    result.name = optionalText(value, "name", where).value_or("Display");
    const Json* frame = member(value, "frame");
    if (!frame) {
        fail(where, "a screen needs a frame [x, y, width, height]");
    }
    const std::string place = at(where, "frame");
    // The four numbers are x, y, width and height, in that order.
    const auto parts = numbers(*frame, place, 4);
    if (parts[2] <= 0 || parts[3] <= 0) {
        fail(place, "width and height must be positive");
    }
    if (parts[2] > ScenarioLimits::screenSide || parts[3] > ScenarioLimits::screenSide) {
        // The limit is cast to int for the message because std::to_string prints a double with six
        // decimals, as in 20000.000000.
        fail(place, "a display is at most " +
                        std::to_string(static_cast<int>(ScenarioLimits::screenSide)) +
                        " points wide and high");
    }
    // This bounds the origin and not the far edge: a display at x = 100000 that is 20000 wide
    // passes and reaches to 120000.
    if (std::abs(parts[0]) > ScenarioLimits::coordinate ||
        std::abs(parts[1]) > ScenarioLimits::coordinate) {
        fail(place, "a display lies at most " +
                        std::to_string(static_cast<int>(ScenarioLimits::coordinate)) +
                        " points from the origin");
    }
    result.frame = Rect(parts[0], parts[1], parts[2], parts[3]);
    if (const Json* height = member(value, "menuBarHeight")) {
        result.menuBarHeight = number(*height, at(where, "menuBarHeight"));
        // Both ends are excluded, so the strip has some height and leaves part of the screen below
        // it.
        if (*result.menuBarHeight <= 0 || *result.menuBarHeight >= parts[3]) {
            fail(at(where, "menuBarHeight"), "must be positive and below the screen's height");
        }
    }
    if (const Json* housing = member(value, "cameraHousingWidth")) {
        result.cameraHousingWidth = number(*housing, at(where, "cameraHousingWidth"));
        if (*result.cameraHousingWidth <= 0 || *result.cameraHousingWidth >= parts[2]) {
            fail(at(where, "cameraHousingWidth"), "must be positive and below the screen's width");
        }
    }
    return result;
}

WeightOrder weightOrder(const Json& value, const std::string& where) {
    const std::string name = text(value, where);
    if (name == "descending") {
        return WeightOrder::descending;
    }
    if (name == "ascending") {
        return WeightOrder::ascending;
    }
    // No return follows, so the function relies on fail not returning.
    fail(where, "expected \"descending\" or \"ascending\"");
}

// Reads the version first, since the check on weightOrder at the end depends on it. Without a
// "version" the default 27.0.0 applies.
void readSystem(const Json& value, const std::string& where, Scenario& result) {
    checkKeys(value, where,
              {"version", "statusBarThickness", "accessibilityTrusted", "postEventAccess",
               "grantPostEventAccessOnRequest", "languages", "weightOrder"});
    if (const Json* version = member(value, "version")) {
        auto parsed = platform::OperatingSystemVersion::parse(text(*version, at(where, "version")));
        if (!parsed) {
            fail(at(where, "version"), "expected a version such as \"27.0.0\"");
        }
        result.systemVersion = *parsed;
    }
    if (const Json* thickness = member(value, "statusBarThickness")) {
        result.statusBarThickness = numberInRange(*thickness, at(where, "statusBarThickness"),
                                                  ScenarioLimits::smallestThickness,
                                                  ScenarioLimits::largestThickness, "points");
    }
    optionalField(value, "accessibilityTrusted", where, result.accessibilityTrusted, boolean);
    optionalField(value, "postEventAccess", where, result.postEventAccess, boolean);
    optionalField(value, "grantPostEventAccessOnRequest", where,
                  result.grantPostEventAccessOnRequest, boolean);
    optionalField(value, "languages", where, result.languages, texts);
    if (const Json* order = member(value, "weightOrder")) {
        result.weightOrder = weightOrder(*order, at(where, "weightOrder"));
        // The presence of the key is what counts: with version "26.0.0" even "descending", the
        // default, is refused.
        if (!Scenario::ordersByWeights(result.systemVersion)) {
            fail(at(where, "weightOrder"),
                 "before 27.0.0 the system keeps the order itself, without weights");
        }
    }
}

// Takes a pointer that is null when "screens" is missing. That case skips the loop and ends in the
// same error as an empty list. On return there is at least one screen and the first lies at the
// origin; parse relies on both.
std::vector<ScenarioScreen> readScreens(const Json* value, const std::string& where) {
    if (value && !value->is_array()) {
        fail(where, "expected a list of screens");
    }
    std::vector<ScenarioScreen> result;
    for (std::size_t i = 0; value && i < value->size(); ++i) {
        result.push_back(screen((*value)[i], at(where, i)));
        // Comparing with the earlier screens only covers each pair once, and puts the blame on the
        // later screen of the two.
        for (std::size_t j = 0; j < i; ++j) {
            if (result[j].frame.intersects(result[i].frame)) {
                fail(at(at(where, i), "frame"), "overlaps screens[" + std::to_string(j) + "]");
            }
        }
    }
    if (result.empty()) {
        fail(where, "at least one screen is needed");
    }
    if (result.front().frame.origin() != Point{0, 0}) {
        fail(at(at(where, 0), "frame"), "the primary display must sit at the origin");
    }
    return result;
}

// A template, so that running and installed applications share the list handling and differ only
// in the reader passed in.
template <class Read>
std::vector<ScenarioApplication> readApplications(const Json& value, const std::string& where,
                                                  Read read) {
    if (!value.is_array()) {
        fail(where, "expected a list of applications");
    }
    std::vector<ScenarioApplication> result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        result.push_back(read(value[i], at(where, i)));
    }
    return result;
}

// What no single application can tell: identifiers and keys used twice, two frontmost ones.
void checkApplicationsTogether(const std::vector<ScenarioApplication>& applications,
                               const std::string& where) {
    std::map<std::int32_t, std::size_t> pids;
    std::map<std::string, std::string> keys;
    std::optional<std::size_t> frontmost;
    for (std::size_t i = 0; i < applications.size(); ++i) {
        const ScenarioApplication& described = applications[i];
        const std::string place = at(where, i);
        // emplace leaves an existing entry alone and reports false, which marks a number used
        // before. Applications without a pid are passed over.
        if (const auto pid = described.processIdentifier; pid && !pids.emplace(*pid, i).second) {
            fail(at(place, "pid"), "process identifier " + std::to_string(*pid) + " is used twice");
        }
        // Tested before the index is stored, so the message can name the earlier application.
        if (described.frontmost && frontmost) {
            fail(at(place, "frontmost"),
                 "applications[" + std::to_string(*frontmost) + "] is frontmost already");
        }
        if (described.frontmost) {
            frontmost = i;
        }
        // Must match the owner used in the position table. readBundle has made sure that one of
        // the two is there, so the empty text is not reached.
        const std::string owner = described.bundleIdentifier.value_or(described.name.value_or(""));
        for (std::size_t j = 0; j < described.extras.size(); ++j) {
            const std::string extraPlace = at(at(place, "extras"), j);
            // The keys are compared across all applications. Two entries with the bundle
            // identifier com.example.a, each with one unnamed extra, both give
            // "status:com.example.a::Item-0", and the second is refused.
            const std::string key = described.extras[j].tableKey(owner, j);
            if (const auto [found, added] = keys.emplace(key, extraPlace); !added) {
                fail(extraPlace, "position-table key \"" + key + "\" is " + found->second + "'s");
            }
        }
    }
}

// Must run after readSystem, as it goes by result.systemVersion. The two sources are not treated
// alike: "positions" is read on any version, "order" only before 27.0.0.
void orderSource(const Json& root, const std::string& where, Scenario& result) {
    if (const Json* positions = member(root, "positions")) {
        if (!positions->is_object()) {
            fail(at(where, "positions"), "expected an object of key → weight");
        }
        for (const auto& [key, weight] : positions->items()) {
            // Keys are not matched against the extras, so a weight may stand for an item that no
            // application here has.
            result.positions[key] = number(weight, at(at(where, "positions"), key));
        }
    }
    if (const Json* order = member(root, "order")) {
        if (Scenario::ordersByWeights(result.systemVersion)) {
            fail(at(where, "order"),
                 "from 27.0.0 on the system orders by the position table; use \"positions\"");
        }
        result.order = texts(*order, at(where, "order"));
    }
}

}  // namespace

// An extra at index 2 with neither an autosave name nor an identifier gets "Item-2". Moving such
// an extra within its list therefore changes its key, and entries in "positions" or "order" have
// to follow.
std::string ScenarioExtra::uid(std::size_t index) const {
    return autosaveName.value_or(identifier.value_or("Item-" + std::to_string(index)));
}

// An explicit key is used exactly as written, without the "status:" prefix or the owner.
std::string ScenarioExtra::tableKey(std::string_view owner, std::size_t index) const {
    return key.value_or(statusItemKey(owner, uid(index)));
}

bool Scenario::ordersByWeights(const platform::OperatingSystemVersion& version) {
    return version >= firstWeightedVersion;
}

// Starts from the defaults of Scenario and overwrites what the text mentions. The first mistake
// ends the reading with an exception, so a caller gets a whole scenario or none.
Scenario Scenario::parse(std::string_view json) {
    const std::string where = "scenario";
    const Json root = parseDocument(json, where);
    checkKeys(root, where,
              {"system", "this", "screens", "menuBarScreen", "pointer", "heldModifiers",
               "heldMouseButtons", "applications", "installed", "settings", "loginItem", "updates",
               "positions", "order"});
    Scenario result;
    if (const Json* described = member(root, "system")) {
        readSystem(*described, at(where, "system"), result);
    }
    if (const Json* self = member(root, "this")) {
        const std::string place = at(where, "this");
        checkKeys(*self, place, {"bundleIdentifier", "name"});
        // The present value is its own fallback, so giving only a name leaves the default bundle
        // identifier in place.
        result.bundleIdentifier =
            optionalText(*self, "bundleIdentifier", place).value_or(result.bundleIdentifier);
        result.applicationName =
            optionalText(*self, "name", place).value_or(result.applicationName);
    }
    result.screens = readScreens(member(root, "screens"), at(where, "screens"));
    // With two screens, 0 and 1 are accepted. The size is made signed before 1 is taken off, and
    // readScreens guarantees at least one screen, so the upper bound is not below 0.
    if (const Json* index = member(root, "menuBarScreen")) {
        result.menuBarScreen =
            static_cast<int>(wholeNumber(*index, at(where, "menuBarScreen"), 0,
                                         static_cast<std::int64_t>(result.screens.size()) - 1));
    }
    if (const Json* pointer = member(root, "pointer")) {
        const auto parts = numbers(*pointer, at(where, "pointer"), 2);
        result.pointer = {parts[0], parts[1]};
    } else {
        // The pointer defaults to the centre of the primary display: (720, 450) on one of 1440 by
        // 900.
        const Rect& primary = result.screens.front().frame;
        result.pointer = {primary.midX(), primary.midY()};
    }
    optionalField(root, "heldModifiers", where, result.heldModifiers, modifierFlags);
    optionalField(root, "heldMouseButtons", where, result.heldMouseButtons, mouseButtons);
    if (const Json* described = member(root, "applications")) {
        result.applications = readApplications(*described, at(where, "applications"), application);
    }
    if (const Json* described = member(root, "installed")) {
        result.installed =
            readApplications(*described, at(where, "installed"), installedApplication);
    }
    if (const Json* described = member(root, "settings")) {
        result.settings = ScenarioSettings::read(*described, at(where, "settings"));
    }
    if (const Json* described = member(root, "loginItem")) {
        result.loginItem = ScenarioLoginItem::read(*described, at(where, "loginItem"));
    }
    if (const Json* described = member(root, "updates")) {
        result.updates = ScenarioUpdates::read(*described, at(where, "updates"));
    }
    // Only running applications are compared; installed ones carry no pid, extras or frontmost
    // mark that could clash.
    checkApplicationsTogether(result.applications, at(where, "applications"));
    orderSource(root, where, result);
    return result;
}

// Adds the file's path to the messages, which parse cannot know. A file that cannot be read gets
// the kind "unreadable", so callers can tell it from a mistake in the contents.
Scenario Scenario::load(const std::filesystem::path& path) {
    std::error_code error;
    const auto contents = readFileContents(path, error);
    if (!contents) {
        throw ScenarioError(path.string() + ": cannot be read (" + error.message() + ")",
                            ScenarioError::Kind::unreadable);
    }
    try {
        return parse(*contents);
    } catch (const ScenarioError& fault) {
        // Thrown anew to put the path in front; the kind falls back to its default, "content".
        // Exceptions of other types pass through unchanged.
        throw ScenarioError(path.string() + ": " + fault.what());
    }
}

}  // namespace quorvane::sim
