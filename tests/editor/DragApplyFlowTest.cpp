// Applying the editor's pending moves by command-drags on a simulated system before 27.0.0.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditorFlowFixture.h"
#include "items/MenuItemPresentation.h"

namespace quorvane::test {
namespace {

using ErrorCase = NativeMenuError::Case;

class DragApplyTest : public EditorFlowTest {
  protected:
    // start() tears down the previous desktop and model first, so a test may call this once per
    // scenario. Whatever was taken from the old model or desktop has to be fetched again
    // afterwards.
    void openBar(const std::string& bar) {
        start(barDesktop(bar, dragSystem));
        open();
        ASSERT_TRUE(model_->canEdit());
    }
};

TEST_F(DragApplyTest, SectionAndPreciseMovesAreDraggedAndConfirmedOnTheMenuBar) {
    struct Scenario {
        const char* name;
        // Kept as a function because id() looks titles up in the model's current reading, which
        // for a scenario exists only after openBar() has run.
        std::function<void()> moves;
        std::string expected;
        std::vector<std::string> steps;
    };
    const Scenario scenarios[] = {
        // Only the section is asked for; the system puts a dragged item where it lands.
        {"into a section",
         [this] { model_->move(id("A"), NativeMenuSection::visible); },
         "B | | C A clock",
         {"Moving item 1 of 1: A…"}},
        {"precisely",
         [this] { model_->move(id("A"), NativeMenuSection::visible, id("C")); },
         "B | | A C clock",
         {"Moving item 1 of 1: A…"}},
        {"two items",
         [this] {
             // C goes first and gives "A B C | | clock"; B then leaves from between A and C, which
             // ends in "A C | | B clock". The second step therefore starts from a bar the first
             // has already changed.
             model_->move(id("C"), NativeMenuSection::hidden);
             model_->move(id("B"), NativeMenuSection::visible);
         },
         "A C | | B clock",
         {"Moving item 1 of 2: C…", "Moving item 2 of 2: B…"}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        openBar("A B | | C clock!");
        scenario.moves();
        std::vector<std::string> progress;
        auto watch = model_->progress().observe([&](const auto& text) {
            // A text is kept only when it differs from the last one kept, so repeated
            // notifications of one step count once. The empty value is skipped here and checked
            // after the apply.
            if (text && (progress.empty() || progress.back() != *text)) {
                progress.push_back(*text);
            }
        });

        const auto applied = applyAndWait();

        // The optional tells three outcomes apart: success, a reported failure, and a completion
        // that never ran and left the result empty.
        EXPECT_EQ(applied.result, std::optional(true)) << model_->message()->value_or("");
        EXPECT_EQ(laidOut(), scenario.expected);
        EXPECT_TRUE(model_->draft()->moves.empty());
        EXPECT_FALSE(model_->moving().get());
        EXPECT_FALSE(model_->progress()->has_value());
        auto expectedProgress = scenario.steps;
        // A general text precedes the numbered steps, so the scenario with two moves expects three
        // entries.
        expectedProgress.insert(expectedProgress.begin(), text("editor.moving"));
        EXPECT_EQ(progress, expectedProgress);
        // Drags never touch the position table.
        EXPECT_FALSE(model_->writingPositions());
    }
}

TEST_F(DragApplyTest, AStepOnAnItemThatCannotMoveStopsTheRestAndNamesTheItem) {
    // The system refuses to drag X, though nothing tells the reader so.
    openBar("A X! | | C clock!");
    model_->move(id("X"), NativeMenuSection::visible);
    model_->move(id("A"), NativeMenuSection::visible);
    const auto draft = model_->draft().get();

    const auto applied = applyAndWait();

    EXPECT_EQ(applied.result, std::optional(false));
    EXPECT_EQ(model_->message().get(), "X · " + errorText(ErrorCase::unverified));
    EXPECT_TRUE(model_->applyFailed().get());
    EXPECT_EQ(model_->draft().get(), draft);
    // A's step was never tried, and the editor shows the menu bar as it is.
    EXPECT_EQ(laidOut(), "A X | | C clock");
    std::vector<std::string> hidden;
    for (const auto& item : model_->observedItems().get()) {
        if (item.section == NativeMenuSection::hidden) {
            hidden.push_back(item.title);
        }
    }
    EXPECT_EQ(hidden, (std::vector<std::string>{"A", "X"}));
}

TEST_F(DragApplyTest, OnlyTheFirstDragWaitsForTheClickThatAskedForTheApplyToBeLetGo) {
    // What the user still holds when a drag begins, and when it is let go.
    enum class Held { button, key };
    struct Scenario {
        const char* name;
        Held held;
        std::optional<Duration> releaseAfter;
        int drag;  // the drag during which it is held, from 1
        std::optional<ErrorCase> failure;
        std::string expected;
    };
    const Scenario scenarios[] = {
        {"button let go", Held::button, seconds(0.1), 1, std::nullopt, "A C | | B clock"},
        {"button held", Held::button, std::nullopt, 1, ErrorCase::busy, "A B | | C clock"},
        // Only a drag that waits for the release lets a key go within the wait.
        {"key let go", Held::key, seconds(0.1), 1, std::nullopt, "A C | | B clock"},
        {"key let go during the second drag", Held::key, seconds(0.1), 2, ErrorCase::busy,
         "A B C | | clock"},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        openBar("A B | | C clock!");
        model_->move(id("C"), NativeMenuSection::hidden);
        model_->move(id("B"), NativeMenuSection::visible);
        auto& world = desktop_->world();
        const auto hold = [&world, held = scenario.held](bool down) {
            if (held == Held::button) {
                world.holdMouseButtons(down ? 1 : 0);
            } else {
                world.holdModifiers(down ? platform::eventFlags::command : 0);
            }
        };
        // Pressed as that drag begins.
        const std::string begins = "Moving item " + std::to_string(scenario.drag) + " ";
        auto watch = model_->progress().observe([&](const auto& text) {
            if (text && text->starts_with(begins)) {
                hold(true);
                if (scenario.releaseAfter) {
                    env.loop().postDelayed(*scenario.releaseAfter, [&] { hold(false); });
                }
            }
        });
        Applied applied;
        apply(applied);
        ASSERT_TRUE(env.runUntil([&] { return applied.calls > 0; }));
        env.runUntilIdle();
        hold(false);

        EXPECT_EQ(applied.result, std::optional(!scenario.failure));
        if (scenario.failure) {
            EXPECT_EQ(model_->message().get(), errorText(*scenario.failure));
        }
        EXPECT_EQ(laidOut(), scenario.expected);
    }
}

// The system takes the extra for one that cannot move by the time its drag comes, while the
// user has put it where the editor asks already: the draft is done, the failure still shown.
TEST_F(DragApplyTest, AnItemThatTurnedFixedFailsItsStepThoughTheOrderIsRight) {
    std::string bar = barDesktop("A B | | C clock!", dragSystem);
    for (std::size_t at; (at = bar.find("com.example.B")) != std::string::npos;) {
        bar.replace(at, 13, "com.apple.systemuiserver");
    }
    start(bar);
    open();
    model_->move(id("B"), NativeMenuSection::visible);
    auto& world = desktop_->world();
    world.commandDrag(world.findItem("B")->frame.center(), world.findItem("C")->frame.center());
    env.runUntilIdle();
    ASSERT_EQ(laidOut().substr(0, 6), "A | | ");
    std::string named;  // as the editor names it
    for (const auto& item : model_->observedItems().get()) {
        if (item.id == id("B")) {
            named = MenuItemPresentation(item, strings).title();
        }
    }
    auto watch = model_->progress().observe([&](const auto& text) {
        if (text && text->starts_with("Moving item 1 ")) {
            world.setExtraTitle(world.findItem("B")->id, "Siri");
        }
    });

    const auto applied = applyAndWait();

    EXPECT_EQ(applied.result, std::optional(false));
    EXPECT_EQ(model_->message().get(), named + " · " + errorText(ErrorCase::fixed));
    EXPECT_TRUE(model_->applyFailed().get());
    EXPECT_TRUE(model_->draft()->moves.empty());
}

TEST_F(DragApplyTest, ClosingDuringTheDragsNeverCompletes) {
    openBar("A B | | C clock!");
    model_->move(id("C"), NativeMenuSection::hidden);
    model_->move(id("B"), NativeMenuSection::visible);
    Applied applied;
    apply(applied);
    // The text of the second step marks the moment when C's drag is finished and B's is under way,
    // so closing here interrupts a half-applied draft.
    ASSERT_TRUE(env.runUntil([&] {
        return model_->progress().get() == std::optional<std::string>("Moving item 2 of 2: B…");
    }));
    model_->close();
    // Ten virtual seconds let work still queued at the close run, so a late completion would show
    // up in the call count.
    env.fastForwardBy(seconds(10));

    EXPECT_EQ(applied.calls, 0);
    EXPECT_FALSE(model_->moving().get());
    EXPECT_FALSE(model_->progress()->has_value());
    EXPECT_FALSE(model_->message()->has_value());
    // The first drag stays done.
    EXPECT_EQ(laidOut(), "A B C | | clock");
}

}  // namespace
}  // namespace quorvane::test
