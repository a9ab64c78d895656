// `quorvane positions` as a user runs it, against a simulated home folder.

#include <gtest/gtest.h>

#include <fstream>

#include "layout/PositionTableFixture.h"
#include "support/ChildProcess.h"

namespace quorvane {
namespace {

class PositionsCommandTest : public test::PositionTableFixture {
  protected:
    // env sets both variables for the child alone, so the test process keeps its own environment.
    // Extra arguments follow the subcommand name.
    test::ChildResult run(std::vector<std::string> arguments = {}) {
        std::vector<std::string> command = {"env", "QUORVANE_HOME=" + home.string(), "LANG=C",
                                            QUORVANE_BINARY, "positions"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return test::runChild(command);
    }
};

TEST_F(PositionsCommandTest, PrintsTheTableLeftToRightWithSections) {
    const auto result = run();
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    // Rows are sorted by weight, not by key. The anchors at 100 and 200 split the bar: 40 lies
    // left of Boundary and is hidden, 150 lies between, 300 and 400 lie right of Toggle and are
    // visible. The anchors themselves belong to no section.
    EXPECT_EQ(result.output,
              "status:com.h::h\t40\thidden\n"
              "status:com.quorvane.Quorvane::Boundary\t100\tnone\n"
              "status:com.b::b\t150\tbetween\n"
              "status:com.quorvane.Quorvane::Toggle\t200\tnone\n"
              "status:com.v::v\t300\tvisible\n"
              "module:clock\t400\tvisible\n");
}

TEST_F(PositionsCommandTest, ShowsAPendingShelfRevealAsItWillBeUndone) {
    reveal();
    const auto before = fileContents();
    const auto result = run();
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_NE(result.output.find("status:com.h::h\t40\thidden\n"), std::string::npos)
        << result.output;
    // Unchanged contents show that the 40 above was worked out for printing and not written back.
    EXPECT_EQ(fileContents(), before);
}

TEST_F(PositionsCommandTest, WithoutAnchorsPrintsNoSectionsAndMalformedFilesFail) {
    const auto other = home / "other.plist";
    // One weight is a real and the other an integer, and both must print without a fraction.
    PropertyList(PropertyList::Dictionary{{"TrailingItemPreferredPositions",
                                           PropertyList(PropertyList::Dictionary{
                                               {"b", PropertyList(2.0)}, {"a", PropertyList(1)}})}})
        .writeFile(other, PropertyList::Format::binary);
    auto result = run({"--file", other.string()});
    EXPECT_EQ(result.exitStatus, 0) << result.output;
    EXPECT_EQ(result.output, "a\t1\nb\t2\n");

    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the child opens the file.
    std::ofstream(other) << "<plist><dict><key>TrailingItemPreferredPositions</key><true/>";
    result = run({"--file", other.string()});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, strings.text("layout.error.positionFormat") + "\n");
}

}  // namespace
}  // namespace quorvane
