/*
 * Runs the recovery of switched-off applications against a simulated desktop and compares what it
 * leaves behind: the reported failure, the journal in memory and on disk, the switch states and
 * the presses. A test first builds the world with start(), then writes a journal with store(),
 * then runs recover() to its end or steps the loop itself, and last reads the file back through
 * onDisk(). Steps that fail or throw are injected between store() and the run, so that they strike
 * the run and not the setup. One test replaces the backend and the label resolution with scripted
 * ones. The last test checks on plain paths, without a desktop, how a nested application is
 * assigned to its outer bundle.
 */
#include <gtest/gtest.h>

#include <functional>

#include "base/TaskHandle.h"
#include "sim/files/SimFaults.h"
#include "sim/files/SimUserDefaults.h"
#include "support/Outcome.h"
#include "support/SettingsDesktop.h"
#include "visibility/BackendError.h"
#include "visibility/LabelResolver.h"
#include "visibility/LegacySwitchRecovery.h"
#include "visibility/RecoveryError.h"

namespace quorvane {
namespace {

using test::Outcome;
using Dictionary = PropertyList::Dictionary;

// Applications whose switches an earlier version turned off, and the cases around them.
constexpr std::string_view recoveryDesktopJson = R"({
  "screens": [ { "name": "Main", "frame": [0, 0, 1440, 900] } ],
  "applications": [
    { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true },
    { "pid": 401, "name": "Dropbox", "bundleIdentifier": "com.getdropbox.dropbox" },
    { "pid": 402, "name": "Slack", "bundleIdentifier": "com.tinyspeck.slackmacgap" },
    { "pid": 403, "name": "Notes+", "bundleIdentifier": "com.a.notes" },
    { "pid": 404, "name": "Notes+", "bundleIdentifier": "com.b.notes",
      "bundlePath": "/Applications/Other Notes.app" },
    { "pid": 405, "name": "Twice", "bundleIdentifier": "com.example.twice" },
    { "pid": 406, "name": "Outer Suite", "bundleIdentifier": "com.example.outer.helper",
      "bundlePath": "/Applications/Outer Suite.app/Contents/Library/LoginItems/Outer Helper.app" },
    { "pid": 407, "name": "Stubborn", "bundleIdentifier": "com.example.stubborn" },
    { "pid": 408, "name": "Laggard", "bundleIdentifier": "com.example.laggard" },
    { "pid": 409, "name": "Alpha", "bundleIdentifier": "com.example.alpha" },
    { "pid": 410, "name": "Beta", "bundleIdentifier": "com.example.beta" },
    { "pid": 411, "name": "Gamma", "bundleIdentifier": "com.example.gamma" },
    { "pid": 412, "name": "Copies", "bundleIdentifier": "com.example.copies" },
    { "pid": 413, "name": "Copies", "bundleIdentifier": "com.example.copies",
      "bundlePath": "/Users/me/Applications/Copies.app" }
  ],
  "installed": [
    { "name": "Outer Suite", "bundleIdentifier": "com.example.outer" },
    { "name": "Sleepy", "bundleIdentifier": "com.example.sleepy",
      "info": { "CFBundleName": "Sleepy" }, "localizedInfo": { "CFBundleDisplayName": "Sleepy Pro" } }
  ],
  "settings": {
    "switches": [
      { "label": "Dropbox", "allowed": false },
      { "label": "Slack", "allowed": true },
      { "label": "Notes+", "allowed": false },
      { "label": "Twice", "allowed": false },
      { "label": "Twice", "allowed": false },
      { "label": "Outer Suite", "allowed": false },
      { "label": "Sleepy Pro", "allowed": false },
      { "label": "Stubborn", "allowed": false, "response": "never" },
      { "label": "Laggard", "allowed": false, "response": "late", "delay": 1 },
      { "label": "Alpha", "allowed": false },
      { "label": "Beta", "allowed": false, "enabled": false },
      { "label": "Gamma", "allowed": false },
      { "label": "Copies", "allowed": false }
    ]
  }
})";

// Pairs run identifier first, label second, so {"com.example.beta", "Beta"} becomes a dictionary
// entry with a text value. Journals of another shape, such as a bare string or a number as label,
// can't be expressed here and are built by hand in the table.
PropertyList journal(std::initializer_list<std::pair<const std::string, std::string>> entries) {
    Dictionary dictionary;
    for (const auto& [identifier, label] : entries) {
        dictionary.emplace(identifier, PropertyList(label));
    }
    return PropertyList(std::move(dictionary));
}

