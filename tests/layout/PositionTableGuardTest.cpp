// The guards of every change of the position table, each met by the fault it is there for: a
// synchronisation that fails, another writer between two readings, a file that does not open
// for updating, user defaults that cannot be saved.

#include <gtest/gtest.h>

#include "items/NativeMenuError.h"
#include "layout/PositionTableFixture.h"

namespace quorvane {
namespace {

using test::errorOf;
using test::standardTable;
using ErrorCase = NativeMenuError::Case;
using Failure = sim::SimFaults::Failure;
using Step = sim::SimStep;

const PositionTable nothing;

class PositionTableGuardTest : public test::PositionTableFixture {
  protected:
    // Another writer changes `key` on disk right after the next `count`-th step of that kind.
    void changeOnDiskAfter(Step step, std::size_t count, std::string key, PropertyList value) {
        const auto target = faults->count(step) + count;
        faults->setStepHook([=, this](Step kind, std::size_t) {
            if (kind == step && faults->count(step) == target) {
                setOnDisk(key, value);
            }
        });
    }

    // The synchronisation that writes the table (the first after a value is set) fails, and so
    // do the ones right after it, one failure each.
    void failFromTheWrite(std::vector<Failure> failures) {
        faults->setStepHook([this, failures, armed = false](Step kind, std::size_t) mutable {
            if (kind == Step::preferencesSet && !armed) {
                armed = true;
                auto next = faults->count(Step::preferencesSynchronize);
                for (const auto failure : failures) {
                    faults->failStep(Step::preferencesSynchronize, next++, failure);
                }
            }
        });
    }

    PropertyList::Dictionary standardWith(const std::string& key, PropertyList value) const {
        auto positions = standardTable();
        positions[key] = std::move(value);
        return positions;
    }
};

// The write's synchronisation fails, and so does the undo's: whatever the edit left pending must
// never reach the file later, over what the system wrote meanwhile.
TEST_F(PositionTableGuardTest, FailedEditIsNeverWrittenLater) {
    struct Later {
        const char* what;
        std::function<void()> run;
    };
    const Later laterOperations[] = {
        {"an edit that changes nothing", [&] { table->edit([](const auto&) { return nothing; }); }},
        {"a restore with nothing to undo",
         [&] {
             table->restore({{{"status:com.h::h", PropertyList(40)}},
                             {{"status:com.h::h", PropertyList(45.0)}}});
         }},
        {"a shelf reveal and its undo",
         [&] {
             reveal();
             table->restoreShelfItem();
         }},
    };
    for (const auto writeFailure : {Failure::beforeEffect, Failure::afterEffect}) {
        for (const auto& later : laterOperations) {
            writeTable(standardTable());
            launch();
            failFromTheWrite({writeFailure, Failure::beforeEffect});
            EXPECT_TRUE(errorOf([&] {
                table->edit([](const auto&) { return PositionTable{{"status:com.b::b", 70}}; });
            }));
            setOnDisk("status:com.v::v", PropertyList(310.0));

            EXPECT_EQ(errorOf(later.run), std::nullopt) << later.what;
            EXPECT_EQ(tableOnDisk(), standardWith("status:com.v::v", PropertyList(310.0)))
                << later.what;
            expectOtherEntriesIntact();
        }
    }
}

// Undoing what a failed edit left pending is guarded like any change: two readings of the file.
TEST_F(PositionTableGuardTest, SettlingAFailedEditStopsWhenTheFileChangesMeanwhile) {
    failFromTheWrite({Failure::afterEffect, Failure::beforeEffect});
    EXPECT_TRUE(errorOf([&] {
        table->edit([](const auto&) { return PositionTable{{"status:com.b::b", 70}}; });
    }));
    changeOnDiskAfter(Step::fileRead, 1, "status:com.v::v", PropertyList(310.0));
    EXPECT_EQ(errorOf([&] { table->edit([](const auto&) { return nothing; }); }),
              ErrorCase::positionChanged);
    auto expected = standardWith("status:com.v::v", PropertyList(310.0));
    expected["status:com.b::b"] = PropertyList(70.0);
    EXPECT_EQ(tableOnDisk(), expected);

    faults->setStepHook({});
    EXPECT_NO_THROW(table->edit([](const auto&) { return nothing; }));
    EXPECT_EQ(tableOnDisk(), standardWith("status:com.v::v", PropertyList(310.0)));
}

TEST_F(PositionTableGuardTest, RestoreStopsWhenTheTableChangesBetweenItsReadings) {
    const auto edit = table->edit([](const auto&) {
        return PositionTable{{"status:com.b::b", 70}, {"status:com.v::v", 320}};
    });
    changeOnDiskAfter(Step::preferencesCopy, 1, "status:com.h::h", PropertyList(45.0));
    EXPECT_EQ(errorOf([&] { table->restore(edit); }), ErrorCase::positionChanged);
    auto expected = standardTable();
    expected["status:com.b::b"] = PropertyList(70.0);
    expected["status:com.v::v"] = PropertyList(320.0);
    expected["status:com.h::h"] = PropertyList(45.0);
    EXPECT_EQ(tableOnDisk(), expected);
}

TEST_F(PositionTableGuardTest, RevealStopsWhenTheTableChangesBetweenItsReadings) {
    changeOnDiskAfter(Step::preferencesCopy, 1, "status:com.b::b", PropertyList(160.0));
    EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionChanged);
    EXPECT_EQ(tableOnDisk(), standardWith("status:com.b::b", PropertyList(160.0)));
    EXPECT_FALSE(table->shelfRecovery());
}

// A reveal whose write fails is undone at once, not only at the next launch.
TEST_F(PositionTableGuardTest, FailedRevealIsUndoneInTheSameRun) {
    // The write reaches the file and still reports failure.
    failFromTheWrite({Failure::afterEffect});
    EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionAccess);
    EXPECT_EQ(tableOnDisk(), standardTable());
    EXPECT_FALSE(table->shelfRecovery());
    EXPECT_NO_THROW(table->edit([](const auto&) { return nothing; }));
}

TEST_F(PositionTableGuardTest, RecordStaysWhenItsRemovalCannotBeSaved) {
    reveal();
    const auto record = defaults->data(MenuBarPositionTable::shelfRecoveryKey);
    faults->failStep(Step::defaultsSynchronize, faults->count(Step::defaultsSynchronize));
    EXPECT_EQ(errorOf([&] { table->restoreShelfItem(); }), ErrorCase::positionAccess);
    EXPECT_EQ(tableOnDisk(), standardTable());
    EXPECT_EQ(defaults->data(MenuBarPositionTable::shelfRecoveryKey), record);

    // Nothing is left to undo; the next attempt only removes the record.
    table->restoreShelfItem();
    EXPECT_FALSE(table->shelfRecovery());
    EXPECT_EQ(tableOnDisk(), standardTable());
}

TEST_F(PositionTableGuardTest, RevealNeedsTheFileOpenForUpdating) {
    faults->failStep(Step::fileOpenForUpdating, sim::SimFaults::always);
    EXPECT_EQ(errorOf([&] { reveal(); }), ErrorCase::positionAccess);
    EXPECT_EQ(tableOnDisk(), standardTable());
    EXPECT_FALSE(table->shelfRecovery());
}

}  // namespace
}  // namespace quorvane
