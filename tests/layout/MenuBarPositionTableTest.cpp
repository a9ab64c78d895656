/*
 * Runs the position table against simulated system services and checks both the error it reports
 * and what is left in the file on disk. Tests act through the shared `table`, disturb it by
 * writing the file directly or by injecting faults and tampering into the services, then compare
 * the disk with the standard table. A new launch replaces the services and the injected faults but
 * keeps the files, so state meant to outlive a process has to be found there. The sandboxed tests
 * also drive an asynchronous authorization, in which the user's action on the panel comes between
 * two runs of the task environment. The last group follows a reveal from its saved recovery record
 * to its undo.
 */
#include "layout/MenuBarPositionTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <thread>

#include "items/NativeMenuError.h"
#include "layout/PositionTableFixture.h"

namespace quorvane {
namespace {

using test::boundaryKey;
using test::errorOf;
using test::standardTable;
using test::toggleKey;
using ErrorCase = NativeMenuError::Case;
using Fixture = test::PositionTableFixture;

// Gives the raw content, so that comparing two results shows even a rewrite that keeps the same
// values but changes the encoding. A file that cannot be opened gives an empty string.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A coroutine of its own (not a capturing lambda), so its arguments live in its frame.
Task<void> authorizeInto(std::shared_ptr<MenuBarPositionTable> table, platform::WindowRef window,
                         std::string* outcome) {
    // Turns the three endings into text: "true", "false" or the raw value of the error. A caller
    // that starts with "pending" can thus tell that the coroutine has not finished. `outcome` is a
    // plain pointer, so the string must outlive the task; callers declare it before the task for
    // that reason.
    try {
        *outcome = co_await table->authorize(window) ? "true" : "false";
    } catch (const NativeMenuError& error) {
        *outcome = std::string(error.rawValue());
    }
}

using MenuBarPositionTableTest = Fixture;

// H is stored as the integer 40, yet it has to come back as 40.0 like the weights stored as
// doubles.
TEST_F(MenuBarPositionTableTest, ReadsTheTableAsDoubles) {
    const auto positions = table->readPositions();
    EXPECT_EQ(positions.size(), standardTable().size());
    EXPECT_EQ(positions.at("status:com.h::h"), 40.0);
    EXPECT_EQ(positions.at(toggleKey), 200.0);
}

TEST_F(MenuBarPositionTableTest, RefusesMalformedTables) {
    const double infinity = std::numeric_limits<double>::infinity();
    // One bad value of the table's entry. A single wrong weight is enough to refuse the whole
    // table: in the first sample the valid 1.0 beside the Boolean does not help.
    struct Sample {
        const char* what;
        std::optional<PropertyList> entry;  // none: the key is missing
    };
    const Sample samples[] = {
        {"a Boolean among the numbers", PropertyList(PropertyList::Dictionary{
                                            {"a", PropertyList(1.0)}, {"b", PropertyList(true)}})},
        {"empty", PropertyList(PropertyList::Dictionary{})},
        {"missing", std::nullopt},
        {"infinity", PropertyList(PropertyList::Dictionary{{"a", PropertyList(infinity)}})},
        {"NaN", PropertyList(PropertyList::Dictionary{{"a", PropertyList(std::nan(""))}})},
        {"a text", PropertyList(PropertyList::Dictionary{{"a", PropertyList("1")}})},
        {"not a dictionary", PropertyList(PropertyList::Array{PropertyList(1.0)})},
    };
    for (const auto& sample : samples) {
        auto contents = test::otherEntries();
        // Without an entry the file is still a valid property list holding the other entries, so
        // this sample tests the absent key and not an unreadable file.
        if (sample.entry) {
            contents[MenuBarPositionTable::key] = *sample.entry;
        }
        PropertyList(contents).writeFile(tableFile, PropertyList::Format::binary);
        // Taken after the sample is written and before the table is used, so the comparison below
        // covers both the reading and the edit.
        const auto bytes = bytesOf(tableFile);
        EXPECT_EQ(errorOf([&] { table->readPositions(); }), ErrorCase::positionFormat)
            << sample.what;
        // The callback asks for no change, so the error can only come from the content already in
        // the file.
        EXPECT_EQ(errorOf([&] { table->edit([](const auto&) { return PositionTable{}; }); }),
                  ErrorCase::positionFormat)
            << sample.what;
        EXPECT_EQ(bytesOf(tableFile), bytes) << sample.what;
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the table reads it.
    std::ofstream(tableFile) << "not a property list";
    EXPECT_EQ(errorOf([&] { table->readPositions(); }), ErrorCase::positionFormat);
    EXPECT_EQ(errorOf([&] {
                  table->edit([](const auto&) { return PositionTable{{"status:com.b::b", 70}}; });
              }),
              ErrorCase::positionFormat);
    EXPECT_EQ(bytesOf(tableFile), "not a property list");
    // A file that is gone is reported as an access error, whereas a file with unusable content is
    // a format error.
    std::filesystem::remove(tableFile);
    EXPECT_EQ(errorOf([&] { table->readPositions(); }), ErrorCase::positionAccess);
}

TEST_F(MenuBarPositionTableTest, EditChangesOnlyItsKeysAndKeepsTheFileFormat) {
    // The callback receives the current weights and returns only the keys to change. The edit's
    // result pairs the old and new values of just those keys, here 150 and 70 for B, which is what
    // restore needs later.
    const auto edit = table->edit([](const PositionTable& current) {
        EXPECT_EQ(current.at("status:com.b::b"), 150);
        return PositionTable{{"status:com.b::b", 70}};
    });
    EXPECT_EQ(edit.original,
              (MenuBarPositionTable::Numbers{{"status:com.b::b", PropertyList(150.0)}}));
    EXPECT_EQ(edit.written,
              (MenuBarPositionTable::Numbers{{"status:com.b::b", PropertyList(70.0)}}));
    // The fixture writes the file as XML, so finding XML here means the edit kept the format it
    // met.
    PropertyList::Format format{};
    PropertyList::readFile(tableFile, &format);
    EXPECT_EQ(format, PropertyList::Format::xml);
    auto expected = standardTable();
    expected["status:com.b::b"] = PropertyList(70.0);
    EXPECT_EQ(tableOnDisk(), expected);
    // Readers see H as a double, but an edit of B must not write that converted value back: H
    // keeps its integer type on disk.
    EXPECT_EQ(tableOnDisk().at("status:com.h::h").type(), PropertyList::Type::integer);
    expectOtherEntriesIntact();

    // B still holds the written 70, so it goes back to 150 and the table equals the standard one
    // again.
    table->restore(edit);
    EXPECT_EQ(tableOnDisk(), standardTable());
    expectOtherEntriesIntact();
}

TEST_F(MenuBarPositionTableTest, EditThatChangesNothingOrAddsAKeyWritesNothing) {
    const auto before = bytesOf(tableFile);
    const auto edit = table->edit([](const auto&) { return PositionTable{}; });
    EXPECT_TRUE(edit.original.empty());
    EXPECT_TRUE(edit.written.empty());
    // An edit is refused as a whole. B exists and could take 70, but the unknown key beside it
    // stops the write, so B stays at 150 too.
    EXPECT_EQ(errorOf([&] {
                  table->edit([](const auto&) {
                      return PositionTable{{"status:com.b::b", 70}, {"status:new::x", 1}};
                  });
              }),
              ErrorCase::unverified);
    EXPECT_EQ(bytesOf(tableFile), before);
}

TEST_F(MenuBarPositionTableTest, AnotherWriterBetweenTheTwoReadingsStopsTheEdit) {
    // Moves V from 300 to 310 at a single copy step, so the edit's two readings disagree. The hook
    // writes the file directly, as another process would.
    faults->setStepHook([&](sim::SimStep step, std::size_t) {
        if (step == sim::SimStep::preferencesCopy && faults->count(step) == 1) {
            setOnDisk("status:com.v::v", PropertyList(310.0));
        }
    });
    EXPECT_EQ(errorOf([&] {
                  table->edit([](const auto&) { return PositionTable{{"status:com.b::b", 70}}; });
              }),
              ErrorCase::positionChanged);
    // The edit concerned only B, but a change to V is enough to stop it. B keeps 150 and the other
    // writer's 310 survives.
    auto expected = standardTable();
    expected["status:com.v::v"] = PropertyList(310.0);
    EXPECT_EQ(tableOnDisk(), expected);
}

TEST_F(MenuBarPositionTableTest, WriteThatReadsBackDifferentlyIsUndoneWhereItCanBe) {
    // The system takes B's new weight but puts its own for V.
    faults->setPreferencesTamper([](PropertyList::Dictionary& contents) {
        // Acts only when V holds the edit's 320. Once V is 999 the condition no longer holds, so
        // the write that undoes B passes through unaltered.
        auto& positions = contents[MenuBarPositionTable::key].dictionary();
        if (positions.at("status:com.v::v") == PropertyList(320.0)) {
            positions["status:com.v::v"] = PropertyList(999.0);
        }
    });
    EXPECT_EQ(errorOf([&] {
                  table->edit([](const auto&) {
                      return PositionTable{{"status:com.b::b", 70}, {"status:com.v::v", 320}};
                  });
              }),
              ErrorCase::positionChanged);
    // The undo compares each key with what the edit wrote. B reads back as 70, as written, and
    // returns to 150; V reads back as 999 and not 320, so it is not ours to reset.
    auto expected = standardTable();
    expected["status:com.v::v"] = PropertyList(999.0);  // someone else's now: left alone
    EXPECT_EQ(tableOnDisk(), expected);
    expectOtherEntriesIntact();
}

TEST_F(MenuBarPositionTableTest, RestorePutsBackOnlyKeysThatStillHoldWhatWasWritten) {
    const auto edit = table->edit([](const auto&) {
        return PositionTable{{"status:com.b::b", 70}, {"status:com.v::v", 320}};
    });
    // Now B still holds the written 70 but V no longer holds 320, so restore treats them
    // differently: B returns to 150 and V stays at 330.
    setOnDisk("status:com.v::v", PropertyList(330.0));
    table->restore(edit);
    auto expected = standardTable();
    expected["status:com.v::v"] = PropertyList(330.0);
    EXPECT_EQ(tableOnDisk(), expected);

    // Nothing left to undo: no write at all.
    setOnDisk("status:com.b::b", PropertyList(80.0));
    const auto before = bytesOf(tableFile);
    const auto synchronizations = faults->count(sim::SimStep::preferencesSynchronize);
    table->restore(edit);
    EXPECT_EQ(bytesOf(tableFile), before);
    // The one further synchronization belongs to the reading that finds nothing to undo; a write
    // would have added more.
    EXPECT_EQ(faults->count(sim::SimStep::preferencesSynchronize), synchronizations + 1);
}

TEST_F(MenuBarPositionTableTest, FailedSynchronizationOfTheWriteIsAnAccessErrorAndUndone) {
    for (const auto failure :
         {sim::SimFaults::Failure::beforeEffect, sim::SimFaults::Failure::afterEffect}) {
        // Fresh services drop the failure injected in the previous round. The file is not
        // rewritten here, so the second round also relies on the first having left the standard
        // table.
        launch();
        // Occurrences count from zero: 0 and 1 are the edit's two readings and 2 is its write.
        // Failing before or after the effect covers both a write that never reached the disk and
        // one that did although an error was reported.
        faults->failStep(sim::SimStep::preferencesSynchronize, 2, failure);
        EXPECT_EQ(
            errorOf([&] {
                table->edit([](const auto&) { return PositionTable{{"status:com.b::b", 70}}; });
            }),
            ErrorCase::positionAccess);
        EXPECT_EQ(tableOnDisk(), standardTable());
        expectOtherEntriesIntact();
    }
}

TEST_F(MenuBarPositionTableTest, PanelEnablesFoldersAndOnlyTheTableFile) {
    const auto folder = tableFile.parent_path();
    struct Sample {
        std::filesystem::path url;
        bool enabled;
    };
    // Appending an empty component gives a path that ends in a separator, which marks it as a
    // directory. The sample with ".." names the table file by a detour, so paths have to be
    // normalized before they are compared.
    const Sample samples[] = {
        {folder / "", true},
        {home / "", true},
        {tableFile, true},
        {folder / ".." / folder.filename() / tableFile.filename(), true},
        {folder / "com.apple.other.plist", false},
        {folder, false},  // a folder's URL without a directory path is a file's
    };
    for (const auto& sample : samples) {
        EXPECT_EQ(table->panel(*panel, sample.url), sample.enabled) << sample.url;
    }
}

// With the sandbox off the file can be opened directly, so the task finishes without a panel and
// nobody has to act.
TEST_F(MenuBarPositionTableTest, AuthorizeAnswersAtOnceWhenTheFileOpensForUpdating) {
    std::string outcome = "pending";
    auto task = environment.start(authorizeInto(table, {1}, &outcome));
    environment.runUntilIdle();
    EXPECT_EQ(outcome, "true");
    EXPECT_EQ(panel->panelsShown(), 0u);
}

#ifndef NDEBUG
// Built only when NDEBUG is not defined. The thread is created inside the death statement, so it
// runs in the child process and the test's own process survives.
TEST_F(MenuBarPositionTableTest, UseOffTheMainThreadStopsTheProgram) {
    EXPECT_DEATH(std::thread([&] { table->readPositions(); }).join(), "off its thread");
}
#endif

class SandboxedPositionTableTest : public Fixture {
  protected:
    // The base set-up must come first, since it creates the home and the table file and launches
    // without a sandbox. The second launch replaces those services with sandboxed ones. As
    // `launch()` defaults to no sandbox, tests here have to pass `enforced` again when they
    // relaunch.
    void SetUp() override {
        Fixture::SetUp();
        launch(Sandbox::enforced);
    }

    // Runs authorize until the panel is up, lets `user` act on it, and gives the outcome.
    std::string authorizeWith(const std::function<void()>& user) {
        std::string outcome = "pending";
        auto task = environment.start(authorizeInto(table, {7}, &outcome));
        environment.runUntilIdle();
        // When no panel comes up, `user` is not called and the outcome of the first run is
        // returned as it is.
        if (panel->isShowing()) {
            user();
            environment.runUntilIdle();
        }
        return outcome;
    }
};

TEST_F(SandboxedPositionTableTest, WithoutAccessTheFileCannotBeReadOrChanged) {
    EXPECT_EQ(errorOf([&] { table->readPositions(); }), ErrorCase::positionAccess);
    EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionAccess);
}

TEST_F(SandboxedPositionTableTest, CancelledPanelStoresNothing) {
    // The checks run while the panel is up. Cancelling is an ordinary answer, "false", and not an
    // error.
    EXPECT_EQ(authorizeWith([&] {
                  const auto& configuration = panel->configuration();
                  EXPECT_EQ(configuration.directoryURL, tableFile.parent_path());
                  EXPECT_EQ(configuration.nameFieldStringValue, "com.apple.MenuBar.plist");
                  EXPECT_EQ(configuration.title, strings.text("editor.layoutAccess.title"));
                  EXPECT_EQ(configuration.prompt, strings.text("editor.layoutAccess.choose"));
                  EXPECT_FALSE(configuration.canChooseDirectories);
                  EXPECT_FALSE(configuration.allowsMultipleSelection);
                  EXPECT_FALSE(configuration.canCreateDirectories);
                  EXPECT_EQ(panel->window(), platform::WindowRef{7});
                  panel->cancel();
              }),
              "false");
    EXPECT_FALSE(defaults->object(MenuBarPositionTable::bookmarkKey));
}

TEST_F(SandboxedPositionTableTest, ChosenFileIsRememberedForTheNextLaunch) {
    EXPECT_EQ(authorizeWith([&] {
                  // Only the table file can be chosen in its folder.
                  for (const auto& entry : panel->entries()) {
                      EXPECT_EQ(entry.enabled, entry.url == tableFile) << entry.url;
                  }
                  // A refused choice returns false and leaves the panel open, so the table file
                  // can still be chosen next.
                  EXPECT_FALSE(panel->choose(tableFile.parent_path() / "other.plist"));
                  EXPECT_TRUE(panel->choose(tableFile));
              }),
              "true");
    EXPECT_TRUE(defaults->data(MenuBarPositionTable::bookmarkKey));
    EXPECT_EQ(table->scopedFile(), tableFile);
    table->edit([](const auto&) { return PositionTable{{"status:com.b::b", 70}}; });
    // The relaunch below discards the defaults held in memory, so the bookmark has to be on disk
    // first; without it the rest of the test would mean nothing.
    ASSERT_TRUE(defaults->synchronize());

    // The next run reaches the file through the bookmark, and refreshes it, since the file
    // was replaced by the write.
    launch(Sandbox::enforced);
    // Kept from the start of this run, to be compared with the bookmark found after the last
    // authorization.
    const auto stale = defaults->data(MenuBarPositionTable::bookmarkKey);
    EXPECT_EQ(table->readPositions().at("status:com.b::b"), 70);
    launch(Sandbox::enforced);
    EXPECT_EQ(authorizeWith([] {}), "true");
    // The panel is new since the last launch, so the count covers this run alone: the bookmark was
    // enough for access.
    EXPECT_EQ(panel->panelsShown(), 0u);
    EXPECT_NE(defaults->data(MenuBarPositionTable::bookmarkKey), stale);
}

TEST_F(SandboxedPositionTableTest, PanelWithoutTheTableFileIsAnAccessError) {
    // Confirming with nothing chosen is an error, unlike cancelling, which gives "false". Neither
    // stores a bookmark.
    EXPECT_EQ(authorizeWith([&] { panel->confirmWithoutSelection(); }), "positionAccess");
    EXPECT_FALSE(defaults->object(MenuBarPositionTable::bookmarkKey));
}

TEST_F(SandboxedPositionTableTest, BookmarkForAnotherFileIsIgnored) {
    const auto other = tableFile.parent_path() / "other.plist";
    std::ofstream(other) << "x";
    // The other file exists and is within reach, so the access error below comes from the bookmark
    // naming the wrong file.
    files->grantScope(other);
    defaults->set(MenuBarPositionTable::bookmarkKey,
                  PropertyList(*bookmarks->bookmarkData(other, platform::BookmarkCreation::plain)));
    EXPECT_EQ(errorOf([&] { table->readPositions(); }), ErrorCase::positionAccess);
    EXPECT_FALSE(table->scopedFile());
}

using ShelfRevealTableTest = Fixture;

TEST_F(ShelfRevealTableTest, RevealRecordsAndRestoreUndoes) {
    reveal();
    // The revealed H lands halfway between V at 300 and the clock at 400.
    EXPECT_EQ(tableOnDisk().at("status:com.h::h"), PropertyList(350.0));
    // Readers see the table as it will be after the undo.
    EXPECT_EQ(table->readPositions().at("status:com.h::h"), 40);
    const auto record = table->shelfRecovery();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->original,
              (MenuBarPositionTable::Numbers{{"status:com.h::h", PropertyList(40)}}));

