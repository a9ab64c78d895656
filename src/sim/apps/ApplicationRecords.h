#pragma once

// The state file of each application the simulated system runs as a real process: what another
// process (the watcher of the hidden Settings instance) needs to judge and end it, kept current
// by the simulated system that runs it. One file per process, named after its identifier, in a
// folder of the user's own:
//
//     $XDG_RUNTIME_DIR/quorvane/applications/PID.json   (or /tmp/quorvane-UID/applications/)
//
// The folder must be a real folder (no symbolic link) owned by the user and closed to everyone
// else, and so must each file; anything else is not read, and nothing is written there. A file
// is replaced whole (written beside it, then renamed), so a reader never sees half of one.
//
// A record names the process's start (clock ticks since the machine started, as /proc gives
// them) and the program file it runs: a reader trusts it only while the process with that
// identifier still started then and runs that program, so a record left behind by a process
// that ended never speaks for a later process given the same identifier. Thread-safe.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::sim {

struct ApplicationRecord {
    std::int32_t pid = 0;
    std::uint64_t startTicks = 0;
    std::string program;  // the real file the process runs
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> name;
    std::string bundlePath;
    std::string executablePath;  // as the simulated system shows it
    double launchDate = 0;       // seconds since 1970
    bool hidden = false;
    bool active = false;
    bool frontmost = false;
    // How often the system announced each of these for it; a reader that missed a change
    // still sees that it happened.
    std::uint64_t activations = 0;
    std::uint64_t deactivations = 0;
    std::uint64_t hides = 0;
    std::uint64_t unhides = 0;

    friend bool operator==(const ApplicationRecord&, const ApplicationRecord&) = default;

    std::string toJson() const;
    // None for text that is not a record in this form.
    static std::optional<ApplicationRecord> fromJson(std::string_view text);
};

class ApplicationRecords {
  public:
    // The folder every process of this user shares; made when missing.
    static std::filesystem::path defaultFolder();

    explicit ApplicationRecords(std::filesystem::path folder = defaultFolder());

    const std::filesystem::path& folder() const { return folder_; }

    // Writes the record; false when the folder or file cannot be used safely or written.
    bool publish(const ApplicationRecord& record) const;
    void remove(std::int32_t pid) const;

    // The stored record of a process, as stored; none when there is none or it cannot be used.
    std::optional<ApplicationRecord> stored(std::int32_t pid) const;
    // The record, only while the process it describes still runs (same start, same program).
    std::optional<ApplicationRecord> live(std::int32_t pid) const;
    // Every live record, by process identifier.
    std::vector<ApplicationRecord> allLive() const;

    std::filesystem::path file(std::int32_t pid) const;

  private:
    bool folderIsSafe() const;

    std::filesystem::path folder_;
};

}  // namespace quorvane::sim
