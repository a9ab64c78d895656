// The layout editor window's views on the simulated desktop: which content shows in which
// state, the result area, the bottom bar, enabled states, identifiers, tool tips and labels.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/EditorWindowFixture.h"

namespace quorvane::test {
namespace {

// Sets up a menu bar, shows the editor, and compares what the window displays with the model and
// the localized strings. Bars are written as hidden | between | visible, and an exclamation mark
// marks an item that cannot be moved. Tests act through clicks or directly on the model, then let
// the loop run before they look at the views. For that, env.runUntilIdle() lets the views follow
// but leaves a reading or a move under way, while settle() sees it through to its end.
class LayoutEditorViewsTest : public EditorWindowTest {
  protected:
    // Every expectation of one state: what must be on screen and what must not.
    struct Expectation {
        // The empty defaults let a case name only the lists it cares about, and an empty list
        // checks nothing.
        std::vector<std::string> ids{};
        std::vector<std::string> noIds{};
        std::vector<std::string> texts{};
        std::vector<std::string> noTexts{};
    };
    void expectScreen(const Expectation& expected) {
        for (const auto& id : expected.ids) {
            EXPECT_TRUE(shows(id)) << id << " is missing";
        }
        for (const auto& id : expected.noIds) {
            EXPECT_FALSE(shows(id)) << id << " is shown";
        }
        const std::string screen = transcript();
        for (const auto& shown : expected.texts) {
            // The quotes are part of the search, so a text has to match from its start to its end:
            // looking for "Show" does not find "Show all".
            EXPECT_NE(screen.find("\"" + shown + "\""), std::string::npos)
                << shown << " is missing";
        }
        for (const auto& hidden : expected.noTexts) {
            EXPECT_EQ(screen.find("\"" + hidden + "\""), std::string::npos)
                << hidden << " is shown";
        }
    }
};

TEST_F(LayoutEditorViewsTest, ShowsOneOfThreeContentsWithTheNoticesEachCallsFor) {
    const std::string zoneVisible = "Quorvane.zone.visible";
    const std::string zoneHidden = "Quorvane.zone.hidden";
    const std::string zoneBetween = "Quorvane.zone.between";
    const std::string requestMouse = "Quorvane.editor.requestMouse";
    // One row of the table: a bar, the system version it runs on, the steps around show(), and the
    // screen that must result.
    struct Case {
        std::string name;
        std::string bar;
        std::string_view version;
        std::function<void()> before;  // before the editor shows
        std::function<void()> after;   // once it shows
        Expectation expected;
    };
    // Rows without a step need a callable that does nothing, because calling an empty
    // std::function throws.
    const auto nothing = [] {};
    const Case cases[] = {
        {"sections without items between: no between section",
         "A B | | C D clock!",
         tableSystem,
         nothing,
         nothing,
         {.ids = {zoneVisible, zoneHidden, "Quorvane.editor.scroll"},
          .noIds = {zoneBetween, requestMouse},
          .texts = {text("editor.visible"), text("editor.hidden")},
          .noTexts = {text("editor.between"), text("editor.partial"), text("editor.folded"),
                      text("editor.access.detail"), text("editor.manual"),
                      text("editor.access.control")}}},
        {"items between: the between section lists them",
         "A | B | C clock!",
         tableSystem,
         nothing,
         nothing,
         {.ids = {zoneVisible, zoneHidden, zoneBetween}, .texts = {text("editor.between")}}},
        {"an empty section shows its empty text",
         "| | C clock!",
         tableSystem,
         nothing,
         nothing,
         {.ids = {zoneHidden}, .texts = {text("editor.hidden.empty")}}},
        {"folded: the callout to show the hidden items, nothing else",
         "A B | | C clock!",
         tableSystem,
         nothing,
         [this] {
             // Showing the editor unfolds the bar, so the fold has to come after it to be seen.
             bar().foldNative();
             settle();
         },
         {.noIds = {zoneVisible, zoneHidden},
          .texts = {text("editor.folded"), text("action.expand")},
          .noTexts = {text("editor.access.detail")}}},
        {"without Accessibility: the callout with its two buttons and the manual option",
         "A B | | C clock!",
         tableSystem,
         [this] { world().setAccessibilityTrusted(false); },
         nothing,
         {.noIds = {zoneVisible, zoneHidden, requestMouse},
          .texts = {text("editor.access.detail"), text("editor.access.allow"),
                    text("editor.access.settings"), text("editor.manual")},
          .noTexts = {text("editor.folded")}}},
        {"before 27.0.0 without mouse control: the request, the manual option, the sections",
         "A B | | C clock!",
         dragSystem,
         [this] { world().setPostEventAccess(false); },
         nothing,
         {.ids = {requestMouse, zoneVisible, zoneHidden},
          .texts = {text("editor.access.control"), text("editor.access.mouse"),
                    text("editor.manual")}}},
        {"before 27.0.0 with mouse control: no request",
         "A B | | C clock!",
         dragSystem,
         nothing,
         nothing,
         {.ids = {zoneVisible},
          .noIds = {requestMouse},
          .noTexts = {text("editor.access.control"), text("editor.manual")}}},
        {"from 27.0.0 on mouse control is never asked for",
         "A B | | C clock!",
         tableSystem,
         [this] { world().setPostEventAccess(false); },
         nothing,
         {.ids = {zoneVisible},
          .noIds = {requestMouse},
          .noTexts = {text("editor.access.control")}}},
        {"an application that does not answer: the partial note",
         "A B | | C clock!",
         tableSystem,
         [this] { world().setSilent(501, true); },
         nothing,
         {.ids = {zoneVisible}, .texts = {text("editor.partial")}}},
        {"the manual divider on: how to arrange by hand, after the sections",
         "A B | | C clock!",
         tableSystem,
         nothing,
         [this] {
             bar().enableManualDivider();
             settle();
         },
         {.ids = {zoneVisible},
          .texts = {text("editor.manual.detail")},
          .noTexts = {text("editor.manual")}}},
        {"a message: the manual option as a link, after the sections",
         "A B | | C clock!",
         tableSystem,
         nothing,
         [this] {
             // Showing the editor clears the message, so one set beforehand would be gone by the
             // time the screen is checked.
             model().message().set("Something went wrong.");
             env.runUntilIdle();
         },
         {.ids = {zoneVisible}, .texts = {text("editor.manual")}}},
    };
    // Each row starts its own bar, and the trace names the row when an expectation fails inside
    // expectScreen().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startBar(c.bar, c.version);
        c.before();
        show();
        c.after();
        expectScreen(c.expected);
    }
}

TEST_F(LayoutEditorViewsTest, TheMouseAccessCalloutFollowsTheRequestsAnswer) {
    startBar("A B | | C clock!", dragSystem);
    world().setPostEventAccess(false);
    show();

    click("Quorvane.editor.requestMouse");
    settle();
    EXPECT_EQ(world().postEventAccessRequestCount(), 1);
    // An optional holding false means that the request was answered with a refusal, which an empty
    // optional would not say.
    EXPECT_EQ(model().mouseRequestGranted().get(), std::optional(false));
    // After the answer the reopen button replaces the request button, so the request cannot be
    // pressed again from this callout.
    expectScreen({.ids = {"Quorvane.editor.reopen"},
                  .noIds = {"Quorvane.editor.requestMouse"},
                  .texts = {text("editor.mouse.unavailable"), text("editor.access.settings")}});

    // Granted, but the system lets the process post only after a relaunch.
    model().mouseRequestGranted().set(true);
    // The granted flag was set on the model alone while the simulated world still denies posting,
    // and the views need a turn of the loop to follow it.
    env.runUntilIdle();
    expectScreen({.ids = {"Quorvane.editor.reopen"},
                  .texts = {text("editor.mouse.granted")},
                  .noTexts = {text("editor.mouse.unavailable")}});

    // The reopen button hands over to the application, which cannot start a new instance here.
    click("Quorvane.editor.reopen");
    // Exactly one alert opens, and its advice must appear in the transcript.
    EXPECT_EQ(application_->alerts().openCount(), 1u);
    EXPECT_NE(transcript().find(text("editor.reopen.advice")), std::string::npos);
}

TEST_F(LayoutEditorViewsTest, TheAccessButtonsPromptAndRefresh) {
    startBar("A B | | C clock!");
    world().setAccessibilityTrusted(false);
    show();

    click(text("editor.access.allow"));
    settle();
    // The press brings up the system's prompt once, but trust has not been given, so the sections
    // stay away.
    EXPECT_EQ(world().accessPromptCount(), 1);
    EXPECT_FALSE(shows("Quorvane.zone.visible"));

    click(text("editor.access.settings"));
    EXPECT_EQ(world().openedURLs().size(), 1u);

    // Allowed meanwhile: the next press reads the menu bar.
    world().setAccessibilityTrusted(true);
    // The same button serves both cases: while access is missing it prompts, and once access is
    // there its press leads to a reading that brings the tiles.
    click(text("editor.access.allow"));
    settle();
    EXPECT_TRUE(shows(tile("A")));
}

TEST_F(LayoutEditorViewsTest, RefreshReadsAgainAndClearsTheMessage) {
    startBar("A B | | C clock!");
    show();
    model().message().set("An old failure.");
    env.runUntilIdle();
    // Makes sure the result area was there first, otherwise its absence after the click would
    // prove nothing.
    ASSERT_TRUE(shows("Quorvane.editor.result"));
    click("Quorvane.editor.refresh");
    // Checked before settle(): the message and its area go when the button is pressed, not when
    // the reading ends.
    EXPECT_TRUE(model().loading().get());
    EXPECT_FALSE(model().message()->has_value());
    EXPECT_FALSE(shows("Quorvane.editor.result"));
    settle();
    // The fixed mark is part of the bar's notation only, and sections() gives the clock without
    // it.
    EXPECT_EQ(sections(model().observedItems().get()), "A B | | C clock");
}

TEST_F(LayoutEditorViewsTest, ShowingTheFoldedItemsUnfoldsAndReads) {
    startBar("A B | | C clock!");
    show();
    // The identifier is taken while A is still among the observed items, since folding empties
    // that list.
    const std::string a = tile("A");
    bar().foldNative();
    settle();
    ASSERT_TRUE(bar().folded().get());
    EXPECT_FALSE(shows(a));
    EXPECT_TRUE(model().observedItems()->empty()) << "folding refreshed the model";
    // While the items are folded, the way back is the callout's button, and Refresh stays disabled
    // until they are unfolded and read.
    EXPECT_FALSE(button("Quorvane.editor.refresh").isEnabled());

    click(text("action.expand"));
    // The click only starts the reading. The tile and the Refresh button are checked after
    // settle(), when the items are known again.
    EXPECT_TRUE(model().loading().get()) << "unfolding reads the menu bar";
    settle();
    EXPECT_FALSE(bar().folded().get());
    EXPECT_TRUE(shows(a));
    EXPECT_TRUE(button("Quorvane.editor.refresh").isEnabled());
}

TEST_F(LayoutEditorViewsTest, TheManualOptionShowsOnceAndAfterTheSectionsOnlyWhileItemsCanMove) {
    // Counts the buttons in the transcript that carry the manual option's title. Each search
    // starts one character after the last match, so the loop moves on and ends when nothing more
    // is found.
    const auto links = [this] {
        const std::string screen = transcript();
        const std::string link = "button \"" + text("editor.manual") + "\"";
        int count = 0;
        for (auto at = screen.find(link); at != std::string::npos; at = screen.find(link, at + 1)) {
            ++count;
        }
        return count;
    };
    startBar("A B | | C clock!", dragSystem);
    world().setPostEventAccess(false);
    show();
    // Two reasons for the link now hold at once, the missing mouse access and the message, yet it
    // may appear only once.
    model().message().set("Something went wrong.");
    env.runUntilIdle();
    EXPECT_EQ(links(), 1) << "under the mouse access callout only";

    world().setPostEventAccess(true);
    // The message is kept through this refresh, so it remains the reason for the link after the
    // mouse access callout has gone.
    model().refresh(LayoutEditorModel::MessageReset::keep, LayoutEditorModel::RecoveryRetry::no);
    settle();
    ASSERT_TRUE(model().canEdit());
    EXPECT_EQ(links(), 1) << "after the sections";
    // The link's top edge must lie below the bottom edge of the hidden section, which proves that
    // it moved and was not just left in place.
    EXPECT_GT(globalFrame(text("editor.manual")).minY(),
              globalFrame("Quorvane.zone.hidden").maxY());
}

TEST_F(LayoutEditorViewsTest, TheResultAreaShowsAMessagePlainlyAndAFailedApplyInTheOrangeBox) {
    startBar("A B | | C clock!");
    show();
    EXPECT_FALSE(shows("Quorvane.editor.result"));

    model().message().set("The menu bar could not be read.");
    env.runUntilIdle();
    auto* plain = view("Quorvane.editor.result");
    ASSERT_NE(plain, nullptr);
    // The kind of the view under the shared identifier tells the two forms apart: a plain message
    // is a bare scroll view, a failed apply a stack with a background.
    EXPECT_EQ(plain->kind(), sim::ViewKind::scroll);
    EXPECT_TRUE(showsText("The menu bar could not be read."));
    EXPECT_EQ(transcript().find(text("editor.saveFailed.title")), std::string::npos);

    // A table the system never follows: the apply is not confirmed.
    world().setPositionTableIgnored(true);
    // The move is made on the model without a drag. It gives Done something to apply, which the
    // ignored table then keeps from being confirmed.
    model().move(id("A"), NativeMenuSection::visible);
    click("Quorvane.editor.done");
    settle();
    // The orange box depends on this flag and not on the message alone, so the checks below make
    // sense only once it is set.
    ASSERT_TRUE(model().applyFailed().get());
    auto* box = view("Quorvane.editor.result");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind(), sim::ViewKind::stack);
    EXPECT_EQ(box->layerStyle().backgroundColor, platform::Color::orange().withOpacity(0.1));
    EXPECT_TRUE(showsText(text("editor.saveFailed.title")));
    EXPECT_TRUE(showsText(text("editor.saveFailed.detail")));
    // The failure's texts, selectable, in a scroll view of their own: box > scroll > clip >
    // document > label.
    const auto& scroll = box->children().back();
    // Stops here if the last child is something else, before the lines below step down through its
    // children.
    ASSERT_EQ(scroll->kind(), sim::ViewKind::scroll);
    const auto& document = scroll->children().front()->children().front();
    const auto* label = dynamic_cast<const sim::SimLabel*>(document->children().front().get());
    ASSERT_NE(label, nullptr);
    // The box shows the model's own message under the fixed title and detail, so the particular
    // reason is not lost.
    EXPECT_EQ(label->text(), *model().message().get());
    EXPECT_TRUE(label->isSelectable());
    // The pending move stays, so Done can try again.
    EXPECT_TRUE(shows("Quorvane.editor.cancel"));
}

