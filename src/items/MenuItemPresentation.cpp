/*
 * Turns one menu bar item into a title, an optional detail and an icon choice, all fixed at
 * construction by a chain of rules in which the first match wins. The choice is only a
 * description; image() later resolves it to a picture through the graphics and workspace services.
 * Identifiers are lowercased before they are compared, so the literals and table keys they are
 * matched against have to be lowercase.
 */
#include "items/MenuItemPresentation.h"

#include <algorithm>

#include "base/StringTable.h"
#include "base/Text.h"

namespace quorvane {
namespace {

constexpr std::string_view systemExtraPrefix = "com.apple.menuextra.";

// Counts bytes and accepts ASCII capitals only: "US" passes, while "ABCD", "Us" and an empty name
// do not.
bool isShortCapitalBadge(std::string_view name) {
    return !name.empty() && name.size() <= 3 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// Tries the named symbol, then "app", and finally builds an image from the name "app" without a
// lookup, so that callers need not handle an absent picture.
platform::Image symbolOrFallback(platform::Graphics& graphics, std::string_view name) {
    if (auto image = graphics.symbolImage(name)) {
        return *image;
    }
    if (auto fallback = graphics.symbolImage("app")) {
        return *fallback;
    }
    return platform::Image::symbol("app");
}

// A 26 × 20 template badge: a rounded frame with the text centred in it.
platform::Image inputBadgeImage(const std::string& text) {
    // The closure holds its own copy of the text. The inset of 1 leaves a 24 × 18 frame, which
    // keeps the 1.5 wide stroke inside the image. Text measuring 14 × 12 is drawn at (6, 4).
    auto image = platform::Image::drawing(
        {26, 20}, [text](platform::DrawingContext& context, const Rect& rect) {
            context.setStrokeColor(platform::Color::black());
            context.strokeRoundedRect(rect.insetBy(1, 1), 4, 4, 1.5);
            const auto font = platform::Font::system(10, platform::Font::Weight::semibold);
            const Size size = context.measureText(text, font);
            context.drawText(text, font, platform::Color::black(),
                             {(rect.width - size.width) * 0.5, (rect.height - size.height) * 0.5});
            return true;
        });
    // As a template, the image serves as a mask that the system tints to suit its surroundings, so
    // the black used above is not the final colour.
    image.setTemplate(true);
    return image;
}

}  // namespace

// The order of the rules matters: an item with a known system identifier is settled before its
// owner is looked at, and every rule that decides also returns, so a later one cannot overwrite
// it.
MenuItemPresentation::MenuItemPresentation(const NativeMenuItem& item, const StringTable& strings)
    : icon_(Application{}) {
    const std::optional<std::string> bundle =
        item.bundleIdentifier ? std::optional(text::lowercased(*item.bundleIdentifier))
                              : std::nullopt;
    const std::string& name = item.title.empty() ? item.appName : item.title;
    const std::string axid =
        item.accessibilityIdentifier ? text::lowercased(*item.accessibilityIdentifier) : "";
    // Also true when the item has a title that merely repeats the application's name.
    const bool untitled = name == item.appName;
    auto decide = [this](std::string title, Icon icon) {
        title_ = std::move(title);
        icon_ = std::move(icon);
    };

    // 1. System extras by identifier, whoever owns them.
    if (axid.starts_with(systemExtraPrefix)) {
        // The whole tail must match: "com.apple.menuextra.wifi" gives the tail "wifi" and the text
        // key "editor.system.wifi". An unknown tail falls through to the rules below.
        const std::string_view tail = std::string_view(axid).substr(systemExtraPrefix.size());
        for (const auto& [key, symbol] : systemExtras) {
            if (tail == key) {
                decide(strings.text("editor.system." + std::string(key)),
                       Symbol{std::string(symbol)});
                return;
            }
        }
    }
    // 2. Owners without a bundle identifier.
    if (!bundle) {
        if (item.appName == "GamePolicyAgent") {
            decide(strings.text("editor.system.gamePerformance"), Symbol{"gamecontroller.fill"});
        } else {
            decide(name, Application{});
        }
        // Returning here for every item without a bundle identifier is what lets the later rules
        // dereference it.
        return;
    }
    // 3. A helper shown as its parent application.
    if ((*bundle == "cn.better365.ishothelper" || *bundle == "cn.better365.ishot") &&
        (text::lowercased(name) == "ishotmenulogo" || untitled)) {
        decide("iShot", ParentApplication{"cn.better365.ishot"});
        return;
    }
    // 4. The game performance agent.
    if (*bundle == "com.apple.gamepolicyagent") {
        decide(strings.text("editor.system.gamePerformance"), Symbol{"gamecontroller.fill"});
        return;
    }
    // 5. Input sources.
    if (*bundle == "com.apple.textinputmenuagent") {
        // A saved item whose name is just its Accessibility identifier has no readable title, so
        // it gets the generic one.
        const bool savedUnderItsIdentifier = item.id.starts_with("saved-") &&
                                             item.accessibilityIdentifier &&
                                             *item.accessibilityIdentifier == name;
        if (untitled || savedUnderItsIdentifier) {
            decide(strings.text("editor.system.inputSource"), Symbol{"keyboard"});
        } else if (isShortCapitalBadge(name)) {
            // "US" becomes a drawn badge and is put into the format text; a longer name such as
            // "Pinyin" stays as it is, beside the keyboard symbol.
            decide(strings.format("editor.system.inputSourceFormat", {name}), InputBadge{name});
        } else {
            decide(name, Symbol{"keyboard"});
        }
        return;
    }
    // 6. Spotlight.
    if (*bundle == "com.apple.campo" && text::equalsIgnoringCase(name, "Spotlight")) {
        decide(strings.text("editor.system.spotlight"), Symbol{"magnifyingglass"});
        return;
    }
    // 7. Other system hosts.
    if (*bundle == "com.apple.systemuiserver" || *bundle == "com.apple.menubaragent" ||
        *bundle == "com.apple.controlcenter") {
        decide(untitled ? strings.text("editor.system.menuItem") : name,
               Symbol{"menubar.rectangle"});
        return;
    }
    // 8. A multi-line title: the first line names the application.
    if (*bundle == "com.microsoft.onedrive" && name.starts_with("OneDrive\n")) {
        decide(item.appName, Application{});
        detail_ = name;
        return;
    }
    // 9. A bare number (an unread count) is shown after the application's name.
    if (*bundle == "com.tencent.xinwechat") {
        // For an application named "Chat", the title " 12 " gives "Chat · 12", repeated as the
        // detail. A name that is not a bare number goes on to the default.
        const std::string trimmedName = text::trimmed(name);
        if (!trimmedName.empty() && text::isAllNumeric(trimmedName)) {
            decide(item.appName + " · " + trimmedName, Application{});
            detail_ = title_;
            return;
        }
    }
    // 10. The default.
    decide(name, Application{});
}

// A parent application that the workspace cannot locate is not an error: the lookup goes on to the
// icon of the running process and then to the "app" symbol. The process identifier matters only on
// that path and for plain applications.
platform::Image MenuItemPresentation::image(std::int32_t processID, platform::Graphics& graphics,
                                            platform::Workspace& workspace) const {
    if (const auto* symbol = std::get_if<Symbol>(&icon_)) {
        return symbolOrFallback(graphics, symbol->name);
    }
    if (const auto* badge = std::get_if<InputBadge>(&icon_)) {
        return inputBadgeImage(badge->text);
    }
    if (const auto* parent = std::get_if<ParentApplication>(&icon_)) {
        if (auto location = workspace.urlForApplication(parent->bundleIdentifier)) {
            return workspace.iconForFile(*location);
        }
    }
    if (auto application = workspace.runningApplication(processID);
        application && application->icon) {
        return *application->icon;
    }
    return symbolOrFallback(graphics, "app");
}

}  // namespace quorvane
