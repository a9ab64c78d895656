/*
 * Exercises PosixProcesses against the real kernel: pipes, descriptor flags, timed waits, starting
 * a child and asking for identifiers. The tests close the ends of their pipes themselves, and the
 * order of those closes matters: a reader meets end of file only once no write end is open
 * anywhere, and a writer meets a broken pipe only once no read end is. Two helpers carry the data,
 * one viewing text as the bytes to write and one draining a descriptor into a string.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <string>

#include "sim/apps/PosixProcesses.h"

namespace quorvane::sim {
namespace {

using platform::WaitOutcome;

// The span points into the caller's text and copies nothing, so it may be used only while that
// text lives. The string literals passed here live as long as the program.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An error ends the loop just as end of file does, so the caller gets whatever came before and
// cannot tell the two apart. A write end still open in this process would keep end of file from
// ever coming.
std::string readAll(PosixProcesses& processes, int descriptor) {
    std::string result;
    std::array<std::uint8_t, 256> buffer{};
    while (true) {
        const auto read = processes.read(descriptor, buffer);
        if (read.interrupted()) {
            continue;
        }
        if (read.failed() || read.count == 0) {
            return result;
        }
        result.append(reinterpret_cast<const char*>(buffer.data()), read.count);
    }
}

TEST(PosixProcessesTest, PipesAreFifosClosedInChildren) {
    PosixProcesses processes;
    const auto pipe = processes.makePipe();
    EXPECT_TRUE(processes.isPipe(pipe.read));
    EXPECT_TRUE(processes.isPipe(pipe.write));
    // With close-on-exec set, a program started from this process does not inherit the ends and
    // cannot hold the pipe open.
    EXPECT_EQ(::fcntl(pipe.read, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    EXPECT_EQ(::fcntl(pipe.write, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    const int null = ::open("/dev/null", O_RDONLY);
    EXPECT_FALSE(processes.isPipe(null));
    EXPECT_FALSE(processes.isPipe(-1));
    EXPECT_FALSE(processes.setNoSigPipe(-1));
    EXPECT_FALSE(processes.setCloseOnExec(-1));
    ::fcntl(null, F_SETFD, 0);
    // The flag was just cleared by hand, so finding it set afterwards shows that this call set it.
    EXPECT_TRUE(processes.setCloseOnExec(null));
    EXPECT_EQ(::fcntl(null, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    ::close(null);
    processes.closeDescriptor(pipe.read);
    processes.closeDescriptor(pipe.write);
}

TEST(PosixProcessesTest, AMarkedDescriptorFailsWithBrokenPipeInsteadOfRaisingTheSignal) {
    PosixProcesses processes;
    const auto pipe = processes.makePipe();
    // With the only reader gone, a write would by default raise SIGPIPE and end the whole test
    // program.
    processes.closeDescriptor(pipe.read);
    ASSERT_TRUE(processes.setNoSigPipe(pipe.write));
    const std::uint8_t one = 1;
    const auto written = processes.write(pipe.write, {&one, 1});
    EXPECT_EQ(written.error, EPIPE);
    // Nothing is left pending for this thread either.
    sigset_t pending;
    sigemptyset(&pending);
    // A signal raised while it is blocked does no harm at once but waits and strikes when
    // unblocked, so the pending set is looked at as well as the error.
    sigpending(&pending);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
    processes.closeDescriptor(pipe.write);
}

TEST(PosixProcessesTest, WaitingForInputEndsWithDataEndOfFileOrTheTimeout) {
    PosixProcesses processes;
    const auto pipe = processes.makePipe();
    EXPECT_EQ(processes.waitReadable(pipe.read, milliseconds(20)), WaitOutcome::timedOut);
    ASSERT_EQ(processes.write(pipe.write, bytes("x")).count, 1u);
    EXPECT_EQ(processes.waitReadable(pipe.read, seconds(5)), WaitOutcome::readable);
    std::array<std::uint8_t, 4> buffer{};
    EXPECT_EQ(processes.read(pipe.read, buffer).count, 1u);
    EXPECT_EQ(buffer[0], 'x');
    processes.closeDescriptor(pipe.write);
    // End of file counts as readable too: the one byte is already taken and the writer is closed,
    // so the read that follows returns a count of 0. Readable means that a read has an answer, not
    // that there is data.
    EXPECT_EQ(processes.waitReadable(pipe.read, seconds(5)), WaitOutcome::readable);
    EXPECT_EQ(processes.read(pipe.read, buffer).count, 0u);
    processes.closeDescriptor(pipe.read);
}

TEST(PosixProcessesTest, AChildGetsTheGivenStandardInputAndOutputOnly) {
    PosixProcesses processes;
    const auto input = processes.makePipe();
    const auto output = processes.makePipe();
    // The child reports the ends of the pipes it should not have, then echoes.
    const std::string script = "for fd in " + std::to_string(input.write) + " " +
                               std::to_string(output.read) +
                               "; do [ -e /proc/$$/fd/$fd ] && echo leaked $fd; done; cat; "
                               "echo oops >&2";
    // The expected output is exactly "hello": a "leaked" line would show an inherited pipe end,
    // and "oops" would show standard error mixed into standard output.
    const int pid = processes.launch({"/bin/sh", {"-c", script}, input.read, output.write});
    EXPECT_GT(pid, 0);
    processes.closeDescriptor(input.read);
    // If this process kept its copy of the write end, readAll below would never meet end of file,
    // even after the child ended.
    processes.closeDescriptor(output.write);
    processes.write(input.write, bytes("hello"));
    // The child's `cat` ends only at the end of its input, which cannot come while this end is
    // open.
    processes.closeDescriptor(input.write);
    EXPECT_EQ(readAll(processes, output.read), "hello");
    processes.closeDescriptor(output.read);
}

TEST(PosixProcessesTest, AProgramThatCannotBeStartedThrowsTheSystemsError) {
    PosixProcesses processes;
    try {
        (void)processes.launch({"/nonexistent/quorvane", {}, -1, -1});
        // Reached only if launch returns; without it, a launch that did not throw would pass the
        // test unnoticed.
        FAIL() << "launched";
    } catch (const platform::ProcessError& error) {
        EXPECT_EQ(error.number(), ENOENT);
        EXPECT_EQ(error.domain(), "NSPOSIXErrorDomain");
    }
}

TEST(PosixProcessesTest, IdentifiersAreTheKernels) {
    PosixProcesses processes;
    EXPECT_EQ(processes.processIdentifier(), ::getpid());
    EXPECT_EQ(processes.parentProcessIdentifier(), ::getppid());
}

}  // namespace
}  // namespace quorvane::sim
