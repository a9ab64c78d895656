// Replacing a file's contents in one step, and never through a name planted beside it.

#include "base/FileContents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder, named after the process and the test so that parallel runs stay
// apart.
class FileReplacementTest : public testing::Test {
  protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("quorvane-replace-" + std::to_string(::getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids recur, so an aborted run may have left a folder of this name.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    static void write(const fs::path& path, std::string_view text) {
        replaceFileContents(
            path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // A file that cannot be opened reads as "", which differs from every text expected here.
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Sorted because a directory is iterated in no specified order; folders and links are listed
    // too.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            found.push_back(entry.path().filename().string());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder;
};

TEST_F(FileReplacementTest, ReplacesTheContentsOwnerOnlyAndLeavesNothingBeside) {
    const fs::path file = folder / "settings.plist";
    write(file, "first");
    // The first write created the file, so this one goes over an existing one.
    write(file, "second");
    EXPECT_EQ(contents(file), "second");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // The mask drops the file type bits; 0600 is read and write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"settings.plist"});
}

TEST_F(FileReplacementTest, ALinkPlantedAtTheFileOrBesideItIsNeverFollowed) {
    const fs::path victim = folder / "victim";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the links are made.
    std::ofstream(victim) << "keep";
    const fs::path file = folder / "settings.plist";
    // Where a writer with predictable names would put its temporary file.
    for (const auto& name :
         {std::string("settings.plist.tmp-") + std::to_string(::getpid()),
          std::string("settings.plist.tmp"), std::string("settings.plist.new")}) {
        fs::create_symlink(victim, folder / name);
    }
    fs::create_symlink(victim, file);

    write(file, "written");
    EXPECT_EQ(contents(victim), "keep");
    // Needed beside the next check: reading through a surviving link would also give "written" if
    // the victim had been overwritten.
    EXPECT_FALSE(fs::is_symlink(file)) << "the link itself is replaced";
    EXPECT_EQ(contents(file), "written");
}

TEST_F(FileReplacementTest, AFailureLeavesTheOldFileAndNoTemporaryOne) {
    const fs::path file = folder / "settings.plist";
    write(file, "old");
    // The replacement cannot take a folder's place.
    const fs::path occupied = folder / "occupied";
    fs::create_directories(occupied / "inside");
    EXPECT_THROW(write(occupied, "new"), FileReplacementError);
    // Fails for another reason: the parent folder does not exist.
    EXPECT_THROW(write(folder / "missing" / "settings.plist", "new"), FileReplacementError);
    EXPECT_EQ(contents(file), "old");
    // Also shows that `missing` was not created.
    EXPECT_EQ(names(), (std::vector<std::string>{"occupied", "settings.plist"}));
}

}  // namespace
}  // namespace quorvane