// Holds one simulated desktop and the recovery built on it. The accessors dereference `desktop`,
// which is null until start() has run.
class LegacySwitchRecoveryTest : public ::testing::Test {
  protected:
    LegacySwitchRecoveryTest()
        : strings(StringTable::load(QUORVANE_RESOURCE_DIR "/strings", {"en"})) {}

    // Also called once per table row, so switch states and press counts don't carry over from one
    // row to the next. The old recovery is dropped first because it was made from the loop and
    // platform that the following lines replace.
    void start() {
        recovery.reset();
        desktop = std::make_unique<test::SettingsDesktop>(std::string(recoveryDesktopJson));
        platform = std::make_unique<platform::Platform>(desktop->platform());
        recovery = LegacySwitchRecovery::make(env().loop(), *platform, strings);
    }

    // An empty optional removes the key, which is how the "no journal" row is set up. This must
    // stay a void function, since ASSERT_TRUE returns without a value.
    void store(std::optional<PropertyList> stored) {
        if (stored) {
            defaults().set(RecoveryJournal::defaultsKey, *stored);
        } else {
            defaults().remove(RecoveryJournal::defaultsKey);
        }
        // Brings the file in line with memory before the run, so a later difference in onDisk()
        // comes from the run itself.
        ASSERT_TRUE(defaults().synchronize());
    }
    // The journal as the file on disk holds it.
    std::optional<PropertyList> onDisk() {
        // A separate fault object keeps hooks and failures set on the desktop from striking this
        // read, and a new defaults instance reads without the state held by the one under test.
        sim::SimFaults none;
        sim::SimUserDefaults fresh(desktop->desktop->home(), "com.quorvane.Quorvane", none);
        return fresh.object(RecoveryJournal::defaultsKey);
    }

    // Starts the run as a task and turns the loop until its result, normal or failed, has been
    // recorded in `outcome`. A failure of the run is therefore returned as data for the caller to
    // examine. The check is an EXPECT because ASSERT can't be used in a function that returns a
    // value.
    Outcome recover() {
        Outcome outcome;
        TaskHandle task = env().start(test::recording(recovery->recover(), outcome));
        EXPECT_TRUE(env().runUntil([&outcome] { return outcome.done; }));
        return outcome;
    }

    // One line of the failure's details: the label, a colon and the reason in the language of
    // `strings`. Several entries are joined with a newline by the caller.
    std::string line(const std::string& label, const Error& reason) {
        return label + ": " + reason.localizedDescription(strings);
    }

    TaskEnvironment& env() { return desktop->env; }
    platform::UserDefaults& defaults() { return desktop->desktop->userDefaults(); }
    sim::World& world() { return desktop->world(); }

    // Members are destroyed in reverse order, so the recovery goes before the platform, desktop
    // and strings it was built from. Keep it last.
    StringTable strings;
    std::unique_ptr<test::SettingsDesktop> desktop;
    std::unique_ptr<platform::Platform> platform;
    std::unique_ptr<LegacySwitchRecovery> recovery;
};

