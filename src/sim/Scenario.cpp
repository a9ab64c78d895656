/*
 * Reads a scenario from JSON and stops with a ScenarioError at the first value that does not fit.
 * load() hands a file's text to parse(), which passes each part to a small reader for its kind.
 * The readers carry a path that grows with each level, so a message can name a place such as
 * scenario.screens[0].frame[2]. Absent optional keys leave the defaults of the result's types in
 * place. Order matters in parse(): the screens are read before the menu bar's index and the
 * default pointer, which depend on them, and process identifiers are compared once the
 * applications are read.
 */
#include "sim/Scenario.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace quorvane::sim {
namespace {

using Json = nlohmann::json;

// Being noreturn, it lets the readers use a value straight after its check, with no return or else
// branch.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw ScenarioError(where + ": " + what);
}

// Unknown keys are refused, so that a misspelt key is not silently ignored.
void checkKeys(const Json& object, const std::string& where, std::set<std::string_view> known) {
    // Without this check a list or a number given in place of an object would look like an object
    // with no keys, since member() finds nothing in it.
    if (!object.is_object()) {
        fail(where, "expected an object");
    }
    for (const auto& [key, value] : object.items()) {
        if (!known.contains(key)) {
            fail(where, "unknown key \"" + key + "\"");
        }
    }
}

// Gives a pointer into the object, valid while that object lives, or null when the key is absent.
// A key written with a JSON null does count as present, so its reader refuses it instead of
// falling back to the default.
const Json* member(const Json& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string text(const Json& value, const std::string& where) {
    if (!value.is_string()) {
        fail(where, "expected a text");
    }
    return value.get<std::string>();
}

double number(const Json& value, const std::string& where) {
    // Whole numbers and fractions both pass, so 3 is read as 3.0; a number in quotes does not.
    if (!value.is_number()) {
        fail(where, "expected a number");
    }
    const double result = value.get<double>();
    if (!std::isfinite(result)) {
        fail(where, "expected a finite number");
    }
    return result;
}

bool boolean(const Json& value, const std::string& where) {
    // The numbers 0 and 1 do not stand in for false and true.
    if (!value.is_boolean()) {
        fail(where, "expected true or false");
    }
    return value.get<bool>();
}

template <class T, class Read>
void optionalField(const Json& object, std::string_view key, const std::string& where, T& out,
                   Read read) {
    // A missing key leaves out untouched, which is how a default set in the result's type
    // survives. The reader gets the path with the key added, so its own message names the field.
    if (const Json* value = member(object, key)) {
        out = read(*value, where + "." + std::string(key));
    }
}

// Keeps an absent text apart from an empty one: no key gives nullopt, while "" gives an empty
// string.
std::optional<std::string> optionalText(const Json& object, std::string_view key,
                                        const std::string& where) {
    if (const Json* value = member(object, key)) {
        return text(*value, where + "." + std::string(key));
    }
    return std::nullopt;
}

std::vector<double> numbers(const Json& value, const std::string& where, std::size_t count) {
    // The length must match exactly, which lets callers index the result without checking its size
    // again. A wrong kind of value in third place is reported under "[2]".
    if (!value.is_array() || value.size() != count) {
        fail(where, "expected a list of " + std::to_string(count) + " numbers");
    }
    std::vector<double> result;
    for (std::size_t i = 0; i < count; ++i) {
        result.push_back(number(value[i], where + "[" + std::to_string(i) + "]"));
    }
    return result;
}

std::vector<std::string> texts(const Json& value, const std::string& where) {
    if (!value.is_array()) {
        fail(where, "expected a list of texts");
    }
    // An empty list is valid and gives an empty result.
    std::vector<std::string> result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        result.push_back(text(value[i], where + "[" + std::to_string(i) + "]"));
    }
    return result;
}

