/*
 * Checks that the order of menu bar extras outlives a simulated desktop, by way of a property list
 * kept in the home folder. Tests build a desktop with startOver(), change the order by a drag or
 * by launching a late application, and compare both the labels shown and the keys read back from
 * disk. Before 27.0.0 a well-formed record wins over the scenario's order, and a malformed one is
 * passed over until the next change replaces it. For 27.0.0 the scenario's table decides and the
 * file stays untouched. A record planted by a test has to be on disk before startOver().
 */
#include "sim/files/KeptOrderFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/PropertyList.h"
#include "sim/SimTestSupport.h"
#include "sim/ThreeExtrasScenario.h"
#include "sim/files/HomeFolder.h"
#include "sim/files/SystemPaths.h"

namespace quorvane::sim::test {
namespace {

namespace fs = std::filesystem;
using OrderKeys = std::vector<std::string>;
using Labels = std::vector<std::string>;

// A key joins the bundle identifier of the application and, after the two colons, the identifier
// of the extra.
const std::string keyA = "status:com.example.tools::a";
const std::string keyB = "status:com.example.tools::b";
const std::string keyC = "status:com.example.tools::c";
// The extra of an application the scenario does not run.
const std::string keyX = "status:com.example.late::x";

// Before 27.0.0 the scenario keeps the three extras as B C A, from 27.0.0 on its table puts them
// as A B C.
std::string keptOrderScenario(std::string_view version) {
    // In "positions" a larger number lies further left: A at 3, B at 2 and C at 1 show as A B C.
    // "order" simply lists the keys from left to right.
    return threeExtrasScenario(
        version,
        version.starts_with("27")
            ? R"("positions": { ")" + keyA + R"(": 3, ")" + keyB + R"(": 2, ")" + keyC + R"(": 1 })"
            : R"("order": [")" + keyB + R"(", ")" + keyC + R"(", ")" + keyA + R"("])");
}

// Takes any property list, not just an array, so that the malformed cases can put a wrong type
// under the right name.
PropertyList recordOf(const PropertyList& keys) {
    return PropertyList(PropertyList::Dictionary{{"StatusItemOrder", keys}});
}

PropertyList keyList(const OrderKeys& keys) {
    PropertyList::Array list;
    for (const std::string& key : keys) {
        list.push_back(PropertyList(key));
    }
    return PropertyList(std::move(list));
}

class KeptOrderFileTest : public DesktopTest {
  protected:
    // The desktops go before their home.
    ~KeptOrderFileTest() override { desktop_.reset(); }

    void startOver(const fs::path& folder, std::string_view version = "15.3.0") {
        // The old desktop goes before the new one is built, so two never share a folder and the
        // new one can know the earlier order only from disk.
        desktop_.reset();
        Desktop::Options options;
        options.processIdentifier = ownPid;
        options.home = folder;
        desktop_ = std::make_unique<Desktop>(env.loop(),
                                             Scenario::parse(keptOrderScenario(version)), options);
        env.runUntilIdle();
    }

    // Command-drags C onto B's left edge: it lands left of B.
    void dragCLeftOfB() {
        // The drop point is one point inside B's left edge, so B C A becomes C B A.
        world().commandDrag(item("c").frame.center(), {item("b").frame.minX() + 1, 12});
        env.runUntilIdle();
    }

    // An application the scenario does not run starts, with the extra keyed `keyX`.
    void launchLate() {
        // The bundle identifier and the extra's identifier must together match `keyX`, or the
        // extra would not find the place recorded for it.
        ScenarioApplication late;
        late.name = "Late";
        late.bundleIdentifier = "com.example.late";
        ScenarioExtra extra;
        extra.identifier = "x";
        extra.title = "X";
        extra.width = 20;
        late.extras.push_back(extra);
        world().launch(late);
        env.runUntilIdle();
    }

    std::optional<OrderKeys> recorded(const fs::path& folder) const {
        // Reads the file afresh, so the result shows what reached the disk and not what the
        // desktop remembers. It is empty when there is no record.
        return KeptOrderFile(keptOrderFile(folder)).read();
    }

    static void writeRecord(const fs::path& folder, const PropertyList& root) {
        // A new home may lack the folder, and writing a file does not create its parent.
        fs::create_directories(keptOrderFile(folder).parent_path());
        root.writeFile(keptOrderFile(folder), PropertyList::Format::binary);
    }

