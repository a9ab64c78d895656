/*
 * Checks how a menu bar item is turned into a title, an icon description and an optional detail,
 * and how that description becomes an actual image. The rule table builds a presentation for each
 * row from an item and a small English string table, then compares the three results exactly. The
 * image tests hand such items to fakes of the graphics and workspace services; what a test puts
 * into their sets and maps decides which symbols, processes and installed applications exist, and
 * so which fallback is taken. A drawn badge is replayed into a context that writes down its calls.
 */
#include "items/MenuItemPresentation.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "base/StringTable.h"

namespace quorvane {
namespace {

using P = MenuItemPresentation;

// Titles that the rules take from these strings are compared as whole text, so changing a value
// here changes what the rows must expect. The %@ in the format takes the item's own title: "A"
// gives "Input Source A".
const StringTable presentationStrings("en",
                                      {
                                          {"editor.system.battery", "Battery"},
                                          {"editor.system.controlcenter", "Control Center"},
                                          {"editor.system.gamePerformance", "Game Mode"},
                                          {"editor.system.inputSource", "Input Source"},
                                          {"editor.system.inputSourceFormat", "Input Source %@"},
                                          {"editor.system.menuItem", "System Item"},
                                          {"editor.system.spotlight", "Spotlight"},
                                      });

// The id matters in one row of the rules: an id starting with "saved-" makes the title "TextInput"
// give way to "Input Source", while the same item with the default "ID" keeps "TextInput". Keep
// the default for items that stand for ones read from the bar.
NativeMenuItem makeItem(std::optional<std::string> bundle, std::string appName, std::string title,
                        std::optional<std::string> axid = std::nullopt, std::string id = "ID") {
    NativeMenuItem item;
    item.id = std::move(id);
    // Process 321 is the one NeverAbsent registers with an icon, so an item built here has a
    // running owner there unless its process is changed afterwards.
    item.processID = 321;
    item.bundleIdentifier = std::move(bundle);
    item.appName = std::move(appName);
    item.title = std::move(title);
    item.accessibilityIdentifier = std::move(axid);
    return item;
}

// Rows that differ in a single property mark where a rule ends: "ABC" becomes a badge and "ABCD"
// does not; a line break after the name shortens the title and a space does not. If the order of
// the rules is changed, the rows that could match more than one of them show which has to win.
TEST(MenuItemPresentationTest, Rules) {
    struct Case {
        const char* name;
        NativeMenuItem item;
        std::string title;
        // One of Symbol, Application, ParentApplication or InputBadge in these rows. Application
        // carries no value, since the icon then has to come from whichever process owns the item.
        P::Icon icon;
        // A row that leaves this out asserts that there is no detail; it does not skip the check.
        std::optional<std::string> detail = std::nullopt;
    };
    // Three traces. " 12\n" loses its surrounding white space and is then all digits, so the
    // application name is put before it, joined by " · ", and the detail is the same text. "  "
    // has no digit in it, so it counts as no number and comes back unchanged. A title made of the
    // application name, a line break and more text is cut at the break, while the detail keeps
    // both lines. The battery row shows that the identifier's tail is matched in any case and wins
    // over the owner's rule.
    const Case cases[] = {
        {"system extra by identifier in any case, whoever owns it",
         makeItem("com.example.other", "Other", "x", "com.apple.menuextra.BatTery"), "Battery",
         P::Symbol{"battery.75percent"}},
        {"unknown system extra tail falls through to the owner's rule",
         makeItem("com.apple.controlcenter", "Control Center", "Focus",
                  "com.apple.menuextra.focusmode"),
         "Focus", P::Symbol{"menubar.rectangle"}},
        {"no bundle identifier", makeItem(std::nullopt, "helperd", "Sync"), "Sync",
         P::Application{}},
        {"no bundle identifier and no title", makeItem(std::nullopt, "helperd", ""), "helperd",
         P::Application{}},
        {"game policy agent without a bundle", makeItem(std::nullopt, "GamePolicyAgent", ""),
         "Game Mode", P::Symbol{"gamecontroller.fill"}},
        {"no bundle is never matched by later rules",
         makeItem(std::nullopt, "TextInputMenuAgent", "ABC"), "ABC", P::Application{}},
        {"helper shown as its parent",
         makeItem("cn.better365.iShotHelper", "iShot Helper", "iShotMenuLogo"), "iShot",
         P::ParentApplication{"cn.better365.ishot"}},
        {"helper without a title of its own", makeItem("cn.better365.ishot", "iShot", ""), "iShot",
         P::ParentApplication{"cn.better365.ishot"}},
        {"helper with another title gets the default",
         makeItem("cn.better365.ishot", "iShot", "Recording"), "Recording", P::Application{}},
        {"game policy agent", makeItem("com.apple.GamePolicyAgent", "Game", "Game"), "Game Mode",
         P::Symbol{"gamecontroller.fill"}},
        {"input source without a title of its own",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", ""), "Input Source",
         P::Symbol{"keyboard"}},
        {"input source of one capital letter",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "A"), "Input Source A",
         P::InputBadge{"A"}},
        {"input source of three capital letters",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "ABC"), "Input Source ABC",
         P::InputBadge{"ABC"}},
        {"input source of four capital letters",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "ABCD"), "ABCD",
         P::Symbol{"keyboard"}},
        {"input source with a lower-case letter",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "Ab"), "Ab",
         P::Symbol{"keyboard"}},
        {"input source with a digit",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "A1"), "A1",
         P::Symbol{"keyboard"}},
        {"input source with an accented capital",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "É"), "É",
         P::Symbol{"keyboard"}},
        {"shelf-made input item named by its stored identifier",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "TextInput", "TextInput",
                  "saved-12-status:com.apple.TextInputMenuAgent::Item-0"),
         "Input Source", P::Symbol{"keyboard"}},
        {"reader item named like its identifier is not shelf-made",
         makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "TextInput", "TextInput"),
         "TextInput", P::Symbol{"keyboard"}},
        {"spotlight in any case", makeItem("com.apple.Campo", "Spotlight", "sPoTlIgHt"),
         "Spotlight", P::Symbol{"magnifyingglass"}},
        {"campo with another name falls to the default",
         makeItem("com.apple.Campo", "Campo", "Search"), "Search", P::Application{}},
        {"system host without a title of its own",
         makeItem("com.apple.systemuiserver", "SystemUIServer", ""), "System Item",
         P::Symbol{"menubar.rectangle"}},
        {"system host with a title", makeItem("com.apple.menubaragent", "MenuBarAgent", "Now"),
         "Now", P::Symbol{"menubar.rectangle"}},
        {"multi-line title", makeItem("com.microsoft.OneDrive", "OneDrive", "OneDrive\nUp to date"),
         "OneDrive", P::Application{}, "OneDrive\nUp to date"},
        {"one-line title needs the break right after the name",
         makeItem("com.microsoft.OneDrive", "OneDrive", "OneDrive Up to date"),
         "OneDrive Up to date", P::Application{}},
        {"numeric title with spaces and line breaks",
         makeItem("com.tencent.xinWeChat", "WeChat", " 12\n"), "WeChat · 12", P::Application{},
         "WeChat · 12"},
        {"numeric title in fullwidth digits", makeItem("com.tencent.xinWeChat", "WeChat", "３"),
         "WeChat · ３", P::Application{}, "WeChat · ３"},
        {"blank title is the application name, not a number",
         makeItem("com.tencent.xinWeChat", "WeChat", "  "), "  ", P::Application{}},
        {"non-numeric title", makeItem("com.tencent.xinWeChat", "WeChat", "12 new"), "12 new",
         P::Application{}},
        {"default", makeItem("com.example.app", "Example", "Example Item"), "Example Item",
         P::Application{}},
    };
    for (const auto& c : cases) {
        // Built anew for each row from the item and the strings alone; graphics and workspace are
        // not needed until an image is asked for.
        const P presentation(c.item, presentationStrings);
        // EXPECT rather than ASSERT, so one failing row does not keep the rest from being checked;
        // the row's name tells them apart in the output.
        EXPECT_EQ(presentation.title(), c.title) << c.name;
        EXPECT_EQ(presentation.icon(), c.icon) << c.name;
        EXPECT_EQ(presentation.detail(), c.detail) << c.name;
    }
}

