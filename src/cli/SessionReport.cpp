/*
 * Carries the report of one process to another as bytes on a pipe: send() writes what encode()
 * builds, and receive() collects bytes up to the end of file and hands them to decode(). No length
 * is sent, so the end of file alone marks the end of the report, and it comes only when every copy
 * of the write end is closed. endedAsReported() then holds the decoded report against the way the
 * process really ended.
 */
#include "cli/SessionReport.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>

namespace quorvane::cli {
namespace {

// Kept in the order of the Ending enumerators: encode() indexes it with the enum's value and
// decode() casts the found index back, so a new ending needs its name at the matching place.
constexpr std::array<std::string_view, 4> endingNames = {"script-ended", "quit", "crashed",
                                                         "relaunched"};

std::optional<long long> reportNumber(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// The views point into `text`, which must outlive them. Two NULs in a row give an empty field, so
// an empty argument survives the trip.
std::vector<std::string_view> reportFields(std::string_view text) {
    std::vector<std::string_view> fields;
    while (!text.empty()) {
        const auto end = text.find('\0');
        if (end == std::string_view::npos) {
            return {};  // every field ends with a NUL: a cut-off report is none
        }
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return fields;
}

}  // namespace

std::string SessionReport::encode() const {
    std::string text;
    const auto add = [&text](std::string_view field) {
        text.append(field);
        text.push_back('\0');
    };
    add(endingNames[static_cast<std::size_t>(ending)]);
    add(std::to_string(status));
    add(std::to_string(nextLine));
    add(std::to_string(screenshotsTaken));
    add(std::to_string(processIdentifier));
    for (const std::string& argument : arguments) {
        add(argument);
    }
    return text;
}

std::optional<SessionReport> SessionReport::decode(std::string_view text) {
    const auto fields = reportFields(text);
    // Five fixed fields come first; whatever follows them is the argument list, which may be
    // empty.
    if (fields.size() < 5) {
        return std::nullopt;
    }
    SessionReport report;
    std::size_t ending = 0;
    while (ending < endingNames.size() && endingNames[ending] != fields[0]) {
        ++ending;
    }
    const auto status = reportNumber(fields[1]);
    const auto nextLine = reportNumber(fields[2]);
    const auto screenshots = reportNumber(fields[3]);
    const auto pid = reportNumber(fields[4]);
    if (ending == endingNames.size() || !status || !nextLine || !screenshots || !pid) {
        return std::nullopt;
    }
    report.ending = static_cast<Ending>(ending);
    report.status = static_cast<int>(*status);
    report.nextLine = static_cast<int>(*nextLine);
    report.screenshotsTaken = static_cast<int>(*screenshots);
    report.processIdentifier = static_cast<std::int32_t>(*pid);
    report.arguments.assign(fields.begin() + 5, fields.end());
    return report;
}

bool SessionReport::endedAsReported(int waitStatus) const {
    // A reported crash must show as death by SIGKILL; a normal exit or another signal, such as
    // SIGSEGV, does not match.
    if (ending == Ending::crashed) {
        return WIFSIGNALED(waitStatus) && WTERMSIG(waitStatus) == SIGKILL;
    }
    return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == status;
}

bool SessionReport::send(int descriptor) const {
    const std::string text = encode();
    std::size_t written = 0;
    while (written < text.size()) {
        // A pipe may take only part of the text, so the next write goes on from `written`.
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            close(descriptor);
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return close(descriptor) == 0;
}

std::optional<SessionReport> SessionReport::receive(int descriptor) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // 0 is the end of file. A read error ends the loop too, and decode() judges what had
        // arrived.
        if (count <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return decode(text);
}

}  // namespace quorvane::cli