    // The record is a binary property list on disk before anything else happens.
    launch();
    const auto data = defaults->data(MenuBarPositionTable::shelfRecoveryKey);
    ASSERT_TRUE(data);
    PropertyList::Format format{};
    PropertyList::parse(*data, &format);
    EXPECT_EQ(format, PropertyList::Format::binary);

    // While a record is pending, a second reveal and even an edit that changes nothing are
    // refused, so the original weight in the record cannot be overwritten.
    EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionChanged);
    EXPECT_EQ(errorOf([&] { table->edit([](const auto&) { return PositionTable{}; }); }),
              ErrorCase::positionChanged);

    table->restoreShelfItem();
    EXPECT_EQ(tableOnDisk(), standardTable());
    EXPECT_FALSE(defaults->object(MenuBarPositionTable::shelfRecoveryKey));
    // Launching again shows that the removal of the record reached the disk and not just the
    // defaults in memory.
    launch();
    EXPECT_FALSE(defaults->object(MenuBarPositionTable::shelfRecoveryKey));
    expectOtherEntriesIntact();
}

TEST_F(ShelfRevealTableTest, ItemMovedByTheSystemMeanwhileIsLeftWhereItIs) {
    reveal();
    // The reveal wrote 350, so 360 shows that the item was moved since. Readers then get 360
    // instead of the recorded 40, and restoring drops the record without touching the weight.
    setOnDisk("status:com.h::h", PropertyList(360.0));
    EXPECT_EQ(table->readPositions().at("status:com.h::h"), 360);
    table->restoreShelfItem();
    EXPECT_EQ(tableOnDisk().at("status:com.h::h"), PropertyList(360.0));
    EXPECT_FALSE(table->shelfRecovery());
}