platform::EventFlags modifierFlags(const Json& value, const std::string& where) {
    platform::EventFlags flags = 0;
    // The flags are combined by or, so neither order nor repetition matters: "command", "shift"
    // and "shift", "command" give the same value, and an empty list gives none.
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

std::uint32_t mouseButtons(const Json& value, const std::string& where) {
    std::uint32_t buttons = 0;
    for (const std::string& name : texts(value, where)) {
        if (name == "left") {
            // One bit for each button: left is 1 and right is 2, so a list with both gives 3.
            buttons |= 1;
        } else if (name == "right") {
            buttons |= 2;
        } else {
            fail(where, "unknown mouse button \"" + name + "\" (left, right)");
        }
    }
    return buttons;
}

platform::AXError axError(const Json& value, const std::string& where) {
    if (!value.is_number_integer()) {
        fail(where, "expected an Accessibility result code such as -25204");
    }
    // Read at 64 bits and checked before the cast, so a number too large for the enumeration's
    // type is refused instead of being cut down to a valid code.
    const auto code = value.get<std::int64_t>();
    // Accepts 0 and the run from -25214 to -25200, both ends included. Thus -25204 passes, while
    // -1 and -25215 are refused.
    if (code != 0 && (code > -25200 || code < -25214)) {
        fail(where, "not an Accessibility result code: " + std::to_string(code));
    }
    return static_cast<platform::AXError>(code);
}

ScenarioMenuItem menuItem(const Json& value, const std::string& where) {
    ScenarioMenuItem item;
    // A bare text is the short form of an item: "Open" sets just the title, and "-" makes a
    // separator. The short form for separators works here alone; an object titled "-" needs its
    // own "separator" key set to true.
    if (value.is_string()) {
        item.title = value.get<std::string>();
        item.separator = item.title == "-";
        return item;
    }
    checkKeys(value, where, {"title", "enabled", "mark", "submenu", "separator"});
    item.title = optionalText(value, "title", where).value_or("");
    optionalField(value, "separator", where, item.separator, boolean);
    optionalField(value, "enabled", where, item.enabled, boolean);
    item.mark = optionalText(value, "mark", where);
    if (const Json* submenu = member(value, "submenu")) {
        if (!submenu->is_array()) {
            fail(where + ".submenu", "expected a list of menu items");
        }
        // Submenu entries are read by this same function, so both forms work at every depth. The
        // path grows along the way, as in "menu[1].submenu[0]".
        for (std::size_t i = 0; i < submenu->size(); ++i) {
            item.submenu.push_back(
                menuItem((*submenu)[i], where + ".submenu[" + std::to_string(i) + "]"));
        }
    }
    return item;
}

ScenarioExtra extra(const Json& value, const std::string& where) {
    // The list must name each key read below; a new field left out of it would be refused as
    // unknown before its reader ran.
    checkKeys(value, where,
              {"identifier", "title", "description", "help", "symbol", "width", "key",
               "autosaveName", "fixed", "visible", "menu", "popup", "nesting", "innerRole",
               "pressResult", "failingAttributes"});
    ScenarioExtra result;
    result.identifier = optionalText(value, "identifier", where);
    result.title = optionalText(value, "title", where);
    result.description = optionalText(value, "description", where);
    result.help = optionalText(value, "help", where);
    result.symbol = optionalText(value, "symbol", where);
    optionalField(value, "width", where, result.width, number);
    // Tests the final width, whether given or left at its default. Zero is allowed.
    if (result.width < 0) {
        fail(where + ".width", "must not be negative");
    }
    result.key = optionalText(value, "key", where);
    result.autosaveName = optionalText(value, "autosaveName", where);
    optionalField(value, "fixed", where, result.fixed, boolean);
    optionalField(value, "visible", where, result.visible, boolean);
    if (const Json* menu = member(value, "menu")) {
        if (!menu->is_array()) {
            fail(where + ".menu", "expected a list of menu items");
        }
        for (std::size_t i = 0; i < menu->size(); ++i) {
            result.menu.push_back(menuItem((*menu)[i], where + ".menu[" + std::to_string(i) + "]"));
        }
    }
    if (const Json* popup = member(value, "popup")) {
        const std::string at = where + ".popup";
        checkKeys(*popup, at, {"width", "height", "closeAfter"});
        // Sizes that are not given come from this type's defaults, so an empty object still asks
        // for a popup. The check further down covers given and default sizes alike, and the result
        // receives the popup once it has passed.
        ScenarioPopup described;
        optionalField(*popup, "width", at, described.width, number);
        optionalField(*popup, "height", at, described.height, number);
        if (const Json* after = member(*popup, "closeAfter")) {
            described.closeAfter = number(*after, at + ".closeAfter");
        }
        if (described.width <= 0 || described.height <= 0) {
            fail(at, "width and height must be positive");
        }
        result.popup = described;
    }
    if (const Json* nesting = member(value, "nesting")) {
        // The number must be written as an integer, so 2.0 is refused although its value is whole.
        // Both 0 and 16 are allowed.
        if (!nesting->is_number_integer() || nesting->get<int>() < 0 || nesting->get<int>() > 16) {
            fail(where + ".nesting", "expected a whole number from 0 to 16");
        }
        result.nesting = nesting->get<int>();
    }
    result.innerRole = optionalText(value, "innerRole", where);
    if (const Json* press = member(value, "pressResult")) {
        result.pressResult = axError(*press, where + ".pressResult");
    }
    if (const Json* failing = member(value, "failingAttributes")) {
        if (!failing->is_object()) {
            fail(where + ".failingAttributes", "expected an object of attribute → code");
        }
        // Attribute names are taken as written and not compared with a list; just the codes are
        // checked. A bad code is reported under its attribute's name.
        for (const auto& [attribute, code] : failing->items()) {
            result.failingAttributes[attribute] =
                axError(code, where + ".failingAttributes." + attribute);
        }
    }
    return result;
}

ScenarioApplication application(const Json& value, const std::string& where) {
    checkKeys(value, where,
              {"pid", "bundleIdentifier", "name", "executableName", "menus", "frontmost", "hidden",
               "refusesTermination", "responseDelay", "silent", "extras"});
    ScenarioApplication result;
    if (const Json* pid = member(value, "pid")) {
        // The range is tested at 64 bits before the value is narrowed to 32, so 5000000000 is
        // refused instead of wrapping to some other identifier. 1 and 99999 pass, 0 and 100000 do
        // not. Whether two applications share an identifier cannot be seen from here; parse()
        // tests that.
        if (!pid->is_number_integer() || pid->get<std::int64_t>() <= 0 ||
            pid->get<std::int64_t>() > 99999) {
            fail(where + ".pid", "expected a process identifier from 1 to 99999");
        }
        result.processIdentifier = pid->get<std::int32_t>();
    }
    result.bundleIdentifier = optionalText(value, "bundleIdentifier", where);
    result.name = optionalText(value, "name", where);
    result.executableName = optionalText(value, "executableName", where);
    if (const Json* menus = member(value, "menus")) {
        result.menus = texts(*menus, where + ".menus");
    }
    optionalField(value, "frontmost", where, result.frontmost, boolean);
    optionalField(value, "hidden", where, result.hidden, boolean);
    optionalField(value, "refusesTermination", where, result.refusesTermination, boolean);
    optionalField(value, "responseDelay", where, result.responseDelay, number);
    // Zero is accepted and means no delay was asked for.
    if (result.responseDelay < 0) {
        fail(where + ".responseDelay", "must not be negative");
    }
    optionalField(value, "silent", where, result.silent, boolean);
    // Either one is enough, but an executableName alone does not count.
    if (!result.bundleIdentifier && !result.name) {
        fail(where, "an application needs a bundleIdentifier or a name");
    }
    if (const Json* extras = member(value, "extras")) {
        if (!extras->is_array()) {
            fail(where + ".extras", "expected a list of extras");
        }
        for (std::size_t i = 0; i < extras->size(); ++i) {
            result.extras.push_back(
                extra((*extras)[i], where + ".extras[" + std::to_string(i) + "]"));
        }
    }
    return result;
}

ScenarioScreen screen(const Json& value, const std::string& where) {
    checkKeys(value, where, {"name", "frame", "menuBarHeight", "cameraHousingWidth"});
    ScenarioScreen result;
    result.name = optionalText(value, "name", where).value_or("Display");
    // The frame is the one required key of a screen; the name falls back to "Display", and the
    // other two may be absent.
    const Json* frame = member(value, "frame");
    if (!frame) {
        fail(where, "a screen needs a frame [x, y, width, height]");
    }
    const auto parts = numbers(*frame, where + ".frame", 4);
    // Just the size is restricted. The position may be negative, as for a display to the left of
    // the primary one.
    if (parts[2] <= 0 || parts[3] <= 0) {
        fail(where + ".frame", "width and height must be positive");
    }
    result.frame = Rect(parts[0], parts[1], parts[2], parts[3]);
    if (const Json* height = member(value, "menuBarHeight")) {
        result.menuBarHeight = number(*height, where + ".menuBarHeight");
        // The bounds are exclusive: on a screen 1117 points high, a bar of 24 passes, while 0 and
        // 1117 are refused. The check sits inside the branch because without the key there is no
        // height to test.
        if (*result.menuBarHeight <= 0 || *result.menuBarHeight >= parts[3]) {
            fail(where + ".menuBarHeight", "must be positive and below the screen's height");
        }
    }
    if (const Json* housing = member(value, "cameraHousingWidth")) {
        result.cameraHousingWidth = number(*housing, where + ".cameraHousingWidth");
        // The same rule against the width: on a screen 1728 points wide, a housing of 200 passes
        // and one of 1728 does not.
        if (*result.cameraHousingWidth <= 0 || *result.cameraHousingWidth >= parts[2]) {
            fail(where + ".cameraHousingWidth", "must be positive and below the screen's width");
        }
    }
    return result;
}

}  // namespace

