// The simulated user defaults: what a synchronisation writes is what a later run reads, a
// planted link is never written through, and a synchronisation that cannot read its file back
// keeps every value and says it failed.

#include "sim/files/SimUserDefaults.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/files/HomeFolder.h"
#include "sim/files/SimFaults.h"

namespace quorvane::sim {
namespace {

namespace fs = std::filesystem;

// Each test passes the same name with the same home folder, so a second SimUserDefaults made from
// them meets the file the first one left.
constexpr const char* bundle = "com.quorvane.Quorvane";

class SimUserDefaultsTest : public testing::Test {
  protected:
    std::string readText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Both members live as long as one test, so instances made one after another share the folder
    // on disk and the fault counts.
    HomeFolder home = HomeFolder::temporary();
    SimFaults faults;
};

TEST_F(SimUserDefaultsTest, WhatASynchronisationWritesALaterRunReads) {
    {
        // The inner scope ends this instance before the next is made, so nothing but the file can
        // carry a value over. Its end must not write either, or "afterwards" would turn up later.
        SimUserDefaults defaults(home.path(), bundle, faults);
        defaults.set("hasShownLayoutEditor", PropertyList(true));
        ASSERT_TRUE(defaults.synchronize());
        defaults.set("afterwards", PropertyList(std::string("lost")));
    }
    SimUserDefaults later(home.path(), bundle, faults);
    EXPECT_TRUE(later.boolean("hasShownLayoutEditor"));
    EXPECT_FALSE(later.object("afterwards")) << "set after it, never written";
}

TEST_F(SimUserDefaultsTest, APlantedLinkIsNotWrittenThrough) {
    SimUserDefaults defaults(home.path(), bundle, faults);
    ASSERT_TRUE(defaults.synchronize());  // the folder and file exist
    const fs::path victim = home.path() / "victim";
    std::ofstream(victim) << "keep";
    // The link takes the defaults file's name plus ".tmp-" and this process's id, for example
    // ".tmp-4242" for id 4242. If the class wrote under another temporary name, the test would
    // pass without meeting the link.
    const fs::path planted = defaults.file().string() + ".tmp-" + std::to_string(::getpid());
    fs::create_symlink(victim, planted);

    // A new value gives the synchronisation something to write, and the last check finds it in the
    // real file.
    defaults.set("menuBarShelfRecovery", PropertyList(PropertyList::Data{1, 2, 3}));
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(readText(victim), "keep");
    SimUserDefaults later(home.path(), bundle, faults);
    EXPECT_EQ(later.data("menuBarShelfRecovery"), (PropertyList::Data{1, 2, 3}));
}

TEST_F(SimUserDefaultsTest, AFailedReadBackKeepsTheValuesAndFails) {
    SimUserDefaults defaults(home.path(), bundle, faults);
    defaults.set("kept", PropertyList(std::string("on disk")));
    ASSERT_TRUE(defaults.synchronize());
    defaults.set("fresh", PropertyList(std::string("in memory")));

    // The steps count from zero, so the number already taken is the index of the next one: after
    // one read-back the count is 1 and step 1 fails. Later read-backs succeed again.
    faults.failStep(SimStep::defaultsReadBack, faults.count(SimStep::defaultsReadBack));
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.object("kept"), PropertyList(std::string("on disk")));
    EXPECT_EQ(defaults.object("fresh"), PropertyList(std::string("in memory")));

    EXPECT_TRUE(defaults.synchronize()) << "the next one reads back";
    EXPECT_EQ(defaults.object("fresh"), PropertyList(std::string("in memory")));
}

TEST_F(SimUserDefaultsTest, AnUnreadableFileFailsTheSynchronisationWithoutLosingValues) {
    SimUserDefaults defaults(home.path(), bundle, faults);
    // Nothing has been synchronised yet, so the file's path is still free. Had a file been there,
    // create_directories would throw.
    defaults.set("kept", PropertyList(std::string("value")));
    // The file's place is taken by a folder: nothing can be written there.
    fs::create_directories(defaults.file() / "inside");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.object("kept"), PropertyList(std::string("value")));
}

}  // namespace
}  // namespace quorvane::sim
