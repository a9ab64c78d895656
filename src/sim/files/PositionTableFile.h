#pragma once

// The system's own side of the menu bar position table file
// (TrailingItemPreferredPositions: key → weight): the menu bar reads its weights at each
// layout, writes entries for status items the table does not know yet, and makes the file for
// a home that has none. The system writes binary property lists.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::sim {

class PositionTableFile {
  public:
    static constexpr std::string_view tableKey = "TrailingItemPreferredPositions";
    // Key → weight.
    using Weights = std::map<std::string, double, std::less<>>;

    explicit PositionTableFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& path() const { return file_; }

    // The table's finite weights; an empty table when there is no file or no table in it; none
    // when the file is damaged (not a property list, or not dictionaries where the table is).
    std::optional<Weights> read() const;
    // Adds entries for the keys the table does not hold, leaving every other entry alone. A
    // damaged file, or one that cannot be written, is left as it is.
    void add(const Weights& entries) const;
    // Writes a file holding just these weights, unless there is a file already.
    void createIfMissing(const Weights& weights) const;

  private:
    std::filesystem::path file_;
};

}  // namespace quorvane::sim
