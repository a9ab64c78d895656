// Which items the shelf lists: readings of running applications only, remembered items made up
// from the position table, and the hidden row in the table's order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shelf/ShelfInventory.h"

namespace quorvane::test {
namespace {

using platform::RunningApplication;

// Every path ends in "run", which is the executable name expected of remembered items further
// down: "Mail" gives /Applications/Mail.app/Contents/MacOS/run.
RunningApplication app(std::int32_t pid, std::optional<std::string> bundle, std::string name) {
    RunningApplication result;
    result.processIdentifier = pid;
    result.bundleIdentifier = std::move(bundle);
    result.localizedName = std::move(name);
    // Built from the stored name, because the parameter has been moved from by this point.
    result.executableURL = "/Applications/" + *result.localizedName + ".app/Contents/MacOS/run";
    return result;
}

// An item as a reading would report it. Title and id are the same, so the tests can tell observed
// items from those made up from the table, whose ids begin with "saved-".
NativeMenuItem seen(std::string id, std::int32_t pid, std::optional<std::string> bundle,
                    std::optional<std::string> identifier, NativeMenuSection section, double x) {
    NativeMenuItem item;
    item.id = std::move(id);
    item.processID = pid;
    item.bundleIdentifier = std::move(bundle);
    item.appName = "App";
    item.title = item.id;
    item.accessibilityIdentifier = std::move(identifier);
    item.frame = Rect(x, 0, 20, 24);
    item.section = section;
    return item;
}

std::vector<std::string> ids(const std::vector<NativeMenuItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) {
        result.push_back(item.id);
    }
    return result;
}

// Has to stay above the table, whose initialiser uses it: constants like these are initialised in
// the order in which they are defined in the file.
const std::string own = "status:com.quorvane.Quorvane::";
// Weights run from left (high) to right (low): hidden above the boundary's 100.
const PositionTable table{
    {own + "Boundary", 100},
    {own + "Toggle", 50},
    {"status:com.example.mail::inbox", 300},
    {"status:com.example.mail::outbox", 200},
    {"status:com.example.sync::main", 250},
    {"status:Notes::pad", 150},
};

// Each application stands for one situation: Mail runs but was not seen, Sync was seen, Notes has
// no bundle identifier, and the last is this application itself. The positions stay unset, which
// is the case before the table; tests that need one add it.
ShelfInventory::Inputs baseInputs() {
    ShelfInventory::Inputs inputs;
    inputs.applications = {app(10, "com.example.mail", "Mail"), app(20, "com.example.sync", "Sync"),
                           app(30, std::nullopt, "Notes"),
                           app(40, "com.quorvane.Quorvane", "Quorvane")};
    inputs.observed = {
        seen("sync", 20, "com.example.sync", "main", NativeMenuSection::hidden, -500),
    };
    inputs.ownerNames = {"com.quorvane.Quorvane", "Quorvane"};
    inputs.mainBundleIdentifier = "com.quorvane.Quorvane";
    return inputs;
}

TEST(ShelfInventoryTest, BeforeTheTableOnlyTheReadingsHiddenSectionOfRunningApplications) {
    auto inputs = baseInputs();
    // "gone" belongs to process 99, which is not running, and "renamed" names another bundle than
    // the one process 20 runs, so both are left out entirely. "b" is kept but is not hidden, and
    // "c" matches although neither side has a bundle identifier.
    inputs.observed = {
        seen("a", 10, "com.example.mail", "inbox", NativeMenuSection::hidden, -900),
        seen("gone", 99, "com.example.gone", "x", NativeMenuSection::hidden, -800),
        seen("renamed", 20, "com.example.other", "main", NativeMenuSection::hidden, -700),
        seen("b", 10, "com.example.mail", "outbox", NativeMenuSection::visible, 900),
        seen("c", 30, std::nullopt, "pad", NativeMenuSection::hidden, -600),
    };
    const auto result = ShelfInventory::make(inputs);
    EXPECT_EQ(ids(result.all), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ids(result.hidden), (std::vector<std::string>{"a", "c"}));

    // Mail is the first application. Once it is terminated its items go too, which leaves only "c"
    // from Notes.
    inputs.applications[0].isTerminated = true;
    EXPECT_EQ(ids(ShelfInventory::make(inputs).hidden), (std::vector<std::string>{"c"}));
}

TEST(ShelfInventoryTest, RememberedItemsFillInWhatTheReadingMissedInTableOrder) {
    auto inputs = baseInputs();
    inputs.positions = table;
    const auto result = ShelfInventory::make(inputs);
    const std::string inbox = "saved-10-status:com.example.mail::inbox";
    const std::string outbox = "saved-10-status:com.example.mail::outbox";
    const std::string pad = "saved-30-status:Notes::pad";
    // Weights 300, 250 and 200 are all above the boundary's 100 and are listed from high to low,
    // so the observed "sync" lands between two remembered items. The pad at 150 would follow, but
    // Notes contributes nothing.
    EXPECT_EQ(ids(result.hidden), (std::vector<std::string>{inbox, "sync", outbox}));

    // inbox comes first in the hidden row but second here: the full list does not follow the order
    // of that row.
    const auto& remembered = result.all.at(1);
    EXPECT_EQ(remembered.id, inbox);
    EXPECT_EQ(remembered.processID, 10);
    EXPECT_EQ(remembered.bundleIdentifier, "com.example.mail");
    EXPECT_EQ(remembered.appName, "Mail");
    EXPECT_EQ(remembered.title, "inbox") << "two keys: each by its own part";
    EXPECT_EQ(remembered.accessibilityIdentifier, "inbox");
    // A remembered item was not seen, so it has an empty frame and no hidden section of its own.
    // It reaches the hidden row through its weight in the table.
    EXPECT_EQ(remembered.section, NativeMenuSection::otherDisplay);
    EXPECT_EQ(remembered.frame, Rect());
    EXPECT_EQ(remembered.executableName, "run");
    // Notes has no bundle identifier: no remembered items under its name either.
    for (const auto& item : result.all) {
        EXPECT_NE(item.id, pad) << "an application without a bundle identifier is skipped";
    }
}

// One departure from the base inputs. The change is applied to a fresh copy each time, so the
// cases do not affect one another, and the expected ids are in table order.
struct DoubtCase {
    std::string name;
    std::function<void(ShelfInventory::Inputs&)> change;
    std::vector<std::string> remembered;  // of Mail, process 10
};

TEST(ShelfInventoryTest, ApplicationsInDoubtContributeNoRememberedItems) {
    const std::string inbox = "saved-10-status:com.example.mail::inbox";
    const std::string outbox = "saved-10-status:com.example.mail::outbox";
    const DoubtCase cases[] = {
        {"plain", [](auto&) {}, {inbox, outbox}},
        {"bundle shared by two running applications",
         [](auto& in) { in.applications.push_back(app(11, "com.example.mail", "Mail 2")); },
         {}},
        {"an observed item without an identifier",
         [](auto& in) {
             // Without an identifier the seen item could be either inbox or outbox. Remembering
             // both might list one extra twice, so neither is made up.
             in.observed.push_back(
                 seen("m", 10, "com.example.mail", std::nullopt, NativeMenuSection::hidden, -1));
         },
         {}},
        {"an observed item whose key is not in the table",
         [](auto& in) {
             // The key for "drafts" is missing from the table, so the table does not match what
             // Mail shows now and its other keys are not used either.
             in.observed.push_back(
                 seen("m", 10, "com.example.mail", "drafts", NativeMenuSection::hidden, -1));
         },
         {}},
        {"an observed item covers its key",
         [](auto& in) {
             // Here the seen item matches a known key, so only that key is taken and outbox is
             // still remembered.
             in.observed.push_back(
                 seen("m", 10, "com.example.mail", "inbox", NativeMenuSection::hidden, -1));
         },
         {outbox}},
        {"this application's own bundle",
         [](auto& in) { in.ownerNames.insert("com.example.mail"); },
         {}},
        {"terminated", [](auto& in) { in.applications[0].isTerminated = true; }, {}},
    };
    for (const auto& c : cases) {
        auto inputs = baseInputs();
        inputs.positions = table;
        c.change(inputs);
        std::vector<std::string> remembered;
        for (const auto& item : ShelfInventory::make(inputs).all) {
            // The observed "m" belongs to process 10 as well; the prefix is what separates it from
            // the remembered items being counted.
            if (item.processID == 10 && item.id.starts_with("saved-")) {
                remembered.push_back(item.id);
            }
        }
        EXPECT_EQ(remembered, c.remembered) << c.name;
    }
}

TEST(ShelfInventoryTest, NamePrefixOnlyForANameNoOtherRunningApplicationShares) {
    // The key carries the application's name in place of a bundle identifier, so it can be matched
    // to a process only by name.
    const PositionTable byName{
        {own + "Boundary", 100}, {own + "Toggle", 50}, {"status:Clipper::clip", 200}};
    auto inputs = baseInputs();
    inputs.positions = byName;
    inputs.applications.push_back(app(50, "com.example.clipper", "Clipper"));
    const auto single = ShelfInventory::make(inputs);
    // The other hidden item is the observed "sync". It has no key in this table and is still
    // listed.
    ASSERT_EQ(single.hidden.size(), 2u);
    EXPECT_EQ(single.hidden.back().id, "saved-50-status:Clipper::clip");
    EXPECT_EQ(single.hidden.back().title, "Clipper") << "one key: named after the application";

    // A different bundle, but the same name: "status:Clipper::clip" could now belong to process 50
    // or 51, so no remembered item is made for either.
    inputs.applications.push_back(app(51, "com.example.clipper2", "Clipper"));
    for (const auto& item : ShelfInventory::make(inputs).all) {
        EXPECT_FALSE(item.id.starts_with("saved-")) << item.id;
    }
}

TEST(ShelfInventoryTest, AnUnorderableTableFallsBackToTheReadingsHiddenSection) {
    auto inputs = baseInputs();
    // With neither the boundary nor the toggle in the table, a weight of 300 says nothing about
    // being hidden. The reading's own section decides, so only "sync" is listed and inbox is not.
    inputs.positions = PositionTable{{"status:com.example.mail::inbox", 300}};  // no anchors
    const auto result = ShelfInventory::make(inputs);
    EXPECT_EQ(ids(result.hidden), (std::vector<std::string>{"sync"}));
}

}  // namespace
}  // namespace quorvane::test
