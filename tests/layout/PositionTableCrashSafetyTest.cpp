// For every step of a guarded edit and of a shelf reveal: a failure there, or the process ending
// there, leaves a table that the undo (restore, or restoreShelfItem at the next launch) brings
// back to the original weights; a key someone else changed meanwhile is left alone; the file's
// other entries survive every write.

#include <gtest/gtest.h>

#include "items/NativeMenuError.h"
#include "layout/PositionTableFixture.h"

namespace quorvane {
namespace {

using test::standardTable;
using Failure = sim::SimFaults::Failure;

const PositionTable change = {{"status:com.b::b", 70}, {"status:com.v::v", 320}};

MenuBarPositionTable::Edit expectedEdit() {
    return {{{"status:com.b::b", PropertyList(150.0)}, {"status:com.v::v", PropertyList(300.0)}},
            {{"status:com.b::b", PropertyList(70.0)}, {"status:com.v::v", PropertyList(320.0)}}};
}

class PositionTableCrashSafetyTest : public test::PositionTableFixture {
  protected:
    // Runs `operation` once without faults and answers how many steps it took.
    std::size_t stepsOf(const std::function<void()>& operation) {
        const auto before = faults->stepCount();
        operation();
        const auto steps = faults->stepCount() - before;
        writeTable(standardTable());
        std::filesystem::remove(defaults->file());
        launch();
        return steps;
    }

    void editTable() {
        table->edit([](const auto&) { return change; });
    }

    // What a later run does to undo an edit whose process may have died: restore with the edit
    // the caller meant to make.
    void undoEdit() {
        launch();
        table->restore(expectedEdit());
    }
    void undoReveal() {
        launch();
        table->restoreShelfItem();
        EXPECT_FALSE(defaults->object(MenuBarPositionTable::shelfRecoveryKey));
    }

    void runWithDeath(std::size_t step, const std::function<void()>& operation) {
        faults->dieAfterStep(step);
        try {
            operation();
        } catch (const sim::ProcessDeath&) {
        } catch (const NativeMenuError&) {
        }
    }
};

TEST_F(PositionTableCrashSafetyTest, EditEndedAtAnyStepIsUndoneByRestore) {
    const auto steps = stepsOf([&] { editTable(); });
    ASSERT_GT(steps, 5u);
    for (std::size_t step = 0; step < steps; ++step) {
        runWithDeath(step, [&] { editTable(); });
        undoEdit();
        EXPECT_EQ(tableOnDisk(), standardTable()) << "after step " << step;
        expectOtherEntriesIntact();
        writeTable(standardTable());
        launch();
    }
}

TEST_F(PositionTableCrashSafetyTest, EditFailingAtAnySynchronizationLeavesTheOriginal) {
    const std::size_t synchronizations = 5;  // two readings, the write, its read-back, spare
    for (std::size_t occurrence = 0; occurrence < synchronizations; ++occurrence) {
        for (const auto failure : {Failure::beforeEffect, Failure::afterEffect}) {
            faults->failStep(sim::SimStep::preferencesSynchronize, occurrence, failure);
            try {
                editTable();
            } catch (const NativeMenuError&) {
            }
            undoEdit();
            EXPECT_EQ(tableOnDisk(), standardTable()) << occurrence;
            expectOtherEntriesIntact();
            writeTable(standardTable());
            launch();
        }
    }
}

TEST_F(PositionTableCrashSafetyTest, KeyChangedByAnotherWriterAfterTheWriteIsLeftAlone) {
    const auto steps = stepsOf([&] { editTable(); });
    for (std::size_t step = 0; step < steps; ++step) {
        bool written = false;
        faults->setStepHook([&](sim::SimStep kind, std::size_t index) {
            // Once our values are on disk, someone else moves V.
            if (!written && kind == sim::SimStep::preferencesSynchronize &&
                tableOnDisk().at("status:com.v::v") == PropertyList(320.0)) {
                written = true;
                setOnDisk("status:com.v::v", PropertyList(777.0));
            }
            if (index == step) {
                throw sim::ProcessDeath{kind, index};
            }
        });
        try {
            editTable();
        } catch (const sim::ProcessDeath&) {
        } catch (const NativeMenuError&) {
        }
        undoEdit();
        auto expected = standardTable();
        if (written) {
            expected["status:com.v::v"] = PropertyList(777.0);
        }
        EXPECT_EQ(tableOnDisk(), expected) << "after step " << step;
        expectOtherEntriesIntact();
        writeTable(standardTable());
        launch();
    }
}

TEST_F(PositionTableCrashSafetyTest, RevealEndedAtAnyStepIsUndoneAtTheNextLaunch) {
    const auto steps = stepsOf([&] { reveal(); });
    ASSERT_GT(steps, 5u);
    for (std::size_t step = 0; step < steps; ++step) {
        runWithDeath(step, [&] { reveal(); });
        undoReveal();
        EXPECT_EQ(tableOnDisk(), standardTable()) << "after step " << step;
        expectOtherEntriesIntact();
        writeTable(standardTable());
        std::filesystem::remove(defaults->file());
        launch();
    }
}

TEST_F(PositionTableCrashSafetyTest, RevealFailingAtAnySynchronizationIsUndone) {
    for (const auto kind :
         {sim::SimStep::preferencesSynchronize, sim::SimStep::defaultsSynchronize}) {
        for (std::size_t occurrence = 0; occurrence < 5; ++occurrence) {
            for (const auto failure : {Failure::beforeEffect, Failure::afterEffect}) {
                faults->failStep(kind, occurrence, failure);
                try {
                    reveal();
                } catch (const NativeMenuError&) {
                }
                undoReveal();
                EXPECT_EQ(tableOnDisk(), standardTable()) << describe(kind) << " " << occurrence;
                expectOtherEntriesIntact();
                writeTable(standardTable());
                std::filesystem::remove(defaults->file());
                launch();
            }
        }
    }
}

}  // namespace
}  // namespace quorvane
