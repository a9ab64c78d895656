/*
 * Checks the pieces that let one process run a session in another and learn how it went. Arguments
 * are encoded into words and parsed back, a report is encoded, sent through a pipe and decoded,
 * and the reported ending is held against the status waitpid gives. Input lines carry a line
 * number, so that a later process can go on where an earlier one stopped. The cases use real pipes
 * and forked children, and each sets up its own, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/InputLines.h"
#include "cli/SessionArguments.h"
#include "cli/SessionReport.h"

namespace quorvane::cli::test {
namespace {

using Ending = SessionReport::Ending;

// The views point into `words` and own nothing. Passing a temporary, as in
// parse(views(given.encode())), works because the temporary lives until the end of the full
// expression, after parse has returned.
std::vector<std::string_view> views(const std::vector<std::string>& words) {
    return {words.begin(), words.end()};
}

TEST(SessionReportTest, ArgumentsOfAnyKindPassWhole) {
    SessionReport report;
    report.ending = Ending::relaunched;
    report.status = 65;
    report.nextLine = 12;
    report.screenshotsTaken = 3;
    report.processIdentifier = 4243;
    // An empty word and a bare "--" would be lost or misread by an encoding that skipped empty
    // fields or took "--" as its end.
    report.arguments = {"--reopen-layout-editor", "", "two words", "--"};

    const auto read = SessionReport::decode(report.encode());

    ASSERT_TRUE(read);
    EXPECT_EQ(read->ending, Ending::relaunched);
    EXPECT_EQ(read->status, 65);
    EXPECT_EQ(read->nextLine, 12);
    EXPECT_EQ(read->screenshotsTaken, 3);
    EXPECT_EQ(read->processIdentifier, 4243);
    EXPECT_EQ(read->arguments, report.arguments);
}

// A process that died while writing its report did not say how it ended.
TEST(SessionReportTest, WhatIsNotAWholeReportIsNone) {
    SessionReport report;
    report.ending = Ending::crashed;
    const std::string whole = report.encode();
    // Fields end with a NUL byte. The texts are, in order: nothing, a report short of its last
    // byte, the first field alone, an unknown word for the ending, and an "x" put in as the second
    // field, which pushes the later ones back by one.
    for (const std::string& text :
         {std::string(), whole.substr(0, whole.size() - 1), whole.substr(0, whole.find('\0') + 1),
          "sleeping" + whole.substr(whole.find('\0')),
          whole.substr(0, whole.find('\0') + 1) + "x" + whole.substr(whole.find('\0', 1))}) {
        EXPECT_FALSE(SessionReport::decode(text)) << text;
    }
}

// Sending and receiving happen one after the other on a single thread, so the report has to fit in
// the pipe's buffer; a larger one would block in send() with nobody reading.
TEST(SessionReportTest, GoesThroughAPipeWhole) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    SessionReport report;
    report.ending = Ending::quit;
    report.nextLine = 7;
    ASSERT_TRUE(report.send(ends[1]));

    const auto read = SessionReport::receive(ends[0]);
    close(ends[0]);

    ASSERT_TRUE(read);
    EXPECT_EQ(read->ending, Ending::quit);
    EXPECT_EQ(read->nextLine, 7);
}

// How a real child process ended, as waitpid gives it.
int endOf(void (*body)()) {
    // The body is a plain function pointer, so only lambdas without captures can be passed. The
    // result is the raw wait status, which holds either an exit code or a signal, not the exit
    // code itself.
    const pid_t child = fork();
    if (child == 0) {
        body();
        // _exit leaves without running the exit handlers or flushing the buffers copied from the
        // parent, so the child neither repeats output nor goes on with the remaining tests.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// The report `ended` keeps its default ending and must match both the way of ending and the code:
// 65 fits, 1 does not. A crash is matched by SIGKILL, but neither by SIGSEGV nor by an ordinary
// exit with 65.
TEST(SessionReportTest, AProcessMustEndAsItReported) {
    SessionReport ended;
    ended.status = 65;
    SessionReport crashed;
    crashed.ending = Ending::crashed;

    const int exited65 = endOf([] { _exit(65); });
    const int exited1 = endOf([] { _exit(1); });
    const int killed = endOf([] { kill(getpid(), SIGKILL); });
    const int aborted = endOf([] { kill(getpid(), SIGSEGV); });

    EXPECT_TRUE(ended.endedAsReported(exited65));
    EXPECT_FALSE(ended.endedAsReported(exited1));
    EXPECT_FALSE(ended.endedAsReported(killed));
    EXPECT_TRUE(crashed.endedAsReported(killed));
    EXPECT_FALSE(crashed.endedAsReported(aborted));
    EXPECT_FALSE(crashed.endedAsReported(exited65));
}

TEST(SessionArgumentsTest, ReadBackAsWritten) {
    SessionArguments given;
    given.reportDescriptor = 9;
    given.scenario = "/scenarios/laptop.json";
    given.home = "/tmp/a home";
    given.script = "tour.txt";
    given.screenshots = "shots";
    given.firstLine = 14;
    given.screenshotsTaken = 2;
    given.firstFailure = 65;
    given.processIdentifier = 4244;
    // The application's own, though they look like the driver's.
    given.applicationArguments = {"--home", "--script", "--"};

    const auto words = given.encode();
    // Asked first, as a program would before it treats its arguments as a session's.
    ASSERT_TRUE(SessionArguments::isRequested(views(words)));
    const SessionArguments read = SessionArguments::parse(views(words));

    EXPECT_EQ(read.reportDescriptor, 9);
    EXPECT_EQ(read.scenario, given.scenario);
    EXPECT_EQ(read.home, given.home);
    EXPECT_EQ(read.script, given.script);
    EXPECT_EQ(read.screenshots, given.screenshots);
    EXPECT_EQ(read.firstLine, 14);
    EXPECT_EQ(read.screenshotsTaken, 2);
    EXPECT_EQ(read.firstFailure, 65);
    EXPECT_EQ(read.processIdentifier, 4244);
    EXPECT_EQ(read.applicationArguments, given.applicationArguments);
    // `given` never set its input, so this is the default coming back.
    EXPECT_EQ(read.input, SessionArguments::Input::lines);
}

TEST(SessionArgumentsTest, LiveWindowsReadBack) {
    SessionArguments given;
    given.reportDescriptor = 3;
    given.scenario = "s.json";
    given.home = "h";
    given.input = SessionArguments::Input::liveWindows;
    given.applicationArguments = {"--reopen-layout-editor"};

    const SessionArguments read = SessionArguments::parse(views(given.encode()));

    EXPECT_EQ(read.input, SessionArguments::Input::liveWindows);
    EXPECT_EQ(read.applicationArguments, given.applicationArguments);
}

// Optional values left unset must come back unset, not as an empty script or a zero identifier.
TEST(SessionArgumentsTest, InteractiveWithTheSystemsIdentifier) {
    SessionArguments given;
    given.reportDescriptor = 3;
    given.scenario = "s.json";
    given.home = "h";

    const SessionArguments read = SessionArguments::parse(views(given.encode()));

    EXPECT_FALSE(read.script);
    EXPECT_FALSE(read.processIdentifier);
    EXPECT_TRUE(read.applicationArguments.empty());
}

TEST(SessionArgumentsTest, RefusesWhatTheDriverWouldNotWrite) {
    // In order: no report descriptor, a descriptor that is not a number, an unknown option, and a
    // last option without its value.
    const std::vector<std::vector<std::string>> cases = {
        {"--application-process", "--scenario", "s", "--home", "h"},
        {"--application-process", "--report-fd", "x3", "--scenario", "s", "--home", "h"},
        {"--application-process", "--report-fd", "3", "--scenario", "s", "--home", "h", "--bogus"},
        {"--application-process", "--report-fd", "3", "--scenario", "s", "--home"},
    };
    for (const auto& words : cases) {
        EXPECT_THROW(SessionArguments::parse(views(words)), std::invalid_argument) << words.back();
    }
}

// Starting at 3 skips "one" and "two". The blank third line comes back as an empty string, which
// differs from the empty optional that marks the end, and the newline after "four" does not begin
// a fifth line.
TEST(InputLinesTest, AScriptGoesOnAtItsLineWithItsNumbers) {
    auto lines = InputLines::ofScript("one\ntwo\n\nfour\n", 3);

    EXPECT_EQ(lines.next(), "");
    EXPECT_EQ(lines.number(), 3);
    EXPECT_EQ(lines.next(), "four");
    EXPECT_EQ(lines.number(), 4);
    EXPECT_FALSE(lines.next());
}

// The next process reads standard input after this one: nothing beyond a line is taken.
TEST(InputLinesTest, TakesNoMoreOfADescriptorThanALine) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string typed = "click Toggle\nprint\nlast";
    ASSERT_EQ(write(ends[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // With the writing end closed, a reader meets the end of input instead of waiting for more.
    close(ends[1]);

    auto lines = InputLines::ofDescriptor(ends[0], 5);
    EXPECT_EQ(lines.next(), "click Toggle");
    EXPECT_EQ(lines.number(), 5);

    char rest[64];
    // Reads past InputLines, straight from the descriptor: whatever it had taken ahead into a
    // buffer of its own would be missing here.
    const ssize_t count = read(ends[0], rest, sizeof rest);
    close(ends[0]);
    EXPECT_EQ(std::string(rest, static_cast<std::size_t>(std::max<ssize_t>(count, 0))),
              "print\nlast");
}

// The end of input closes an unfinished line, and only the call after that answers with nothing.
TEST(InputLinesTest, ALastLineWithoutNewlineCounts) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "print", 5), 5);
    close(ends[1]);

    auto lines = InputLines::ofDescriptor(ends[0], 1);
    EXPECT_EQ(lines.next(), "print");
    EXPECT_FALSE(lines.next());
    close(ends[0]);
}

}  // namespace
}  // namespace quorvane::cli::test
