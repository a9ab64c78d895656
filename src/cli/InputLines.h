#pragma once

// The lines of a run's actions: those of a script file from a given line on, or those typed on
// standard input. Standard input is read a byte at a time up to each newline, never ahead: the
// application's next process reads the lines after the ones this process took.

#include <optional>
#include <sstream>
#include <string>

namespace quorvane::cli {

class InputLines {
  public:
    // The file's lines, skipping those before `firstLine` (counted from 1).
    static InputLines ofScript(const std::string& contents, int firstLine);
    // The lines of the descriptor, numbered from `firstLine`.
    static InputLines ofDescriptor(int descriptor, int firstLine);

    // The next line and its number; none at the end.
    std::optional<std::string> next();
    // The number of the line next() gave last.
    int number() const { return number_; }

  private:
    InputLines(int descriptor, int number) : descriptor_(descriptor), number_(number) {}

    std::optional<std::string> readDescriptor();

    std::istringstream script_;
    // -1 for a script.
    int descriptor_;
    int number_;
};

}  // namespace quorvane::cli
