#pragma once

// Reads the lines of a user script, one action a line (the README gives the format):
//
//   click "Wi-Fi"
//   right-click Quorvane.toggle
//   command-click 1500,16
//   drag "Dropbox" to 1200,16 in 10 steps
//   key command+q
//   choose "Troubleshoot" > "Restart"
//   answer "Quit"
//   wait 1.5s
//   print
//   screenshot
//
// Words are separated by spaces; a name with spaces goes in double quotes (\" and \\ inside
// them stand for a quote and a backslash). Blank lines and lines starting with # are not
// actions.

#include <optional>
#include <stdexcept>
#include <string_view>

#include "sim/script/ScriptAction.h"

namespace quorvane::sim {

// A line that is not an action; what() says what is wrong with it.
class ScriptError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class ScriptReader {
  public:
    // The most moves a drag may take, and the longest wait.
    static constexpr int maximumSteps = 1000;
    static constexpr double maximumWaitSeconds = 24 * 3600;

    // None for a blank line or a comment; throws ScriptError for anything else that is not an
    // action.
    static std::optional<ScriptAction> read(std::string_view line);
};

}  // namespace quorvane::sim