TEST_F(ShelfRevealTableTest, RestoreWithoutARecordTouchesNothing) {
    const auto before = bytesOf(tableFile);
    table->restoreShelfItem();
    EXPECT_EQ(bytesOf(tableFile), before);
    // The count starts at zero with the set-up's launch, so without a record the table is not even
    // read through the preferences.
    EXPECT_EQ(faults->count(sim::SimStep::preferencesSynchronize), 0u);
}

TEST_F(ShelfRevealTableTest, MalformedRecordBlocksEveryReading) {
    // Serializes a record with the expected fields, so the samples built with it are wrong only in
    // the part their name tells.
    const auto recordFor = [&](const std::string& file, PropertyList::Dictionary original,
                               PropertyList::Dictionary written) {
        return PropertyList(PropertyList::Dictionary{{"file", PropertyList(file)},
                                                     {"original", PropertyList(original)},
                                                     {"written", PropertyList(written)}})
            .serialize(PropertyList::Format::binary);
    };
    const std::string path = MenuBarPositionTable::standardized(tableFile).string();
    const PropertyList::Dictionary one{{"status:com.h::h", PropertyList(40)}};
    const PropertyList::Dictionary two{{"status:com.h::h", PropertyList(40)},
                                       {"status:com.b::b", PropertyList(1.0)}};
    const std::vector<std::pair<const char*, PropertyList::Data>> records = {
        {"another file", recordFor(path + ".other", one, one)},
        {"two keys", recordFor(path, two, two)},
        {"different keys", recordFor(path, one, {{"status:com.b::b", PropertyList(1.0)}})},
        {"a Boolean", recordFor(path, one, {{"status:com.h::h", PropertyList(true)}})},
        {"NaN", recordFor(path, one, {{"status:com.h::h", PropertyList(std::nan(""))}})},
        {"not a property list", PropertyList::Data{1, 2, 3}},
    };
    // A record that cannot be trusted blocks reading, restoring and revealing alike, since none of
    // them can tell which weight H should have.
    for (const auto& [what, data] : records) {
        defaults->set(MenuBarPositionTable::shelfRecoveryKey, PropertyList(data));
        EXPECT_EQ(errorOf([&] { table->readPositions(); }), ErrorCase::positionFormat) << what;
        EXPECT_EQ(errorOf([&] { table->restoreShelfItem(); }), ErrorCase::positionFormat) << what;
        EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionFormat) << what;
    }
    // The counterpart of the samples: the same builder with the right path and one matching key is
    // accepted, so the refusals above come from each sample's flaw.
    defaults->set(MenuBarPositionTable::shelfRecoveryKey, PropertyList(recordFor(path, one, one)));
    EXPECT_NO_THROW(table->readPositions());
}