    // Members of this class are destroyed before those of its base, where `desktop_` lives. That
    // is why the destructor above resets the desktop explicitly.
    HomeFolder home = HomeFolder::temporary();
};

TEST_F(KeptOrderFileTest, ADroppedOrderHoldsForADesktopBuiltLaterOnTheSameHome) {
    startOver(home.path());
    ASSERT_EQ(shownLabels(), (Labels{"B", "C", "A"}));
    EXPECT_FALSE(recorded(home.path())) << "nobody changed the order yet";

    dragCLeftOfB();
    ASSERT_EQ(shownLabels(), (Labels{"C", "B", "A"}));
    EXPECT_EQ(recorded(home.path()), (OrderKeys{keyC, keyB, keyA}));

    // The scenario still says B C A, so C B A can come only from the record.
    startOver(home.path());
    EXPECT_EQ(shownLabels(), (Labels{"C", "B", "A"}))
        << "the system kept it, whatever the scenario says";

    HomeFolder other = HomeFolder::temporary();
    startOver(other.path());
    EXPECT_EQ(shownLabels(), (Labels{"B", "C", "A"})) << "a new home starts with the scenario's";
}

TEST_F(KeptOrderFileTest, KeysJoiningTheOrderAreRecordedWithIt) {
    startOver(home.path());
    launchLate();
    // With no recorded place, X joins at the left end. That alone is enough to write a record,
    // without a drag.
    ASSERT_EQ(shownLabels(), (Labels{"X", "B", "C", "A"}));
    EXPECT_EQ(recorded(home.path()), (OrderKeys{keyX, keyB, keyC, keyA}));
}

TEST_F(KeptOrderFileTest, ARecordedKeyTheScenarioLacksKeepsItsPlaceAndAMissingOneJoinsAtTheLeft) {
    // X's application does not run yet; A is not recorded.
    writeRecord(home.path(), recordOf(keyList({keyX, keyC, keyB})));
    startOver(home.path());
    EXPECT_EQ(shownLabels(), (Labels{"A", "C", "B"})) << "A joins at the left end";
    EXPECT_EQ(recorded(home.path()), (OrderKeys{keyA, keyX, keyC, keyB}));

    launchLate();
    EXPECT_EQ(shownLabels(), (Labels{"A", "X", "C", "B"})) << "X finds the place it had";
}

TEST_F(KeptOrderFileTest, AMalformedRecordIsIgnoredAndReplacedByTheNextChange) {
    // The lists in these cases differ from the scenario's B C A, so a record accepted in part
    // would be noticed: skipping the 7 would show A C B, skipping the second C would show C B A.
    const struct {
        const char* name;
        std::optional<PropertyList> root;  // none: not a property list at all
    } cases[] = {
        {"not a property list", std::nullopt},
        {"not a dictionary", keyList({keyC, keyB, keyA})},
        {"the order not a list", recordOf(PropertyList(keyC))},
        {"a key not a text",
         recordOf(PropertyList(PropertyList::Array{PropertyList(keyA), PropertyList(7),
                                                   PropertyList(keyC), PropertyList(keyB)}))},
        {"a key twice", recordOf(keyList({keyC, keyB, keyC, keyA}))},
    };
    for (const auto& c : cases) {
        HomeFolder damaged = HomeFolder::temporary();
        if (c.root) {
            writeRecord(damaged.path(), *c.root);
        } else {
            fs::create_directories(keptOrderFile(damaged.path()).parent_path());
            // The temporary stream is closed at the end of this statement, so the text is on disk
            // before the desktop starts.
            std::ofstream(keptOrderFile(damaged.path())) << "C B A";
        }
        startOver(damaged.path());
        EXPECT_EQ(shownLabels(), (Labels{"B", "C", "A"})) << c.name << ": the scenario's order";

        dragCLeftOfB();
        EXPECT_EQ(shownLabels(), (Labels{"C", "B", "A"})) << c.name;
        EXPECT_EQ(recorded(damaged.path()), (OrderKeys{keyC, keyB, keyA})) << c.name;
        // `damaged` is destroyed at the end of this turn, and the desktop using it has to go
        // first.
        desktop_.reset();
    }
}

TEST_F(KeptOrderFileTest, ARecordThatCannotBeWrittenLeavesTheOrderInMemory) {
    // A folder is created at the very path of the record, so the file can be neither read nor
    // written there.
    fs::create_directories(keptOrderFile(home.path()));
    startOver(home.path());
    dragCLeftOfB();
    EXPECT_EQ(shownLabels(), (Labels{"C", "B", "A"}));
    EXPECT_TRUE(fs::is_directory(keptOrderFile(home.path()))) << "what is in the way stays";
}

TEST_F(KeptOrderFileTest, FromVersion27OnTheTableIsTheOrderAndTheRecordIsLeftAlone) {
    // The recorded order is the reverse of the table's A B C, so the labels show which of the two
    // was used. The late launch then adds a key, which in an earlier version would be written.
    writeRecord(home.path(), recordOf(keyList({keyC, keyB, keyA})));
    startOver(home.path(), "27.0.0");
    EXPECT_EQ(shownLabels(), (Labels{"A", "B", "C"}));
    launchLate();
    EXPECT_EQ(recorded(home.path()), (OrderKeys{keyC, keyB, keyA})) << "nor written";
}

}  // namespace
}  // namespace quorvane::sim::test