// Knows a fixed set of symbol names and refuses the others, as a system without a given symbol
// would.
class FakeGraphics : public platform::Graphics {
  public:
    // No symbol for wifi is listed, so the wifi row of NeverAbsent comes out as "app". The
    // transparent comparison lets a string_view be looked up without making a string of it.
    std::set<std::string, std::less<>> symbols = {"app", "keyboard", "battery.75percent"};
    std::optional<platform::Image> symbolImage(std::string_view name) override {
        if (symbols.contains(name)) {
            return platform::Image::symbol(std::string(name));
        }
        return std::nullopt;
    }
};

// Plays the running system with two maps: processes by identifier and application paths by bundle
// identifier. Both start empty, so a test has to add each owner or parent it wants found.
class FakeWorkspace : public platform::Workspace {
  public:
    std::map<std::int32_t, platform::RunningApplication> running;
    // Keys are matched exactly, so the case of a bundle identifier counts: the parent is found
    // only if it is asked for in the lower-case spelling the test stores.
    std::map<std::string, std::string, std::less<>> installed;

    // The result is in ascending order of process identifier, the order of the map.
    std::vector<platform::RunningApplication> runningApplications() override {
        std::vector<platform::RunningApplication> all;
        for (const auto& [pid, application] : running) {
            all.push_back(application);
        }
        return all;
    }
    std::optional<platform::RunningApplication> runningApplication(std::int32_t pid) override {
        const auto found = running.find(pid);
        // An unknown process gives none, which is how the row with process 999 plays an ended
        // owner. A known one is returned as a copy.
        return found == running.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<std::string> urlForApplication(std::string_view bundleIdentifier) override {
        const auto found = installed.find(bundleIdentifier);
        return found == installed.end() ? std::nullopt : std::optional(found->second);
    }
    // Keeps the path in the image, so a test can tell from image.name() which application's icon
    // was taken.
    platform::Image iconForFile(std::string_view path) override {
        return platform::Image::fileIcon(std::string(path));
    }

    // Presentation asks nothing else of the workspace.
    std::optional<platform::RunningApplication> frontmostApplication() override {
        return std::nullopt;
    }
    bool activate(std::int32_t) override { return false; }
    bool hide(std::int32_t) override { return false; }
    bool unhide(std::int32_t) override { return false; }
    bool terminate(std::int32_t) override { return false; }
    bool forceTerminate(std::int32_t) override { return false; }
    // The observer is dropped and an empty subscription returned, so no notification reaches it.
    Subscription observe(platform::WorkspaceNotification, Observer) override { return {}; }
    void deliverPendingNotifications() override {}
    std::optional<std::string> processPath(std::int32_t) override { return std::nullopt; }
    std::optional<std::vector<platform::WindowInfo>> windowList(std::uint32_t) override {
        return std::nullopt;
    }
    bool openURL(std::string_view) override { return false; }
};

// Records what a drawing handler does.
class RecordingContext : public platform::DrawingContext {
  public:
    // Kept in call order, which matters: the stroke colour has to be set before the outline it
    // applies to.
    std::vector<std::string> calls;
    // The colour itself is not kept, just the moment it was set, so a change of shade does not
    // fail a test.
    void setStrokeColor(platform::Color) override { calls.push_back("stroke colour"); }
    void setFillColor(platform::Color) override { calls.push_back("fill colour"); }
    // The two radii are dropped here, unlike in the stroked version, so the text recorded for a
    // filled box says nothing about its corners.
    void fillRoundedRect(const Rect& rect, double, double) override {
        std::ostringstream out;
        out << "filled " << rect;
        calls.push_back(out.str());
    }
    // Writes the rectangle, both corner radii and the line width, as in "rounded (1, 1, 24, 18) 4
    // 4 1.5".
    void strokeRoundedRect(const Rect& rect, double rx, double ry, double width) override {
        std::ostringstream out;
        out << "rounded " << rect << " " << rx << " " << ry << " " << width;
        calls.push_back(out.str());
    }
    // The same size for any text and font, so positions worked out from it can be foreseen:
    // centred in a 26 by 20 badge, the text starts at ((26 - 14) / 2, (20 - 12) / 2) = (6, 4).
    Size measureText(std::string_view, const platform::Font&) override { return {14, 12}; }
    void drawText(std::string_view text, const platform::Font& font, platform::Color,
                  Point at) override {
        std::ostringstream out;
        out << "text " << text << " " << font.size << " at " << at;
        calls.push_back(out.str());
    }
};

class PresentationImageTest : public testing::Test {
  protected:
    FakeGraphics graphics;
    FakeWorkspace workspace;