Scenario Scenario::parse(std::string_view json) {
    Json root;
    try {
        root = Json::parse(json);
    } catch (const Json::parse_error& error) {
        throw ScenarioError(std::string("not valid JSON: ") + error.what());
    }
    const std::string where = "scenario";
    // Runs before any member is read, so a root that is a list or a misspelt top-level key stops
    // the parse at once.
    checkKeys(root, where,
              {"system", "this", "screens", "menuBarScreen", "pointer", "heldModifiers",
               "heldMouseButtons", "applications", "positions", "order"});
    Scenario result;
    // An absent block skips its inner checks and leaves the system values at their defaults; a
    // block that is present may still leave out single keys.
    if (const Json* system = member(root, "system")) {
        const std::string at = where + ".system";
        checkKeys(*system, at,
                  {"version", "statusBarThickness", "accessibilityTrusted", "postEventAccess",
                   "grantPostEventAccessOnRequest", "languages"});
        if (const Json* version = member(*system, "version")) {
            // The reader first insists on a text, so an unquoted 27 fails there; a text that is
            // not a version fails at the test below.
            auto parsed = platform::OperatingSystemVersion::parse(text(*version, at + ".version"));
            if (!parsed) {
                fail(at + ".version", "expected a version such as \"27.0.0\"");
            }
            result.systemVersion = *parsed;
        }
        optionalField(*system, "statusBarThickness", at, result.statusBarThickness, number);
        if (result.statusBarThickness <= 0 || result.statusBarThickness >= 80) {
            fail(at + ".statusBarThickness", "expected a thickness from 1 to 79 points");
        }
        optionalField(*system, "accessibilityTrusted", at, result.accessibilityTrusted, boolean);
        optionalField(*system, "postEventAccess", at, result.postEventAccess, boolean);
        optionalField(*system, "grantPostEventAccessOnRequest", at,
                      result.grantPostEventAccessOnRequest, boolean);
        if (const Json* languages = member(*system, "languages")) {
            result.languages = texts(*languages, at + ".languages");
        }
    }
    if (const Json* self = member(root, "this")) {
        const std::string at = where + ".this";
        checkKeys(*self, at, {"bundleIdentifier", "name"});
        // The fallback is the value already in the result, so a missing key changes nothing, while
        // a text that is given, even an empty one, replaces it.
        result.bundleIdentifier =
            optionalText(*self, "bundleIdentifier", at).value_or(result.bundleIdentifier);
        result.applicationName = optionalText(*self, "name", at).value_or(result.applicationName);
    }
    if (const Json* screens = member(root, "screens")) {
        if (!screens->is_array()) {
            fail(where + ".screens", "expected a list of screens");
        }
        for (std::size_t i = 0; i < screens->size(); ++i) {
            result.screens.push_back(
                screen((*screens)[i], where + ".screens[" + std::to_string(i) + "]"));
        }
    }
    // Stands outside the branch so that a missing list and an empty one end in the same error. The
    // code below relies on it when it takes the first screen.
    if (result.screens.empty()) {
        fail(where + ".screens", "at least one screen is needed");
    }
    // Only the first screen is held to this; the others are placed relative to it and may sit
    // elsewhere. A lone screen at (100,0) is refused.
    if (result.screens.front().frame.origin() != Point{0, 0}) {
        fail(where + ".screens[0].frame", "the primary display must sit at the origin");
    }
    if (const Json* index = member(root, "menuBarScreen")) {
        // The sign is tested on a signed value before the unsigned comparison, since size_t cannot
        // hold a negative number. With two screens, 0 and 1 pass and 2 is refused.
        if (!index->is_number_integer() || index->get<std::int64_t>() < 0 ||
            index->get<std::size_t>() >= result.screens.size()) {
            fail(where + ".menuBarScreen", "expected the index of a screen");
        }
        result.menuBarScreen = index->get<int>();
    }
    if (const Json* pointer = member(root, "pointer")) {
        const auto parts = numbers(*pointer, where + ".pointer", 2);
        result.pointer = {parts[0], parts[1]};
    } else {
        // Without a given pointer it starts in the middle of the primary display: (864,558.5) on
        // one of 1728x1117.
        const Rect& primary = result.screens.front().frame;
        result.pointer = {primary.midX(), primary.midY()};
    }
    if (const Json* held = member(root, "heldModifiers")) {
        result.heldModifiers = modifierFlags(*held, where + ".heldModifiers");
    }
    if (const Json* held = member(root, "heldMouseButtons")) {
        result.heldMouseButtons = mouseButtons(*held, where + ".heldMouseButtons");
    }
    if (const Json* applications = member(root, "applications")) {
        if (!applications->is_array()) {
            fail(where + ".applications", "expected a list of applications");
        }
        for (std::size_t i = 0; i < applications->size(); ++i) {
            result.applications.push_back(application(
                (*applications)[i], where + ".applications[" + std::to_string(i) + "]"));
        }
    }
    std::set<std::int32_t> pids;
    for (std::size_t i = 0; i < result.applications.size(); ++i) {
        // insert() reports false for an identifier already in the set. Applications without one
        // are skipped. If entries 0 and 2 both have 501, the error names applications[2], the
        // later of the two.
        if (auto pid = result.applications[i].processIdentifier; pid && !pids.insert(*pid).second) {
            fail(where + ".applications[" + std::to_string(i) + "].pid",
                 "process identifier " + std::to_string(*pid) + " is used twice");
        }
    }
    if (const Json* positions = member(root, "positions")) {
        if (!positions->is_object()) {
            fail(where + ".positions", "expected an object of key → weight");
        }
        // Keys are taken as they are written and not matched against the extras read above. A
        // weight can be any finite number, negative ones and fractions included.
        for (const auto& [key, weight] : positions->items()) {
            result.positions[key] = number(weight, where + ".positions." + key);
        }
    }
    if (const Json* order = member(root, "order")) {
        result.order = texts(*order, where + ".order");
    }
    return result;
}

Scenario Scenario::load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw ScenarioError(path.string() + ": cannot be read");
    }
    std::ostringstream contents;
    // An empty file gives an empty text, which parse() then refuses as not valid JSON.
    contents << file.rdbuf();
    try {
        return parse(contents.str());
    } catch (const ScenarioError& error) {
        // Puts the path in front of the inner message, as in "desk.json: scenario.screens: at
        // least one screen is needed", so a caller that loads several files can tell which one
        // failed.
        throw ScenarioError(path.string() + ": " + error.what());
    }
}

}  // namespace quorvane::sim
