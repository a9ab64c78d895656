#pragma once

// The simulated home folder the user names with --home, kept after the run. It is checked before
// anything is written: it must be the user's own folder, not a symbolic link (through which a
// run would write wherever the link points) and not another user's; when missing, it is made
// (owner-only) in a parent folder that exists.

#include <filesystem>
#include <optional>
#include <string>

namespace quorvane::cli {

// Why a folder cannot be the home: the line to print and the exit status.
struct HomeRefusal {
    std::string message;
    int status;
};

class GivenHome {
  public:
    GivenHome() = delete;

    // None when the folder can be the home, or can be made; changes nothing.
    static std::optional<HomeRefusal> check(const std::filesystem::path& folder);
    // Makes the folder when missing, then checks it again (something may have taken its place
    // since). None when it is ready.
    static std::optional<HomeRefusal> make(const std::filesystem::path& folder);
};

}  // namespace quorvane::cli
