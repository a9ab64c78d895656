#pragma once

// One application process of a run (`quorvane --application-process ...`, started by the
// driver with SessionArguments): it builds the simulated desktop over the run's home, which
// holds whatever earlier processes left in its files, launches the application as the program
// does, plays the lines from where the process before it stopped (or opens the live windows the
// person uses), and tells the driver how it ended (SessionReport). What is wrong with a line
// goes to standard error with its number.

#include <span>
#include <string_view>

namespace quorvane::cli {

class ApplicationSession {
  public:
    ApplicationSession() = delete;

    // Answers the process's exit status; 64 for arguments the driver would not have written.
    static int run(std::span<const std::string_view> arguments);
};

}  // namespace quorvane::cli