TEST_F(LayoutEditorViewsTest, CancelShowsOnlyWithPendingMovesBesideTheirCount) {
    startBar("A B | | C clock!");
    show();
    EXPECT_FALSE(shows("Quorvane.editor.cancel"));
    EXPECT_TRUE(shows("Quorvane.editor.done"));
    EXPECT_FALSE(showsText(strings.format("editor.pending", {std::int64_t{1}})));

    // One move in each direction, A out of the hidden section and C into it, makes two pending
    // moves, hence the count of 2 below.
    model().move(id("A"), NativeMenuSection::visible);
    model().move(id("C"), NativeMenuSection::hidden);
    env.runUntilIdle();
    EXPECT_TRUE(shows("Quorvane.editor.cancel"));
    EXPECT_TRUE(showsText(strings.format("editor.pending", {std::int64_t{2}})));

    click("Quorvane.editor.cancel");
    // Cancel does both: it closes the window and drops the moves from the draft, so nothing is
    // left pending for the next opening.
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(model().draft()->moves.empty());
}

TEST_F(LayoutEditorViewsTest,
       NothingThatChangesSomethingIsEnabledWhileMovingAndRefreshWaitsForAReading) {
    startBar("A | B | C D clock!");
    show();
    // An item between: both move buttons.
    click(tile("B"));
    for (const auto* move : {"Quorvane.move.hidden", "Quorvane.move.visible"}) {
        EXPECT_TRUE(button(move).isEnabled()) << move;
    }
    EXPECT_TRUE(button("Quorvane.editor.refresh").isEnabled());

    // Reading.
    model().refresh(LayoutEditorModel::MessageReset::clear, LayoutEditorModel::RecoveryRetry::no);
    // The views catch up here while the reading goes on, which is the moment the disabled states
    // are checked. Calling settle() instead would finish the reading.
    env.runUntilIdle();
    ASSERT_TRUE(model().loading().get());
    EXPECT_FALSE(button("Quorvane.editor.refresh").isEnabled());
    // Done stays available during a reading, unlike Refresh and the move buttons.
    EXPECT_TRUE(button("Quorvane.editor.done").isEnabled());
    for (const auto* move : {"Quorvane.move.hidden", "Quorvane.move.visible"}) {
        EXPECT_FALSE(button(move).isEnabled()) << move;
    }
    EXPECT_TRUE(showsText(text("editor.loading")));
    settle();
    // The popover stayed open through the reading, and its buttons come back once it ends.
    EXPECT_TRUE(button("Quorvane.move.hidden").isEnabled());
    EXPECT_FALSE(showsText(text("editor.loading")));

    // Moving.
    click("Quorvane.move.hidden");
    // Cancel appears only with a pending move, so this confirms that the popover's button made one
    // before Done is pressed.
    ASSERT_TRUE(shows("Quorvane.editor.cancel"));
    click("Quorvane.editor.done");
    // Nothing may settle between the click and the checks that follow, because they describe the
    // time while the move is under way.
    ASSERT_TRUE(model().moving().get());
    EXPECT_FALSE(button("Quorvane.editor.refresh").isEnabled());
    EXPECT_FALSE(button("Quorvane.editor.done").isEnabled());
    EXPECT_FALSE(button("Quorvane.editor.cancel").isEnabled());
    EXPECT_TRUE(showsText(text("editor.moving")));
    EXPECT_FALSE(showsText(strings.format("editor.pending", {std::int64_t{1}})))
        << "the progress takes the count's place";
    // Nothing can be dragged either.
    const Point from = center(tile("A"));
    press(from);
    moveTo(from, {from.x + 30, from.y});
    // After a press and a 30 point pull no drag may exist, as a drop now would change the draft in
    // the middle of an apply.
    EXPECT_FALSE(editor().drag().has_value());
    // Lets go of the button before the move is allowed to finish, so the simulated mouse is not
    // left pressed.
    release({from.x + 30, from.y});
    settle();
}

