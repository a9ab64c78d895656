/*
 * Keeps a left-to-right list of keys, adding new ones at the front and moving one on a drop.
 */
#include "sim/menubar/KeptOrder.h"

#include <algorithm>

namespace quorvane::sim {

bool KeptOrder::contains(const std::string& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

std::ptrdiff_t KeptOrder::position(const std::string& key) const {
    return std::find(keys_.begin(), keys_.end(), key) - keys_.begin();
}

void KeptOrder::join(const std::vector<std::string>& keys, Joining joining) {
    std::vector<std::string> missing;
    for (const std::string& key : keys) {
        if (!contains(key) && std::find(missing.begin(), missing.end(), key) == missing.end()) {
            missing.push_back(key);
        }
    }
    // With "c" kept, joining "a" then "b" gives a, b, c as listed, but b, a, c when each goes
    // further left.
    if (joining == Joining::eachFurtherLeft) {
        std::reverse(missing.begin(), missing.end());
    }
    keys_.insert(keys_.begin(), missing.begin(), missing.end());
}

void KeptOrder::drop(const std::string& key, double x, const std::vector<Shown>& shown) {
    // Erased first, so the positions below count only the other keys. With a, b, c kept, dropping
    // "a" between the middles of b and c finds c at 1 and gives b, a, c.
    std::erase(keys_, key);
    std::ptrdiff_t insertAt = static_cast<std::ptrdiff_t>(keys_.size());
    const auto before = std::find_if(shown.begin(), shown.end(),
                                     [x](const Shown& other) { return other.frame.midX() > x; });
    if (before != shown.end()) {
        insertAt = position(before->key);
    } else if (!shown.empty()) {
        insertAt = position(shown.back().key) + 1;
    }
    // Walks the unbroken run of fixed items at the right end and stops the key left of them.
    for (auto it = shown.rbegin(); it != shown.rend() && it->fixed; ++it) {
        insertAt = std::min(insertAt, position(it->key));
    }
    insertAt = std::clamp<std::ptrdiff_t>(insertAt, 0, static_cast<std::ptrdiff_t>(keys_.size()));
    keys_.insert(keys_.begin() + insertAt, key);
}

}  // namespace quorvane::sim
