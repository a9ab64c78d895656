/*
 * Checks which stored values are accepted as a journal and that an accepted one is stored again
 * unchanged. Reading gives either the whole map or nothing, so a caller never has to deal with
 * half a journal.
 */
#include <gtest/gtest.h>

#include "visibility/RecoveryJournal.h"

namespace quorvane {
namespace {

using Dictionary = PropertyList::Dictionary;

TEST(RecoveryJournalTest, AJournalIsReadWholeOrRefused) {
    // Takes two identifiers of its own, the usual one and the one it runs under, and must refuse
    // both as entries.
    const RecoveryJournal journal({"com.quorvane.Quorvane", "com.quorvane.Quorvane.beta"});
    struct Case {
        std::string name;
        std::string identifier;
        std::string label;
        bool valid;
    };
    // The system prefix is matched in any letter case but only up to its dot: "COM.APPLE.Safari"
    // is refused, while "com.applesauce.app" is accepted.
    const Case cases[] = {
        {"plain", "com.getdropbox.dropbox", "Dropbox", true},
        {"label with inner spaces and other scripts", "com.example.x", "Notes 笔记 +", true},
        {"system identifier", "com.apple.Safari", "Safari", false},
        {"system identifier in capitals", "COM.APPLE.Safari", "Safari", false},
        {"almost a system identifier", "com.applesauce.app", "Sauce", true},
        {"this application", "com.quorvane.Quorvane", "Quorvane", false},
        {"this application as running", "com.quorvane.Quorvane.beta", "Quorvane", false},
        {"empty identifier", "", "Dropbox", false},
        {"identifier with a trailing line break", "com.example.x\n", "X", false},
        {"empty label", "com.example.x", "", false},
        {"label with a leading space", "com.example.x", " X", false},
        {"label with a trailing no-break space", "com.example.x", "X\u00a0", false},
        {"label that is not UTF-8", "com.example.x", "Drop\xa5ox", false},
        {"label with an overlong encoding", "com.example.x", "\xc0\xaf", false},
        {"label with a longer overlong encoding", "com.example.x", "\xe0\x80\xaf", false},
        {"label with a surrogate", "com.example.x", "\xed\xa0\x80", false},
        {"label cut in a character", "com.example.x", "X\xe2\x82", false},
        {"identifier that is not UTF-8", "com.example.\xff", "X", false},
    };
    for (const Case& c : cases) {
        // A good entry stands beside the one under test, so a refusal shows that one bad entry
        // spoils the whole journal.
        const PropertyList stored(Dictionary{
            {"com.example.good", PropertyList("Good")},
            {c.identifier, PropertyList(c.label)},
        });
        const auto read = journal.read(stored);
        EXPECT_EQ(read.has_value(), c.valid) << c.name;
        if (read) {
            EXPECT_EQ(read->at(c.identifier), c.label) << c.name;
            // Storing what was read must give an equal value, with the good entry still in it.
            EXPECT_EQ(RecoveryJournal::stored(*read), stored) << c.name;
        }
    }
}

// Other types are refused at the top level and as labels alike, without being converted to text.
TEST(RecoveryJournalTest, OnlyADictionaryOfTextsIsAJournal) {
    const RecoveryJournal journal({"com.quorvane.Quorvane"});
    EXPECT_FALSE(journal.read(PropertyList(std::string("text"))));
    EXPECT_FALSE(journal.read(PropertyList(PropertyList::Array{PropertyList("a")})));
    EXPECT_FALSE(journal.read(PropertyList(Dictionary{{"com.example.x", PropertyList(true)}})));
    EXPECT_FALSE(journal.read(PropertyList(
        Dictionary{{"com.example.x", PropertyList(Dictionary{{"label", PropertyList("X")}})}})));
    const auto empty = journal.read(PropertyList(Dictionary{}));
    // An empty journal is valid, so the result has a value that holds no entries. This differs
    // from a refusal, which has no value.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(RecoveryJournal::stored(*empty)) << "an empty journal is removed, not stored";
}

}  // namespace
}  // namespace quorvane
