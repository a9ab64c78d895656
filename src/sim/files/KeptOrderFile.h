#pragma once

// The order of status items the simulated system keeps before 27.0.0, as it keeps it: a property
// list of its own below the home (the keys, left to right), so that what the user arranged with
// command-drags outlives the application's process as it does on the real system, whatever the
// next run's scenario says.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/files/SystemRecordFile.h"

namespace quorvane::sim {

class KeptOrderFile {
  public:
    explicit KeptOrderFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_.path(); }

    // The keys recorded, left to right; none when there is no file, or the file or its order is
    // damaged (not a list of distinct texts).
    std::optional<std::vector<std::string>> read() const;
    // Records the order whole, keeping the file's other entries; a damaged file is replaced. A
    // file that cannot be written is left as it is: the order still holds in memory, and its next
    // change writes it whole again.
    void write(const std::vector<std::string>& keys) const;

  private:
    SystemRecordFile file_;
};

}  // namespace quorvane::sim
