// `quorvane positions` as a user runs it, against a simulated home folder.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "layout/PositionTableFixture.h"
#include "support/ChildProcess.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// The child process shares only files with the fixture, so a test sets up the simulated home on
// disk first and then judges the command by its exit status and output alone.
class PositionsCommandTest : public test::PositionTableFixture {
  protected:
    test::ChildResult run(std::vector<std::string> arguments = {}) {
        // `env` sets both variables for this child only and leaves the test's own environment
        // alone. LANG=C keeps the messages compared below independent of the machine's language.
        std::vector<std::string> command = {"env", "QUORVANE_HOME=" + home.string(), "LANG=C",
                                            QUORVANE_BINARY, "positions"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test::runChild(command);
    }
};

// Quorvane's own entries, a spacer among them, are in no section.
TEST_F(PositionsCommandTest, PrintsTheTableLeftToRightWithSections) {
    auto positions = test::standardTable();
    // By weight alone 120 falls between the boundary at 100 and the toggle at 200, so "none" in
    // the output shows that ownership is decided before position.
    positions["status:com.quorvane.Quorvane::Segment-0"] = PropertyList(120.0);
    writeTable(positions);
    const auto result = run();
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(result.output,
              "status:com.h::h\t40\thidden\n"
              "status:com.quorvane.Quorvane::Boundary\t100\tnone\n"
              "status:com.quorvane.Quorvane::Segment-0\t120\tnone\n"
              "status:com.b::b\t150\tbetween\n"
              "status:com.quorvane.Quorvane::Toggle\t200\tnone\n"
              "status:com.v::v\t300\tvisible\n"
              "module:clock\t400\tvisible\n");
}

TEST_F(PositionsCommandTest, ShowsAPendingShelfRevealAsItWillBeUndone) {
    reveal();
    // Taken after the reveal, so the comparison at the end shows that the command works out the
    // undone table for printing only and leaves the pending reveal in the file.
    const auto before = fileContents();
    const auto result = run();
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find("status:com.h::h\t40\thidden\n"), std::string::npos)
        << result.output;
    EXPECT_EQ(fileContents(), before);
}

// Without the anchors the direction cannot be read from the table: the system's usual one,
// smaller weights further right, as the clock's smallest weight sits at the right end.
TEST_F(PositionsCommandTest, WithoutAnchorsPrintsNoSectionsAndMalformedFilesFail) {
    const auto other = home / "other.plist";
    // Real and integer weights are mixed on purpose: 2.0 prints as "2", 3.5 keeps its fraction,
    // and the order runs from the largest weight to the smallest.
    PropertyList(PropertyList::Dictionary{
                     {"TrailingItemPreferredPositions",
                      PropertyList(PropertyList::Dictionary{{"b", PropertyList(2.0)},
                                                            {"module:clock", PropertyList(1)},
                                                            {"c", PropertyList(3.5)}})}})
        .writeFile(other, PropertyList::Format::binary);
    auto result = run({"--file", other.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(result.output, "c\t3.5\nb\t2\nmodule:clock\t1\n");

    // The temporary stream replaces the earlier contents and closes at the end of this statement,
    // so the child finds the whole text on disk. The table's key now holds a boolean where a
    // dictionary belongs.
    std::ofstream(other) << "<plist><dict><key>TrailingItemPreferredPositions</key><true/>";
    result = run({"--file", other.string()});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, strings.text("layout.error.positionFormat") + "\n");
}

// A file that cannot be read: which one, why, and (for the system's own) how to name another;
// never the application's request to allow access, which no command line can give.
TEST_F(PositionsCommandTest, ATableThatCannotBeReadIsNamedWithHowToGiveOne) {
    const auto folder = home / "folder";
    fs::create_directories(folder);
    const std::string hint =
        "Name a table file with --file PATH (the simulated home is $QUORVANE_HOME, or\n"
        "$HOME/.quorvane/home).\n";
    const auto line = [](const fs::path& file, const std::string& reason) {
        return "quorvane positions: cannot read the position table " + file.string() + " (" +
               reason + ")\n";
    };
    struct Case {
        std::string name;
        std::function<void()> prepare;
        std::vector<std::string> arguments;
        std::string expected;
    };
    // The order of the cases matters: the third removes the system's table, and the fourth needs
    // that path free to create a folder there. The hint is expected just where no --file was
    // given.
    const Case cases[] = {
        {"a folder named", [] {}, {"--file", folder.string()}, line(folder, "Is a directory")},
        {"a missing file named",
         [] {},
         {"--file", (home / "missing.plist").string()},
         line(home / "missing.plist", "No such file or directory")},
        {"no system table",
         [&] { fs::remove(tableFile); },
         {},
         line(tableFile, "No such file or directory") + hint},
        {"a folder in the system table's place",
         [&] { fs::create_directory(tableFile); },
         {},
         line(tableFile, "Is a directory") + hint},
    };
    for (const Case& c : cases) {
        // Run right before its own command, since the cases share one home folder and a later step
        // would spoil an earlier case.
        c.prepare();
        const auto result = run(c.arguments);
        EXPECT_EQ(result.exitStatus, 1) << c.name;
        EXPECT_EQ(result.output, c.expected) << c.name;
    }
}

TEST_F(PositionsCommandTest, ArgumentsItCannotFollowAreRefused) {
    // An option without its value, an option given twice and an unknown option. None of the named
    // files has to exist, because the arguments are refused before a table is read.
    const std::vector<std::string> cases[] = {
        {"--file"}, {"--file", "a", "--file", "b"}, {"--bogus"}};
    for (const auto& arguments : cases) {
        const auto result = run(arguments);
        // A status other than the 1 of an unreadable table, so a script can tell a wrong call from
        // a bad file.
        EXPECT_EQ(result.exitStatus, 64) << arguments.back();
        EXPECT_TRUE(result.output.starts_with("quorvane positions: ")) << result.output;
        EXPECT_TRUE(result.output.ends_with(" (quorvane positions --help shows the usage)\n"))
            << "one line, without the whole usage: " << result.output;
    }
}

}  // namespace
}  // namespace quorvane
