#pragma once

// The order of status items the system keeps before 27.0.0: their keys, left to right. Keys
// join at the left end; a command-drag moves a key to where its item is dropped.

#include <string>
#include <vector>

#include "base/Geometry.h"

namespace quorvane::sim {

class KeptOrder {
  public:
    // How several keys join the left end together.
    enum class Joining {
        asListed,         // in the order given, the first leftmost
        eachFurtherLeft,  // each left of the one before
    };

    // An item on the bar, as a drop sees it.
    struct Shown {
        std::string key;
        Rect frame;
        bool fixed = false;
    };

    KeptOrder() = default;
    explicit KeptOrder(std::vector<std::string> keys) : keys_(std::move(keys)) {}

    const std::vector<std::string>& keys() const { return keys_; }
    bool contains(const std::string& key) const;

    // Adds the keys the order does not hold yet at its left end.
    void join(const std::vector<std::string>& keys, Joining joining);
    // Moves `key` to where an item dropped at `x` lands among the others shown on the bar
    // (left to right): before the first whose middle lies right of `x`, else after the last,
    // and never right of the fixed items at the right end.
    void drop(const std::string& key, double x, const std::vector<Shown>& shown);

  private:
    std::ptrdiff_t position(const std::string& key) const;

    std::vector<std::string> keys_;
};

}  // namespace quorvane::sim
