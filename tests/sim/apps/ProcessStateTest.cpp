/*
 * Checks how the simulation identifies real processes and keeps application records for them on
 * disk. The process table tests parse kernel stat lines and look up the test's own process. The
 * record tests turn a sample record into JSON and back, publish it below a temporary home, and
 * then change permissions, links and file names to see it refused. The last test joins both
 * halves: a record is live when its start ticks and program match what the process table tells
 * about the process with its identifier.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "sim/apps/ApplicationRecords.h"
#include "sim/apps/ProcessTable.h"
#include "sim/files/HomeFolder.h"

namespace quorvane::sim {
namespace {

namespace fs = std::filesystem;

// A program's name may itself hold spaces and parentheses, so the fields can be counted reliably
// only from the last closing one.
TEST(ProcessTableTest, StatLinesAreReadAfterTheLastParenthesis) {
    struct Case {
        std::string line;
        std::optional<KernelProcess> expected;
    };
    // The fields after the state and the parent. They place 123456 in field 22, which Linux
    // defines as the start time in clock ticks since boot.
    const std::string tail = " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 123456 0 0";
    const std::string plain = "42 (cat) S 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 123456 0 0";
    // The name here is "a (b)) c". Cutting at the first closing parenthesis would leave ") c) Z
    // 9", while cutting at the last gives state Z and parent 9.
    const std::string odd = "43 (a (b)) c) Z 9" + tail;
    // The refused lines each break one thing: too few fields, no parentheses, a process identifier
    // or start time that is no number, and a state of two letters.
    const Case cases[] = {
        {plain, KernelProcess{42, 7, 'S', 123456}},
        {odd, KernelProcess{43, 9, 'Z', 123456}},
        {"44 (short) S 1 0 0", std::nullopt},
        {"45 cat S 1" + tail, std::nullopt},
        {"x (cat) S 1" + tail, std::nullopt},
        {"46 (cat) S 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 soon 0 0", std::nullopt},
        {"47 (cat) SS 1" + tail, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = ProcessTable::parseStat(c.line);
        // Stops at a mismatch, because expected is dereferenced below whenever the line was
        // parsed.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.line;
        if (parsed) {
            EXPECT_EQ(parsed->pid, c.expected->pid) << c.line;
            EXPECT_EQ(parsed->parent, c.expected->parent) << c.line;
            EXPECT_EQ(parsed->state, c.expected->state) << c.line;
            EXPECT_EQ(parsed->startTicks, c.expected->startTicks) << c.line;
        }
    }
    // State Z is a zombie: it has exited and stays in the table until its parent collects it, so
    // it counts as ended.
    EXPECT_TRUE(ProcessTable::parseStat(odd)->hasEnded());
}

TEST(ProcessTableTest, ThisProcessIsFoundWithItsParentExecutableAndStart) {
    const auto self = ProcessTable::process(::getpid());
    ASSERT_TRUE(self);
    EXPECT_EQ(self->parent, ::getppid());
    EXPECT_FALSE(self->hasEnded());
    EXPECT_EQ(ProcessTable::executable(::getpid()), fs::read_symlink("/proc/self/exe").string());
    const auto started = ProcessTable::startDate(*self);
    ASSERT_TRUE(started);
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The date is worked out from ticks, so a second of slack is allowed. The lower bound catches
    // a wrong origin, such as seconds since boot taken for seconds since 1970.
    EXPECT_LE(*started, now + 1);
    EXPECT_GT(*started, now - 24 * 3600);
    EXPECT_FALSE(ProcessTable::process(0));
    EXPECT_FALSE(ProcessTable::executable(-5));
}

// The start ticks and program are made up, so this record can be stored and read back but
// describes no running process. Tests of live records replace both.
ApplicationRecord settingsRecord(std::int32_t pid) {
    ApplicationRecord record;
    record.pid = pid;
    record.startTicks = 987654;
    record.program = "/opt/quorvane";
    record.bundleIdentifier = "com.apple.systempreferences";
    record.name = "System Settings";
    record.bundlePath = "/System/Applications/System Settings.app";
    record.executablePath = record.bundlePath + "/Contents/MacOS/System Settings";
    record.launchDate = 1749945600.37;
    record.hidden = true;
    record.activations = 2;
    record.unhides = 1;
    return record;
}

TEST(ApplicationRecordTest, JsonKeepsEveryFieldAndTheExactLaunchDate) {
    // Short decimal output would lose some of these: 0.1 + 0.2 needs 17 significant digits,
    // 0.30000000000000004. The name is cleared as well, to show that a missing one stays missing.
    for (const double date : {1749945600.37, 1e9 + 1.0 / 3, 1749945600.0, 0.1 + 0.2}) {
        ApplicationRecord record = settingsRecord(321);
        record.launchDate = date;
        record.name.reset();
        const auto back = ApplicationRecord::fromJson(record.toJson());
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, record);
        // Comparing bits is stricter than ==, which treats 0.0 and -0.0 as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->launchDate),
                  std::bit_cast<std::uint64_t>(date));
    }
}

TEST(ApplicationRecordTest, TextNotInTheRecordsFormIsRefused) {
    const std::string good = settingsRecord(321).toJson();
    // The search text must match toJson's spelling and spacing exactly. If it is not found,
    // replace throws std::out_of_range, so a case cannot quietly test the unedited text.
    auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The large identifier is 2^32, which would become 0 if cut to 32 bits, so the range has to be
    // checked before narrowing.
    const std::string cases[] = {
        "",
        "[]",
        "{\"pid\": 1",
        replaced("\"pid\": 321", "\"pid\": -321"),
        replaced("\"pid\": 321", "\"pid\": 0"),
        replaced("\"pid\": 321", "\"pid\": 4294967296"),
        replaced("\"hidden\": true", "\"hidden\": 1"),
        replaced("\"launchDate\": 1749945600.37", "\"launchDate\": \"soon\""),
        replaced("\"startTicks\": 987654,", ""),
        replaced("\"bundleIdentifier\": \"com.apple.systempreferences\"",
                 "\"bundleIdentifier\": 5"),
    };
    for (const std::string& text : cases) {
        EXPECT_FALSE(ApplicationRecord::fromJson(text)) << text;
    }
    // The unedited text is accepted, which ties the refusals above to the edits.
    EXPECT_TRUE(ApplicationRecord::fromJson(good));
}

TEST(ApplicationRecordsTest, PublishedRecordsAreReadBackFromPrivateFiles) {
    HomeFolder home = HomeFolder::temporary();
    const ApplicationRecords records(home.path() / "applications");
    const ApplicationRecord record = settingsRecord(321);
    // The folder does not exist yet in the new home; publishing creates it along with the file.
    ASSERT_TRUE(records.publish(record));
    EXPECT_EQ(records.stored(321), record);
    struct stat status {};
    ASSERT_EQ(::stat(records.file(321).c_str(), &status), 0);
    // The mask drops the file type bits that st_mode also holds and leaves the permissions.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(records.folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(records.folder()), fs::directory_iterator()), 1);
    records.remove(321);
    EXPECT_FALSE(records.stored(321));
}

TEST(ApplicationRecordsTest, FoldersAndFilesOthersCouldChangeAreNeitherReadNorWritten) {
    HomeFolder home = HomeFolder::temporary();
    const ApplicationRecords records(home.path() / "applications");
    ASSERT_TRUE(records.publish(settingsRecord(321)));

    ::chmod(records.file(321).c_str(), 0644);
    EXPECT_FALSE(records.stored(321)) << "a file others may read";
    ::chmod(records.file(321).c_str(), 0600);
    // Readable again once the mode is restored, so the refusal came from the mode and not from a
    // lost record.
    ASSERT_TRUE(records.stored(321));

    ::chmod(records.folder().c_str(), 0755);
    EXPECT_FALSE(records.stored(321)) << "a folder others may enter";
    // The folder's mode is checked before writing as well as before reading.
    EXPECT_FALSE(records.publish(settingsRecord(322)));
    ::chmod(records.folder().c_str(), 0700);

    // A link in place of the file is not followed, whatever it points to.
    fs::copy_file(records.file(321), home.path() / "elsewhere.json");
    ::chmod((home.path() / "elsewhere.json").c_str(), 0600);
    fs::create_symlink(home.path() / "elsewhere.json", records.file(323));
    EXPECT_FALSE(records.stored(323));

    // A link in place of the folder.
    fs::create_directory_symlink(records.folder(), home.path() / "linked");
    // The link leads to the folder that was just accepted, with a valid record 321 in it, so being
    // a link is the sole reason for refusal.
    const ApplicationRecords linked(home.path() / "linked");
    EXPECT_FALSE(linked.stored(321));
    EXPECT_FALSE(linked.publish(settingsRecord(324)));

    // A record filed under another process's identifier.
    fs::copy_file(records.file(321), records.file(325));
    // The content is a valid record for 321 under the file name of 325. The two identifiers have
    // to agree.
    EXPECT_FALSE(records.stored(325));
}

TEST(ApplicationRecordsTest, ARecordSpeaksOnlyForTheProcessThatStartedThenWithThatProgram) {
    HomeFolder home = HomeFolder::temporary();
    const ApplicationRecords records(home.path() / "applications");
    const auto self = ProcessTable::process(::getpid());
    ASSERT_TRUE(self);
    ApplicationRecord record = settingsRecord(::getpid());
    // The kernel reuses process identifiers, so the start ticks are needed to tell this process
    // from an earlier one with the same number.
    record.startTicks = self->startTicks;
    record.program = *ProcessTable::executable(::getpid());
    ASSERT_TRUE(records.publish(record));
    EXPECT_EQ(records.live(::getpid()), record);
    EXPECT_EQ(records.allLive(), std::vector{record});

    record.startTicks += 1;  // an earlier process with this identifier
    // Publishing still succeeds, because whether a record fits a running process is judged when
    // live records are read.
    ASSERT_TRUE(records.publish(record));
    EXPECT_FALSE(records.live(::getpid()));
    EXPECT_TRUE(records.allLive().empty());

    // The ticks are put right again, so the program is the one thing that does not match.
    record.startTicks -= 1;
    record.program = "/usr/bin/other";
    ASSERT_TRUE(records.publish(record));
    EXPECT_FALSE(records.live(::getpid()));
}

}  // namespace
}  // namespace quorvane::sim
