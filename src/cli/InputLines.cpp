/*
 * Hands out a run's action lines one by one with their numbers, from text held in memory or from
 * an open descriptor. Both factories set the counter to one less than the first line wanted, since
 * next() raises it with each line it gives.
 */
#include "cli/InputLines.h"

#include <unistd.h>

#include <cerrno>

namespace quorvane::cli {

InputLines InputLines::ofScript(const std::string& contents, int firstLine) {
    InputLines lines(-1, 0);
    lines.script_.str(contents);
    std::string skipped;
    // With firstLine 3 this drops two lines and leaves number_ at 2; a shorter script just runs
    // out, and next() gives none.
    while (lines.number_ + 1 < firstLine && std::getline(lines.script_, skipped)) {
        ++lines.number_;
    }
    return lines;
}

InputLines InputLines::ofDescriptor(int descriptor, int firstLine) {
    return InputLines(descriptor, firstLine - 1);
}

std::optional<std::string> InputLines::next() {
    std::optional<std::string> line;
    if (descriptor_ < 0) {
        std::string read;
        if (std::getline(script_, read)) {
            line = std::move(read);
        }
    } else {
        line = readDescriptor();
    }
    if (line) {
        ++number_;
    }
    return line;
}

std::optional<std::string> InputLines::readDescriptor() {
    std::string line;
    for (;;) {
        char byte = 0;
        const ssize_t count = read(descriptor_, &byte, 1);
        // A signal came before the byte: nothing was read, so try again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            // A last line without its newline still counts.
            return line.empty() ? std::nullopt : std::optional(line);
        }
        if (byte == '\n') {
            return line;
        }
        line.push_back(byte);
    }
}

}  // namespace quorvane::cli
