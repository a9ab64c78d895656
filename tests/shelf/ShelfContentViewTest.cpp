/*
 * Checks the shelf's content at two levels. Table tests call the static functions for grid
 * geometry and item labels directly, without a desktop. The fixture tests build the whole view on
 * the simulated desktop, then read its scroll view, document, buttons and status label back and
 * compare their frames and texts with the values those functions should lead to. The fixture's
 * configure() has to run before its view helpers, because it makes the view they read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shelf/ShelfContentView.h"
#include "shelf/ShelfDesktopFixture.h"

namespace quorvane::test {
namespace {

using Geometry = ShelfContentView::Geometry;

struct MeasureCase {
    std::string name;
    std::size_t count;
    // Asks for the status next to a grid. With a count of 0 the status is expected even when this
    // is false, as the first two cases show.
    bool wantsStatus;
    double maxWidth;
    double maxHeight;
    // Compared as a whole, so a field that a case leaves out must come back at its default: a case
    // that doesn't name showsStatus also checks that no status is shown.
    Geometry expected;
};

// The expected sizes follow from 40-point tiles, 6 points between them and 12-point margins. A
// panel of n columns is 18 + 46n wide: 64 for one, 110 for two, 386 for eight. Nine would need
// 432, so a room of 420 stops at eight. A grid of r rows is 46r - 6 high.
TEST(ShelfContentViewMeasure, GridAndStatusFitTheRoomGiven) {
    // High enough that nothing is cut, so contentHeight and visibleHeight agree in every case but
    // the last, which gives a height of 100.
    const double tall = 1000;
    // Below a grid the status adds the 8-point gap and its own 46 points. One item while loading
    // gives 12 + 40 + 8 + 46 + 12 = 118, and thirty items give 12 + 178 + 8 + 46 + 12 = 256, of
    // which 100 stay visible.
    const MeasureCase cases[] = {
        {"no items: the status text alone, at its least width",
         0,
         false,
         420,
         tall,
         {.columns = 1,
          .rows = 0,
          .showsStatus = true,
          .width = 248,
          .contentHeight = 78,
          .visibleHeight = 78}},
        {"no items in a narrow room: narrower than the status's least width",
         0,
         false,
         200,
         tall,
         {.columns = 1,
          .rows = 0,
          .showsStatus = true,
          .width = 200,
          .contentHeight = 78,
          .visibleHeight = 78}},
        {"one item without status: one tile and margins",
         1,
         false,
         420,
         tall,
         {.columns = 1,
          .rows = 1,
          .gridHeight = 40,
          .gap = 8,
          .width = 64,
          .contentHeight = 64,
          .visibleHeight = 64}},
        {"one item while loading: the status widens the panel",
         1,
         true,
         420,
         tall,
         {.columns = 1,
          .rows = 1,
          .showsStatus = true,
          .gridHeight = 40,
          .gap = 8,
          .width = 248,
          .contentHeight = 118,
          .visibleHeight = 118}},
        {"eight items fill the eight columns of the widest panel",
         8,
         false,
         420,
         tall,
         {.columns = 8,
          .rows = 1,
          .gridHeight = 40,
          .gap = 8,
          .width = 386,
          .contentHeight = 64,
          .visibleHeight = 64}},
        {"nine items in eight columns make two rows",
         9,
         false,
         420,
         tall,
         {.columns = 8,
          .rows = 2,
          .gridHeight = 86,
          .gap = 8,
          .width = 386,
          .contentHeight = 110,
          .visibleHeight = 110}},
        {"a room of 64 points takes one column",
         3,
         false,
         64,
         tall,
         {.columns = 1,
          .rows = 3,
          .gridHeight = 132,
          .gap = 8,
          .width = 64,
          .contentHeight = 156,
          .visibleHeight = 156}},
        {"a room just short of two columns takes one",
         3,
         false,
         109,
         tall,
         {.columns = 1,
          .rows = 3,
          .gridHeight = 132,
          .gap = 8,
          .width = 64,
          .contentHeight = 156,
          .visibleHeight = 156}},
        {"a room of 110 points takes two",
         3,
         false,
         110,
         tall,
         {.columns = 2,
          .rows = 2,
          .gridHeight = 86,
          .gap = 8,
          .width = 110,
          .contentHeight = 110,
          .visibleHeight = 110}},
        {"a grid taller than the room is cut to it",
         30,
         true,
         420,
         100,
         {.columns = 8,
          .rows = 4,
          .showsStatus = true,
          .gridHeight = 178,
          .gap = 8,
          .width = 386,
          .contentHeight = 256,
          .visibleHeight = 100}},
    };
    for (const MeasureCase& c : cases) {
        EXPECT_EQ(ShelfContentView::measure(c.count, c.wantsStatus, c.maxWidth, c.maxHeight),
                  c.expected)
            << c.name;
    }
}

struct LabelCase {
    std::string name;
    std::vector<NativeMenuItem> items;
    // One label for each item, in the order of the items.
    std::vector<std::string> expected;
};

// Every item made here has the same id, so the numbers expected on equal labels can't come from
// the ids, only from the texts and their order in the list.
NativeMenuItem listed(std::string title, std::string appName, std::optional<std::string> bundle,
                      std::optional<std::string> axid = std::nullopt) {
    NativeMenuItem made =
        ShelfDesktopTest::item("id", std::move(title), std::move(appName), std::move(bundle));
    // Set afterwards because item() takes no such argument. Of the cases below, just the Wi-Fi one
    // passes it.
    made.accessibilityIdentifier = std::move(axid);
    return made;
}

// A label is made from the application's name and the title, joined by a dot, unless one of them
// is empty or repeats the other. The number is added last and counts equal finished labels, which
// is why a whole list goes in and not a single item.
TEST(ShelfContentViewLabels, NameEachItemOnceAndNumberEqualNames) {
    const StringTable strings = englishStrings();
    const LabelCase cases[] = {
        {"an application's item shows the application's name before its own",
         {listed("Sync", "Dropbox", "com.getdropbox.dropbox")},
         {"Dropbox · Sync"}},
        {"an item named like its application shows the name once",
         {listed("Dropbox", "Dropbox", "com.getdropbox.dropbox")},
         {"Dropbox"}},
        {"an item without a title is named after its application",
         {listed("", "Dropbox", "com.getdropbox.dropbox")},
         {"Dropbox"}},
        {"a system extra shows its symbol's name alone",
         {listed("Wi-Fi", "Control Center", "com.apple.controlcenter", "com.apple.menuextra.wifi")},
         {"Wi-Fi"}},
        {"a detail stands for the whole label",
         {listed("OneDrive\nUp to date", "OneDrive", "com.microsoft.OneDrive")},
         {"OneDrive\nUp to date"}},
        {"equal labels are numbered in list order; a unique one is not",
         {listed("Sync", "Dropbox", "com.getdropbox.dropbox"),
          listed("Other", "Tools", "com.example.tools"),
          listed("Sync", "Dropbox", "com.getdropbox.dropbox")},
         {"Dropbox · Sync · 1 of 2", "Tools · Other", "Dropbox · Sync · 2 of 2"}},
        {"three equal labels",
         {listed("", "Tools", "com.example.tools"), listed("", "Tools", "com.example.tools"),
          listed("", "Tools", "com.example.tools")},
         {"Tools · 1 of 3", "Tools · 2 of 3", "Tools · 3 of 3"}},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(ShelfContentView::labels(c.items, strings), c.expected) << c.name;
    }
}

// Holds one content view at a time, along with the size its last configure() returned and the tags
// of the buttons clicked so far.
class ShelfContentViewTest : public ShelfDesktopTest {
  public:
    void SetUp() override { start(shelfDesktopJson()); }
    // The view is built from the platform's services, so it has to go before they do. The base
    // calls this from stop(), which start() runs first as well, when there is no view yet and the
    // reset does nothing.
    void stopApplication() override { content.reset(); }

    // The default room is the one most measure cases use: 420 wide, which takes eight columns, and
    // too high to cut a short list.
    void configure(const std::vector<NativeMenuItem>& listedItems, ShelfLoading loading,
                   std::optional<std::string> message = std::nullopt, double maxWidth = 420,
                   double maxHeight = 1000) {
        // A new view each time, so the cases of a loop don't inherit anything from the one before.
        content = std::make_unique<ShelfContentView>(ShelfContentView::Services{
            platform().userInterface, platform().graphics, platform().workspace, strings});
        // The action stores the sender's tag, which is how a test learns which item a button
        // stands for. The list isn't cleared here, so clicks add up over several calls.
        size = content->configure(
            listedItems, loading, message, maxWidth, maxHeight,
            [this](platform::Button& sender) { clickedTags.push_back(sender.tag()); });
    }
    platform::ScrollView& scroll() {
        auto views = content->view()->subviews();
        // Only records a failure and goes on. With no subview at all, at(0) then throws, and a
        // subview of another type makes the cast throw, so no caller gets a wrong reference.
        EXPECT_EQ(views.size(), 1u);
        return dynamic_cast<platform::ScrollView&>(*views.at(0));
    }
    std::vector<std::shared_ptr<platform::View>> documentViews() {
        return scroll().documentView()->subviews();
    }
    // Looks the label up by its accessibility identifier among the buttons. Null means that no
    // status is shown, or that the view with that identifier isn't a label.
    std::shared_ptr<platform::Label> statusText() {
        for (const auto& view : documentViews()) {
            if (view->accessibilityIdentifier() == "Quorvane.hiddenItemsStatus") {
                return std::dynamic_pointer_cast<platform::Label>(view);
            }
        }
        return nullptr;
    }

    std::unique_ptr<ShelfContentView> content;
    Size size;
    std::vector<std::int64_t> clickedTags;
};

TEST_F(ShelfContentViewTest, LaysTheButtonsOutRowByRowInAFlippedDocument) {
    auto listedItems = items(9);
    // Takes the title of item 2 but keeps the id that fits its place, so the loop can still expect
    // "id-" plus the index for every button while two labels come out equal.
    listedItems[4] = item("id-4", "Item 2");
    listedItems[2].title = "Item 2";
    configure(listedItems, ShelfLoading::finished);
    EXPECT_EQ(size, (Size{386, 110}));
    EXPECT_TRUE(scroll().documentView()->isFlipped());
    EXPECT_FALSE(scroll().hasVerticalScroller());
    EXPECT_FALSE(scroll().hasHorizontalScroller());
    EXPECT_FALSE(scroll().drawsBackground());
    EXPECT_EQ(scroll().frame(), Rect(0, 0, 386, 110));
    const auto views = documentViews();
    // Fatal, because the fixed indexes used after the loop need all nine views.
    ASSERT_EQ(views.size(), 9u) << "buttons only, no status text";
    for (std::size_t i = 0; i < views.size(); ++i) {
        auto button = std::dynamic_pointer_cast<platform::Button>(views[i]);
        ASSERT_TRUE(button) << i;
        EXPECT_EQ(button->tag(), static_cast<std::int64_t>(i));
        EXPECT_EQ(button->accessibilityIdentifier(), "Quorvane.hiddenItem.id-" + std::to_string(i));
        // Tiles are 46 points apart, and the integer division gives the row. Button 7 starts at x
        // = 334 and ends at 374, 12 short of the panel's 386; button 8 starts the second row at
        // (12, 58). Because the document is flipped, y grows downwards.
        EXPECT_EQ(button->frame(), Rect(12 + (i % 8) * 46.0, 12 + (i / 8) * 46.0, 40, 40)) << i;
        EXPECT_EQ(button->imagePosition(), platform::ImagePosition::imageOnly);
        EXPECT_EQ(button->bezelStyle(), platform::BezelStyle::toolbar);
        EXPECT_FALSE(button->isBordered());
        ASSERT_TRUE(button->image());
        const Size icon = button->image()->size();
        // Only the longer side is fixed, so an icon that isn't square may be smaller the other
        // way.
        EXPECT_DOUBLE_EQ(std::max(icon.width, icon.height), 24) << "longer side scaled to 24";
    }
    auto equalOne = std::dynamic_pointer_cast<platform::Button>(views[2]);
    EXPECT_EQ(equalOne->toolTip(), "Tools · Item 2 · 1 of 2");
    EXPECT_EQ(equalOne->accessibilityLabel(), "Tools · Item 2 · 1 of 2");
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Button>(views[4])->toolTip(),
              "Tools · Item 2 · 2 of 2");
    // The click runs through the action given to configure(), so the tag that arrives must be the
    // item's index in the list.
    std::dynamic_pointer_cast<platform::Button>(views[7])->performClick();
    EXPECT_EQ(clickedTags, std::vector<std::int64_t>{7}) << "every button has the action";
}

struct StatusCase {
    std::string name;
    int count;
    ShelfLoading loading;
    std::optional<std::string> message;
    std::optional<std::string> text;  // none: no status text
    // Not looked at when text is empty, since the loop moves on before comparing frames.
    Rect frame;
};

// The label spans the panel inside its margins: 248 - 24 = 224 at the least width, 386 - 24 = 362
// under eight columns. Its y is the top margin plus the grid and the gap, so 12 + 86 + 8 = 106
// below two rows and 12 + 40 + 8 = 60 below one.
TEST_F(ShelfContentViewTest, ShowsTheMessageElseLoadingElseEmptyUnderTheGrid) {
    const StatusCase cases[] = {
        {"no items", 0, ShelfLoading::finished, std::nullopt, "No items are hidden.",
         Rect(12, 12, 224, 46)},
        {"no items yet", 0, ShelfLoading::inProgress, std::nullopt, "Looking for hidden items…",
         Rect(12, 12, 224, 46)},
        {"a message wins over loading", 0, ShelfLoading::inProgress, "Could not read",
         "Could not read", Rect(12, 12, 224, 46)},
        {"items and loading: below the grid", 9, ShelfLoading::inProgress, std::nullopt,
         "Looking for hidden items…", Rect(12, 106, 362, 46)},
        {"items and a message", 1, ShelfLoading::finished, "Moved back", "Moved back",
         Rect(12, 60, 224, 46)},
        {"items alone: no status", 3, ShelfLoading::finished, std::nullopt, std::nullopt, {}},
    };
    for (const StatusCase& c : cases) {
        configure(items(c.count), c.loading, c.message);
        auto status = statusText();
        // Compares presence both ways, so a status that shows up where none belongs fails just as
        // a missing one does.
        ASSERT_EQ(status != nullptr, c.text.has_value()) << c.name;
        if (!status) {
            continue;
        }
        EXPECT_EQ(status->text(), *c.text) << c.name;
        EXPECT_EQ(status->frame(), c.frame) << c.name;
        EXPECT_EQ(status->maximumNumberOfLines(), 3) << c.name;
        EXPECT_EQ(status->alignment(), platform::TextAlignment::center) << c.name;
    }
}

TEST_F(ShelfContentViewTest, ScrollsVerticallyWhenCutAndRebuildsOnEveryConfigure) {
    // Thirty items make four rows, 178 + 24 = 202 points of content in a room of 100. The panel
    // takes the 100 and the document keeps the full 202, which leaves something to scroll.
    configure(items(30), ShelfLoading::finished, std::nullopt, 420, 100);
    EXPECT_EQ(size, (Size{386, 100}));
    EXPECT_TRUE(scroll().hasVerticalScroller());
    EXPECT_EQ(scroll().documentView()->frame(), Rect(0, 0, 386, 202));
    const auto before = scroll().documentView();
    // Called on the existing view and not through the fixture's helper, which would make a new one
    // and so prove nothing about rebuilding.
    EXPECT_EQ(content->configure(items(2), ShelfLoading::finished, std::nullopt, 420, 100,
                                 [](platform::Button&) {}),
              (Size{110, 64}));
    // A new document and exactly two subviews show that none of the thirty earlier buttons is left
    // over.
    EXPECT_NE(scroll().documentView(), before);
    EXPECT_EQ(documentViews().size(), 2u);
}

}  // namespace
}  // namespace quorvane::test