    // The item's own process is passed as the owner, so a row picks its owner by setting
    // processID.
    platform::Image imageOf(const NativeMenuItem& item) {
        return P(item, presentationStrings).image(item.processID, graphics, workspace);
    }
};

// Covers the sources an image can come from: a symbol that exists, the parent application's file
// icon, the owner's icon and last the symbol "app". The rows take away one source or another, and
// an image must come back all the same.
TEST_F(PresentationImageTest, NeverAbsent) {
    platform::RunningApplication owner;
    owner.processIdentifier = 321;
    owner.icon = platform::Image::applicationIcon("/Applications/Example.app");
    workspace.running[321] = owner;
    // Running, but with no icon. This differs from process 999, which is not in the map at all;
    // both must end at "app".
    platform::RunningApplication withoutIcon;
    withoutIcon.processIdentifier = 400;
    workspace.running[400] = withoutIcon;
    struct Case {
        const char* name;
        NativeMenuItem item;
        platform::Image::Kind kind;
        std::string source;
        // Decides whether the parent can be found; with false, the helper row has to go on to its
        // owner's icon.
        bool parentInstalled = true;
    };
    // Works on a copy, so it can wrap makeItem in place inside the table.
    auto owned = [](NativeMenuItem item, std::int32_t pid) {
        item.processID = pid;
        return item;
    };
    const Case cases[] = {
        {"known symbol", makeItem("com.x", "X", "", "com.apple.menuextra.battery"),
         platform::Image::Kind::symbol, "battery.75percent"},
        {"unknown symbol falls back to app", makeItem("com.x", "X", "", "com.apple.menuextra.wifi"),
         platform::Image::Kind::symbol, "app"},
        {"parent application's icon", makeItem("cn.better365.ishot", "iShot", ""),
         platform::Image::Kind::fileIcon, "/Applications/iShot.app"},
        {"parent not installed uses the owner's icon",
         makeItem("cn.better365.ishothelper", "iShot Helper", "iShotMenuLogo"),
         platform::Image::Kind::applicationIcon, "/Applications/Example.app", false},
        {"owner's icon", makeItem("com.example", "Example", "E"),
         platform::Image::Kind::applicationIcon, "/Applications/Example.app"},
        {"owner without an icon", owned(makeItem("com.example", "Example", "E"), 400),
         platform::Image::Kind::symbol, "app"},
        {"ended process", owned(makeItem("com.example", "Example", "E"), 999),
         platform::Image::Kind::symbol, "app"},
    };
    for (const auto& c : cases) {
        // The workspace is shared by the rows. Without clearing it, the parent stored for an
        // earlier row would still be found in the row that wants it missing.
        workspace.installed.clear();
        if (c.parentInstalled) {
            workspace.installed["cn.better365.ishot"] = "/Applications/iShot.app";
        }
        const auto image = imageOf(c.item);
        EXPECT_EQ(image.kind(), c.kind) << c.name;
        // The name is a symbol's name or an icon's path depending on the kind, so both checks are
        // needed to tell the source.
        EXPECT_EQ(image.name(), c.source) << c.name;
    }
}

TEST_F(PresentationImageTest, InputBadgeIsATemplateDrawnAroundItsText) {
    const auto image =
        imageOf(makeItem("com.apple.TextInputMenuAgent", "TextInputMenuAgent", "US"));
    EXPECT_EQ(image.kind(), platform::Image::Kind::drawing);
    // The outline in the expected calls is this size less 1 point on each side: 26 - 2 = 24 wide
    // and 20 - 2 = 18 high, starting at (1, 1).
    EXPECT_EQ(image.size(), (Size{26, 20}));
    EXPECT_TRUE(image.isTemplate());
    RecordingContext context;
    EXPECT_TRUE(image.draw(context));
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{"stroke colour", "rounded (1, 1, 24, 18) 4 4 1.5",
                                        "text US 10 at (6, 4)"}));
}

}  // namespace
}  // namespace quorvane
