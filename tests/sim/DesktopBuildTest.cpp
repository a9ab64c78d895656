/*
 * Builds simulated desktops from a one-application scenario and checks which process identifier
 * this application gets and what a refused build leaves behind. By default the identifier is a
 * fixed one; forcing it to 500 through the options collides with the scenario's application and
 * must raise a ScenarioError. To see leftovers, a scope object points TMPDIR at an empty folder
 * before a desktop is built and restores the variable afterwards.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "sim/SimTestSupport.h"
#include "sim/apps/ProcessIdentifiers.h"

namespace quorvane::sim::test {
namespace {

// Points the temporary folder at a fresh folder of its own while it lives.
class TemporaryFolderScope {
  public:
    TemporaryFolderScope() {
        // A writable array, because mkdtemp replaces the X characters in place; the result is the
        // folder's real name.
        char pattern[] = "/tmp/quorvane-tmpdir-XXXXXX";
        EXPECT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        if (const char* old = std::getenv("TMPDIR")) {
            // Copied before setenv runs, which may invalidate the pointer from getenv. It stays
            // empty if the variable was unset, so the destructor can unset it again.
            previous_ = old;
        }
        ::setenv("TMPDIR", folder_.c_str(), 1);
    }
    ~TemporaryFolderScope() {
        if (previous_) {
            ::setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
        std::filesystem::remove_all(folder_);
    }
    bool isEmpty() const { return std::filesystem::is_empty(folder_); }

  private:
    std::filesystem::path folder_;
    std::optional<std::string> previous_;
};

constexpr std::string_view oneApplication = R"({
  "screens": [ { "frame": [0, 0, 1000, 700] } ],
  "applications": [ { "name": "Tools", "pid": 500, "extras": [ { "identifier": "t" } ] } ]
})";

TEST(DesktopBuildTest, ThisApplicationHasAFixedIdentifierOfItsOwn) {
    TaskEnvironment env;
    Desktop desktop(env.loop(), Scenario::parse(oneApplication));
    EXPECT_EQ(desktop.systemInfo().processIdentifier(), processIdentifiers::thisApplication);
    EXPECT_TRUE(desktop.workspace().runningApplication(processIdentifiers::thisApplication));
    EXPECT_EQ(desktop.workspace().runningApplication(500)->localizedName, "Tools");
}

TEST(DesktopBuildTest, ScenarioGivingThisApplicationsIdentifierAwayIsRefused) {
    TaskEnvironment env;
    Desktop::Options options;
    options.processIdentifier = 500;
    try {
        Desktop desktop(env.loop(), Scenario::parse(oneApplication), options);
        ADD_FAILURE() << "built a desktop with two processes of one identifier";
    } catch (const ScenarioError& error) {
        EXPECT_STREQ(error.what(),
                     "scenario.applications[0].pid: process identifier 500 is this application's");
    }
}

TEST(DesktopBuildTest, FailedBuildLeavesNoTemporaryHomeBehind) {
    TaskEnvironment env;
    TemporaryFolderScope temporary;
    Desktop::Options options;
    options.processIdentifier = 500;
    EXPECT_THROW(Desktop(env.loop(), Scenario::parse(oneApplication), options), ScenarioError);
    EXPECT_TRUE(temporary.isEmpty());
    {
        // The inner block ends the desktop's life before the last check, which expects its home to
        // be gone.
        Desktop built(env.loop(), Scenario::parse(oneApplication));
        EXPECT_FALSE(temporary.isEmpty()) << "the home is made in the temporary folder";
    }
    EXPECT_TRUE(temporary.isEmpty());
}

}  // namespace
}  // namespace quorvane::sim::test
