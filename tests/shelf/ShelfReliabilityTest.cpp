// Seeded random runs of the shelf as a restless user drives it: picks, clicks on the toggle,
// Escape, clicks elsewhere and menu choices at random virtual times, while displays change and
// the layout editor opens and closes. Whatever the order, the
// position table holds its original weights whenever no activation runs, nothing is left on
// record at the end, and the panel is dismissed at most once per opening.
//
// QUORVANE_SHELF_SEEDS sets the number of seeds (default 12, of 300 steps each).

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/PropertyList.h"
#include "shelf/ShelfFlowFixture.h"
#include "sim/input/Keyboard.h"

namespace quorvane::test {
namespace {

constexpr int stepsPerSeed = 300;

int seedCount() {
    const char* value = std::getenv("QUORVANE_SHELF_SEEDS");
    const int count = value ? std::atoi(value) : 0;
    return count > 0 ? count : 12;
}

class ShelfReliabilityTest : public ShelfFlowTest {
  protected:
    // What the runs went through, so that a run that never reached the cases shows.
    struct Tally {
        int picks = 0;
        int stepsWithAMove = 0;
        int dismissals = 0;
        int displayChanges = 0;
        int editorOpenings = 0;
    };

    enum class Action {
        toggle,
        pick,
        escape,
        clickElsewhere,
        chooseCommand,
        wait,
        changeDisplay,
        openOrCloseEditor
    };

    Action randomAction(std::mt19937& random) {
        // Picks are likelier while the panel lists something to pick.
        const bool canPick = shelf().isPanelVisible() && !shelf().panel().items().empty();
        std::discrete_distribution<int> choose({3, canPick ? 6.0 : 0.0, 2, 2, 1, 3, 0.5, 0.5});
        return static_cast<Action>(choose(random));
    }

    // The display gets another size (as when a larger one is plugged in instead), and the
    // application hears of it as the system tells it.
    void changeDisplay() {
        const bool larger = ++tally.displayChanges % 2 == 1;
        world().setScreens({sim::ScenarioScreen{
            "Main", larger ? Rect(0, 0, 1440, 900) : Rect(0, 0, 1200, 800), {}, {}}});
        controller().screensChanged();
    }

    // The layout editor opens (arranging) or closes (shelf mode again), as the application
    // switches between them.
    void openOrCloseEditor() {
        if (!controller().arranging()) {
            ++tally.editorOpenings;
            controller().setArranging(true);
        } else {
            controller().setArranging(false);
            controller().beginUsingShelf();
        }
    }

    void perform(Action action, std::mt19937& random, std::ostream& log) {
        switch (action) {
            case Action::toggle:
                log << "toggle ";
                clickToggle();
                break;
            case Action::pick: {
                const auto& items = shelf().panel().items();
                const auto& item =
                    items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
                log << "pick:" << item.title << " ";
                ++tally.picks;
                user().click("Quorvane.hiddenItem." + item.id);
                break;
            }
            case Action::escape:
                log << "escape ";
                user().typeKey(*sim::Keyboard::combination("escape"));
                break;
            case Action::clickElsewhere:
                log << "elsewhere ";
                user().click(Point{600, 500});
                break;
            case Action::chooseCommand:
                log << "choose ";
                try {
                    user().chooseMenuItem({"Second"});
                } catch (const sim::UserActionError&) {
                    // No such menu is open: the user's click went nowhere.
                }
                break;
            case Action::wait:
                break;
            case Action::changeDisplay:
                log << "display ";
                changeDisplay();
                break;
            case Action::openOrCloseEditor:
                log << (controller().arranging() ? "close-editor " : "open-editor ");
                openOrCloseEditor();
                break;
        }
    }

    // Checks after each step; `dismissible` says whether an opening is yet to be dismissed.
    void checkStep(const PropertyList& original, double& lastDismissal, bool& dismissible,
                   const std::string& log) {
        tally.stepsWithAMove += shelf().temporaryPosition() ? 1 : 0;
        if (!shelf().isActivating()) {
            ASSERT_EQ(fileWeights(), original) << "no activation runs, yet the table differs\n"
                                               << log;
            ASSERT_FALSE(controller().exposure()) << log;
        }
        if (shelf().lastDismissal() != lastDismissal) {
            ASSERT_TRUE(dismissible) << "dismissed twice for one opening\n" << log;
            lastDismissal = shelf().lastDismissal();
            ++tally.dismissals;
            dismissible = false;
        }
        dismissible = dismissible || shelf().isPanelVisible();
    }

    void runSeed(unsigned seed) {
        start();
        beginUsingShelf();
        const PropertyList original = fileWeights();
        std::mt19937 random(seed);
        std::ostringstream log;
        log << "seed " << seed << ": ";
        double lastDismissal = shelf().lastDismissal();
        bool dismissible = shelf().isPanelVisible();
        for (int step = 0; step < stepsPerSeed; ++step) {
            // Every step at a moment of its own, so that each dismissal leaves its own time.
            const int millis = std::uniform_int_distribution<int>(1, 1500)(random);
            env.fastForwardBy(seconds(millis / 1000.0));
            checkStep(original, lastDismissal, dismissible, log.str());
            if (HasFatalFailure()) {
                return;
            }
            perform(randomAction(random), random, log);
            checkStep(original, lastDismissal, dismissible, log.str());
            if (HasFatalFailure()) {
                return;
            }
        }
        // The user is done: once a last pick has opened what it opens, the user closes it, and
        // the activation ends.
        if (controller().arranging()) {
            openOrCloseEditor();
        }
        env.fastForwardBy(seconds(3));
        user().typeKey(*sim::Keyboard::combination("escape"));
        user().click(Point{600, 500});
        env.fastForwardBy(seconds(10));
        EXPECT_FALSE(shelf().isActivating()) << log.str();
        EXPECT_FALSE(recoveryOnRecord()) << log.str();
        EXPECT_EQ(fileWeights(), original) << log.str();
    }

    Tally tally;
};

TEST_F(ShelfReliabilityTest, RandomUseLeavesTheTableAsItWas) {
    const int seeds = seedCount();
    for (int seed = 1; seed <= seeds; ++seed) {
        runSeed(static_cast<unsigned>(seed));
        if (HasFailure()) {
            return;
        }
    }
    std::cout << "[ shelf    ] " << seeds << " seeds of " << stepsPerSeed
              << " steps: " << tally.picks << " picks, " << tally.dismissals << " dismissals, "
              << tally.stepsWithAMove << " checks during a temporary move, " << tally.displayChanges
              << " display changes, " << tally.editorOpenings << " editor openings; no failure\n";
    EXPECT_GT(tally.picks, seeds * 10);
    EXPECT_GT(tally.displayChanges, seeds);
    EXPECT_GT(tally.editorOpenings, seeds);
    EXPECT_GT(tally.stepsWithAMove, seeds) << "the runs must reach temporary moves";
}

}  // namespace
}  // namespace quorvane::test