TEST_F(ShelfRevealTableTest, RecordThatCannotBeSavedStopsTheReveal) {
    // The record is saved before the table is written, so a failure here leaves H at 40.
    faults->failStep(sim::SimStep::defaultsSynchronize);
    EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionAccess);
    EXPECT_EQ(tableOnDisk(), standardTable());

    launch();
    // Here the stored record itself is altered, so the reveal has to compare what was saved with
    // what it meant to save before it moves H.
    faults->setDefaultsTamper([](PropertyList::Dictionary& contents) {
        contents[MenuBarPositionTable::shelfRecoveryKey] = PropertyList(PropertyList::Data{0});
    });
    EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionAccess);
    EXPECT_EQ(tableOnDisk(), standardTable());
}

TEST_F(ShelfRevealTableTest, ItemThatIsNotHiddenInTheTableIsRefused) {
    // B's weight of 150 lies between the boundary at 100 and the toggle at 200, while hidden items
    // lie below 100. The refusal leaves no recovery record behind.
    const auto between = test::extra("B", "com.b", "b", 550, NativeMenuSection::between);
    EXPECT_EQ(errorOf([&] {
                  table->revealForShelf(between, inventory(), test::ownerNames, test::appBundle);
              }),
              ErrorCase::unverified);
    EXPECT_FALSE(table->shelfRecovery());
}

}  // namespace
}  // namespace quorvane