TEST_F(LayoutEditorViewsTest, TilesZonesAndButtonsCarryTheirIdentifiersLabelsAndToolTips) {
    startBar("A B | | C clock!");
    show();
    const std::string clock = tile("clock");
    const std::string a = tile("A");

    auto* movable = view(a);
    ASSERT_NE(movable, nullptr);
    EXPECT_TRUE(movable->isAccessibilityElement());
    EXPECT_EQ(movable->accessibilityLabel(), std::optional<std::string>("A"));
    EXPECT_EQ(movable->toolTip(), std::optional<std::string>("A"));

    auto* fixed = view(clock);
    ASSERT_NE(fixed, nullptr);
    const std::string clockTitle = text("editor.system.clock");
    // A fixed item's label adds the reason to its title, with a middle dot between them, while its
    // tool tip gives the reason alone. A movable item has its plain title for both.
    EXPECT_EQ(fixed->accessibilityLabel(), clockTitle + " · " + text("editor.fixed"));
    EXPECT_EQ(fixed->toolTip(), text("editor.fixed"));
    EXPECT_NE(transcript().find("image symbol:lock.circle.fill"), std::string::npos);

    // The tiles sit in their sections' boxes, 58 points high.
    const Rect visibleBox = globalFrame("Quorvane.zone.visible");
    const Rect hiddenBox = globalFrame("Quorvane.zone.hidden");
    EXPECT_TRUE(visibleBox.contains(center(tile("C"))));
    EXPECT_TRUE(hiddenBox.contains(center(a)));
    EXPECT_EQ(globalFrame(a).height, 58);
    EXPECT_GE(globalFrame(a).width, 74);
    // The width may vary from 74 to 88 points, while the height above is exact.
    EXPECT_LE(globalFrame(a).width, 88);
    // The hidden section has a dashed border, 4 points drawn and 3 left out. An empty pattern, as
    // on the visible section, means a solid line.
    EXPECT_EQ(view("Quorvane.zone.hidden")->layerStyle().borderDash, (std::vector<double>{4, 3}));
    EXPECT_TRUE(view("Quorvane.zone.visible")->layerStyle().borderDash.empty());

    // The carriage return is what makes the Return key press Done.
    EXPECT_EQ(button("Quorvane.editor.done").keyEquivalent(), "\r");
    EXPECT_EQ(button("Quorvane.editor.refresh").title(), text("editor.refresh"));
    EXPECT_EQ(button("Quorvane.editor.refresh").image()->name(), "arrow.clockwise");
    EXPECT_EQ(window().accessibilityIdentifier(), "Quorvane.editor");
    EXPECT_EQ(window().title(), text("editor.title"));
    // The frames come back in the content's coordinates, as the drops need them.
    EXPECT_EQ(editor().frames().size(), 2u);
    // Four tiles for A, B, C and the clock. The two frames above belong to the hidden and visible
    // sections, as this bar has nothing between them.
    EXPECT_EQ(editor().tiles().size(), 4u);
}

TEST_F(LayoutEditorViewsTest, TheUpdateNoteShowsWhileAnUpdateWaits) {
    startBar("A B | | C clock!");
    show();
    EXPECT_TRUE(showsText(text("editor.subtitle")));
    EXPECT_FALSE(showsText(text("update.waitForLayout")));
    model().updateWaiting().set(true);
    // The note follows the model's flag while the window is open, without a refresh or a new
    // showing.
    env.runUntilIdle();
    EXPECT_TRUE(showsText(text("update.waitForLayout")));
}

}  // namespace
}  // namespace quorvane::test