// Takes one journal per row through a full run on a new desktop. The rows cover refusal of the
// whole journal, entries that can't be matched to one application and one switch, and entries that
// are restored.
TEST_F(LegacySwitchRecoveryTest, JournalCases) {
    using RC = RecoveryError::Case;
    // Reasons an entry may be kept for: no unique match between identifier, label and switch; a
    // switch that was pressed but didn't turn on; a switch that can't be operated, as with the
    // disabled Beta.
    const RecoveryError identity(RC::identity);
    const BackendError unverified(BackendError::Case::unverified);
    const BackendError unreadable(BackendError::Case::unreadable);
    struct Case {
        std::string name;
        std::optional<PropertyList> stored;
        // Empty means that the run must end without a failure, not that the failure is left
        // unchecked.
        std::optional<RC> error;
        std::string remaining;  // the lines of `remaining`
        // The journal afterwards; `stored` when none is given (untouched).
        std::optional<std::optional<PropertyList>> after;
        // Labels left out aren't checked, so a row names just the switches that matter to it.
        std::map<std::string, bool> switchesAfter;
        // A label listed here must have been pressed exactly once. One that is missing must have
        // no presses, which shows for Slack that a switch already on is left alone.
        std::set<std::string> pressed;
    };
    // In the fifth column std::nullopt leaves the outer optional empty, meaning the journal is
    // unchanged, while std::optional<PropertyList>() fills it with an empty inner one, meaning the
    // key is gone. One invalid entry refuses the whole journal: beside "COM.Apple.Safari" the good
    // Dropbox entry isn't restored either. Failures of single entries don't stop the rest: of
    // Alpha, Beta and Gamma, the first and third are pressed and removed, and the journal keeps
    // Beta alone.
    const Case cases[] = {
        {"one entry, restored",
         journal({{"com.getdropbox.dropbox", "Dropbox"}}),
         std::nullopt,
         "",
         std::optional<PropertyList>(),
         {{"Dropbox", true}},
         {"Dropbox"}},
        {"switch already on",
         journal({{"com.tinyspeck.slackmacgap", "Slack"}}),
         std::nullopt,
         "",
         std::optional<PropertyList>(),
         {{"Slack", true}},
         {}},
        {"a system identifier in any letter case",
         journal({{"com.getdropbox.dropbox", "Dropbox"}, {"COM.Apple.Safari", "Safari"}}),
         RC::invalidJournal,
         "",
         std::nullopt,
         {{"Dropbox", false}},
         {}},
        {"a label with a trailing space",
         journal({{"com.getdropbox.dropbox", "Dropbox "}}),
         RC::invalidJournal,
         "",
         std::nullopt,
         {{"Dropbox", false}},
         {}},
        {"an identifier with a leading space",
         journal({{" com.getdropbox.dropbox", "Dropbox"}}),
         RC::invalidJournal,
         "",
         std::nullopt,
         {{"Dropbox", false}},
         {}},
        {"an empty label",
         journal({{"com.getdropbox.dropbox", ""}}),
         RC::invalidJournal,
         "",
         std::nullopt,
         {},
         {}},
        {"this application's own identifier",
         journal({{"com.quorvane.Quorvane", "Quorvane"}}),
         RC::invalidJournal,
         "",
         std::nullopt,
         {},
         {}},
        {"not a dictionary",
         PropertyList(std::string("Dropbox")),
         RC::invalidJournal,
         "",
         std::nullopt,
         {},
         {}},
        {"a label that is not text",
         PropertyList(Dictionary{{"com.getdropbox.dropbox", PropertyList(5)}}),
         RC::invalidJournal,
         "",
         std::nullopt,
         {{"Dropbox", false}},
         {}},
        {"an empty journal stays",
         PropertyList(Dictionary{}),
         std::nullopt,
         "",
         std::nullopt,
         {},
         {}},
        {"no journal", std::nullopt, std::nullopt, "", std::nullopt, {}, {}},
        {"two applications claim the label",
         journal({{"com.a.notes", "Notes+"}, {"com.b.notes", "Notes+"}}),
         RC::remaining,
         line("Notes+", identity) + "\n" + line("Notes+", identity),
         std::nullopt,
         {{"Notes+", false}},
         {}},
        {"a label twice in the pane",
         journal({{"com.example.twice", "Twice"}}),
         RC::remaining,
         line("Twice", identity),
         std::nullopt,
         {},
         {}},
        {"one identifier at two places",
         journal({{"com.example.copies", "Copies"}}),
         RC::remaining,
         line("Copies", identity),
         std::nullopt,
         {{"Copies", false}},
         {}},
        {"a label the resolution gives otherwise",
         journal({{"com.getdropbox.dropbox", "Dropbox Beta"}}),
         RC::remaining,
         line("Dropbox Beta", identity),
         std::nullopt,
         {{"Dropbox", false}},
         {}},
        {"an application inside another's bundle counts as the outer one",
         journal({{"com.example.outer", "Outer Suite"}}),
         std::nullopt,
         "",
         std::optional<PropertyList>(),
         {{"Outer Suite", true}},
         {"Outer Suite"}},
        {"the inner application's own identifier",
         journal({{"com.example.outer.helper", "Outer Suite"}}),
         RC::remaining,
         line("Outer Suite", identity),
         std::nullopt,
         {{"Outer Suite", false}},
         {}},
        {"installed but not running",
         journal({{"com.example.sleepy", "Sleepy Pro"}}),
         std::nullopt,
         "",
         std::optional<PropertyList>(),
         {{"Sleepy Pro", true}},
         {"Sleepy Pro"}},
        {"a switch that stays off",
         journal({{"com.example.stubborn", "Stubborn"}}),
         RC::remaining,
         line("Stubborn", unverified),
         std::nullopt,
         {{"Stubborn", false}},
         {"Stubborn"}},
        {"a switch that turns on late",
         journal({{"com.example.laggard", "Laggard"}}),
         std::nullopt,
         "",
         std::optional<PropertyList>(),
         {{"Laggard", true}},
         {"Laggard"}},
        {"three entries, the second fails",
         journal({{"com.example.alpha", "Alpha"},
                  {"com.example.beta", "Beta"},
                  {"com.example.gamma", "Gamma"}}),
         RC::remaining,
         line("Beta", unreadable),
         std::optional<PropertyList>(journal({{"com.example.beta", "Beta"}})),
         {{"Alpha", true}, {"Beta", false}, {"Gamma", true}},
         {"Alpha", "Gamma"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        store(c.stored);
        const Outcome outcome = recover();
        const auto error = outcome.error<RecoveryError>();
        // A failure of another type also leaves `error` empty and would pass here in a row that
        // expects none. The next check on `failure` catches that.
        EXPECT_EQ(error ? std::optional(error->which()) : std::nullopt, c.error);
        EXPECT_TRUE(outcome.done && (c.error ? outcome.failure != nullptr : !outcome.failure));
        if (error && c.error == RC::remaining) {
            // The details hold just the joined lines. The full description puts the general text
            // and a blank line before them.
            EXPECT_EQ(error->details(), c.remaining);
            EXPECT_EQ(error->localizedDescription(strings),
                      strings.text("legacyRecovery.remaining") + "\n\n" + c.remaining);
        }
        // Unwraps one level: a filled `after` wins even if its inner value is empty, otherwise the
        // journal must equal what was stored.
        const std::optional<PropertyList> expected = c.after ? *c.after : c.stored;
        EXPECT_EQ(defaults().object(RecoveryJournal::defaultsKey), expected);
        // Memory and file are compared separately, because a change that was set but not
        // synchronized would show in the first alone.
        EXPECT_EQ(onDisk(), expected);
        for (const auto& [label, allowed] : c.switchesAfter) {
            EXPECT_EQ(world().switchAllowed(label), allowed) << label;
        }
        // The element type is std::string although the list holds literals, because `contains` and
        // the press counter work on strings.
        for (const std::string label :
             {"Dropbox", "Slack", "Notes+", "Twice", "Outer Suite", "Sleepy Pro", "Stubborn",
              "Laggard", "Alpha", "Beta", "Gamma"}) {
            EXPECT_EQ(world().switchPresses(label), c.pressed.contains(label) ? 1 : 0) << label;
        }
        EXPECT_FALSE(recovery->isRecovering());
        // The run's Settings instance is gone again.
        EXPECT_TRUE(test::waitForRealProcesses(
            env(), [this] { return world().settingsInstances().empty(); }));
    }
}

// Ends the run at a chosen storage step, as if the process had died there, and checks what a later
// start would find on disk. Entries are handled in the order Alpha, Gamma, Laggard, and each
// removal is stored before the next entry's.
TEST_F(LegacySwitchRecoveryTest, AnInterruptedRunLeavesExactlyTheEntriesNotYetStored) {
    const PropertyList all = journal({{"com.example.alpha", "Alpha"},
                                      {"com.example.gamma", "Gamma"},
                                      {"com.example.laggard", "Laggard"}});
    struct Case {
        std::string name;
        sim::SimStep step;
        int occurrence;  // counted from 1 during the run
        PropertyList left;
    };
    // Dying at the first synchronize leaves Gamma and Laggard, so that step is reported once the
    // file has been written. Dying at the second set leaves the same two, since Gamma's removal
    // hadn't reached the disk.
    const Case cases[] = {
        {"after the first removal was stored", sim::SimStep::defaultsSynchronize, 1,
         journal({{"com.example.gamma", "Gamma"}, {"com.example.laggard", "Laggard"}})},
        {"after the second removal was stored", sim::SimStep::defaultsSynchronize, 2,
         journal({{"com.example.laggard", "Laggard"}})},
        {"before the second removal was stored", sim::SimStep::defaultsSet, 2,
         journal({{"com.example.gamma", "Gamma"}, {"com.example.laggard", "Laggard"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        store(all);
        // The hook is installed after store(), so the set and synchronize made there don't count
        // towards `occurrence`.
        int seen = 0;
        desktop->desktop->faults().setStepHook([&](sim::SimStep step, std::size_t index) {
            // The left side is tested first, so other steps don't advance the counter. With
            // occurrence 2, the first matching step raises `seen` to 1 and passes, and the second
            // throws.
            if (step == c.step && ++seen == c.occurrence) {
                throw sim::ProcessDeath{step, index};
            }
        });
        const Outcome outcome = recover();
        // The hook refers to `seen` and `c`, which end with this pass of the loop, so it is
        // removed as soon as the run is over.
        desktop->desktop->faults().setStepHook({});
        ASSERT_TRUE(outcome.failure);
        // The simulated death must come out as it was thrown, not turned into one of the
        // recovery's own errors.
        EXPECT_THROW(std::rethrow_exception(outcome.failure), sim::ProcessDeath);
        EXPECT_EQ(onDisk(), c.left);
        // Nothing that is still off has left the journal.
        for (const auto& [identifier, label] : all.dictionary()) {
            // The rule goes one way: a switch that is on may still be listed, and a later run
            // would find it on, but one that is off must not be missing, or nothing would remember
            // to restore it.
            if (!*world().switchAllowed(label.string())) {
                EXPECT_TRUE(c.left.find(identifier)) << identifier;
            }
        }
    }
}

// When a removal can't be stored, the run must put the entry back and stop, instead of going on
// with a journal that differs from the file.
TEST_F(LegacySwitchRecoveryTest, AJournalThatCannotBeSavedIsWrittenBackAsItWas) {
    start();
    const PropertyList all =
        journal({{"com.example.alpha", "Alpha"}, {"com.example.gamma", "Gamma"}});
    store(all);
    // The current count, used as index, aims at the next synchronize, which is the run's first.
    // The one made by store() has already been counted.
    desktop->desktop->faults().failStep(
        sim::SimStep::defaultsSynchronize,
        desktop->desktop->faults().count(sim::SimStep::defaultsSynchronize));
    const Outcome outcome = recover();
    const auto error = outcome.error<RecoveryError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->which(), RecoveryError::Case::persistence);
    // Alpha's entry is back in memory as well as on disk, so both agree on the full journal of two
    // entries.
    EXPECT_EQ(defaults().object(RecoveryJournal::defaultsKey), all);
    EXPECT_EQ(onDisk(), all);
    EXPECT_EQ(world().switchPresses("Gamma"), 0) << "the run ends";
    EXPECT_FALSE(recovery->isRecovering());
}

// Without accessibility permission the backend can't be prepared. Its BackendError must reach the
// caller as such, not wrapped in a RecoveryError, and the journal must stay as stored.
TEST_F(LegacySwitchRecoveryTest, APreparationFailurePassesUnchangedAndTouchesNothing) {
    start();
    const PropertyList stored = journal({{"com.getdropbox.dropbox", "Dropbox"}});
    store(stored);
    // Has to follow start(), which builds a new world.
    world().setAccessibilityTrusted(false);
    const Outcome outcome = recover();
    const auto error = outcome.error<BackendError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->which(), BackendError::Case::permission);
    EXPECT_EQ(onDisk(), stored);
    EXPECT_FALSE(recovery->isRecovering());
}

// Uses Laggard's delayed response to hold a run in the middle: Alpha is then already confirmed and
// removed, and Laggard is pressed but not yet on.
TEST_F(LegacySwitchRecoveryTest, RunsAreExclusiveAndACancelledRunKeepsWhatItConfirmed) {
    start();
    store(journal({{"com.example.alpha", "Alpha"}, {"com.example.laggard", "Laggard"}}));
    Outcome first;
    // The handle is kept so that the first run stays under way while a second is started, and so
    // that it can be cancelled later.
    TaskHandle run = env().start(test::recording(recovery->recover(), first));
    // Until the late switch is pressed and waited for.
    ASSERT_TRUE(env().runUntil([this] { return world().switchPresses("Laggard") == 1; }));
    EXPECT_TRUE(recovery->isRecovering());
    // The refused second run must not disturb the first, which is still pending and is cancelled
    // below.
    const Outcome second = recover();
    const auto busy = second.error<RecoveryError>();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->which(), RecoveryError::Case::busy);

    // Cancelling doesn't finish the run by itself. The loop has to turn until the cancellation has
    // been recorded in `first`.
    run.cancel();
    ASSERT_TRUE(env().runUntil([&first] { return first.done; }));
    EXPECT_TRUE(first.wasCancelled());
    // Laggard was pressed but not confirmed, so its entry stays. Alpha's removal survives the
    // cancellation.
    EXPECT_EQ(onDisk(), journal({{"com.example.laggard", "Laggard"}}));
    EXPECT_FALSE(recovery->isRecovering());
    EXPECT_TRUE(recovery->needsRecovery());
}

// A backend whose switch reads off whatever is done to it, as one the system turns back at once.
class SwitchThatTurnsBack : public LegacySwitchRecoveryBackend {
  public:
    Task<void> prepare() override { co_return; }
    std::set<std::string> availableLabels() override { return {"Dropbox"}; }
    // Returns a reference, so the empty set must be a member that lives as long as the backend.
    const std::set<std::string>& ambiguousLabels() const override { return none_; }
    // Stays false even after setAllowed, so reading the switch again is what reveals the failure.
    bool isAllowed(const std::string&) override { return false; }
    // Completes without an error and just counts the call. If the run took that as success, it
    // would drop the entry.
    Task<void> setAllowed(bool, std::string) override {
        ++sets;
        co_return;
    }
    void close() override { ++closes; }

    int sets = 0;
    int closes = 0;

  private:
    std::set<std::string> none_;
};

// Checks that an entry leaves the journal on the strength of a second reading and not because
// setting the switch raised no error.
TEST_F(LegacySwitchRecoveryTest, ASwitchStillOffAfterBeingSetStaysInTheJournal) {
    start();
    const PropertyList stored = journal({{"com.getdropbox.dropbox", "Dropbox"}});
    store(stored);
    // Shared with the factory below, so the counters can still be read after the run has let go of
    // its backend.
    auto backend = std::make_shared<SwitchThatTurnsBack>();
    // Works on the fixture's own defaults, so store() and onDisk() apply to it too. The last
    // function ignores its arguments and gives the label the journal holds, which lets the entry
    // pass the identity check and reach the switch.
    LegacySwitchRecovery scripted(
        defaults(), RecoveryJournal({"com.quorvane.Quorvane"}), strings,
        [backend] { return backend; },
        [](const auto&, const auto&, const auto&) {
            return std::map<std::string, std::string>{{"com.getdropbox.dropbox", "Dropbox"}};
        });
    Outcome outcome;
    TaskHandle task = env().start(test::recording(scripted.recover(), outcome));
    ASSERT_TRUE(env().runUntil([&outcome] { return outcome.done; }));
    const auto error = outcome.error<RecoveryError>();
    ASSERT_TRUE(error);
    // The reason is RecoveryError's `unverified`, unlike Stubborn's in the table, which is
    // BackendError's, because here the backend itself reported nothing.
    EXPECT_EQ(error->details(), line("Dropbox", RecoveryError(RecoveryError::Case::unverified)));
    // One attempt and no repeat, and the backend is closed once although the entry failed.
    EXPECT_EQ(backend->sets, 1);
    EXPECT_EQ(backend->closes, 1);
    EXPECT_EQ(onDisk(), stored);
}

// The path rule behind the "Outer Suite" row, where a helper inside the bundle counts as the outer
// application. It works on the text of the path, so no desktop is needed.
TEST(LabelResolverTest, TheOutermostApplicationBundleEnclosesAPath) {
    struct Case {
        std::string path;
        std::optional<std::string> outer;
    };
    // An enclosing bundle must end in ".app" and be followed directly by "Contents". With
    // A.app/Contents/Helpers/B.app/Contents/C.app both A and B qualify, and the outer A is given.
    // A.app/Resources/B.app fails on the folder, A/Contents/B.app on the suffix. A trailing slash
    // changes nothing, and a bundle doesn't enclose itself.
    const Case cases[] = {
        {"/Applications/A.app", std::nullopt},
        {"/Applications/A.app/Contents/Library/LoginItems/B.app", "/Applications/A.app"},
        {"/Applications/A.app/Contents/Helpers/B.app/Contents/C.app", "/Applications/A.app"},
        {"/Applications/A.app/Resources/B.app", std::nullopt},
        {"/Applications/A/Contents/B.app", std::nullopt},
        {"/Applications/A.app/Contents/B.app/", "/Applications/A.app"},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelResolver::enclosingApplication(c.path), c.outer) << c.path;
    }
}

}  // namespace
}  // namespace quorvane
