#pragma once

// Reads the lines of a user script, one action a line (the README gives the format):
//
//   click "Wi-Fi"
//   click "Done" in Quorvane.editor
//   right-click Quorvane.toggle
//   command-click 1500,16
//   drag "Dropbox" to 1200,16 in 10 steps
//   drag "Wi-Fi" in Quorvane.editor to "Dropbox"@left+0,5 over 0.5s
//   press Quorvane.zone.hidden+10,0
//   move "Dropbox"@left in 4 steps over 200ms
//   release
//   scroll Quorvane.editor.list by 120
//   key command+q
//   choose "Troubleshoot" > "Restart"
//   answer "Quit"
//   choose-file "Library/Group Containers/com.apple.MenuBar/Library/Preferences/x.plist"
//   cancel-panel
//   reopen
//   activate Finder
//   grant accessibility
//   grant event-access
//   quit
//   positions
//   crash
//   wait 1.5s
//   print
//   screenshot
//   screenshot window
//
// Words are separated by spaces; a name with spaces goes in double quotes (\" and \\ inside
// them stand for a quote and a backslash). A target's name may be followed, without a space, by
// an edge (@left, @right, @top, @bottom) and an offset (+DX,DY or -DX,DY), and then by
// "in SCOPE". Blank lines and lines starting with # are not actions.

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
    // The most moves a drag or move may take and the longest it may last, the longest wait,
    // and the farthest scroll.
    static constexpr int maximumSteps = 1000;
    static constexpr double maximumTravelSeconds = 60;
    static constexpr double maximumWaitSeconds = 24 * 3600;
    static constexpr double maximumScrollPoints = 100000;

    // None for a blank line or a comment; throws ScriptError for anything else that is not an
    // action.
    static std::optional<ScriptAction> read(std::string_view line);
};

}  // namespace quorvane::sim
