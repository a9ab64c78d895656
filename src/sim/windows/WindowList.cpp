/*
 * Stores window entries by number in a map and works out their front-to-back order only when
 * asked. Each public method takes the mutex for its whole run, and queries hand out copies, so a
 * result is a snapshot that later changes don't touch. Callbacks run with the mutex held and must
 * not call back into the list, as std::mutex is not recursive.
 */
#include "sim/windows/WindowList.h"

#include <algorithm>

namespace quorvane::sim {

void WindowList::add(WindowEntry entry) {
    std::lock_guard lock(mutex_);
    entry.onScreen = false;
    // An entry already stored under this number is replaced.
    entries_[entry.number] = std::move(entry);
}

void WindowList::remove(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    entries_.erase(number);
}

void WindowList::update(std::uint32_t number, const std::function<void(WindowEntry&)>& change) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(number);
    if (found != entries_.end()) {
        const std::uint64_t order = found->second.order;
        const bool onScreen = found->second.onScreen;
        // The callback gets the whole entry, so the two ordering fields are saved before it and
        // put back after.
        change(found->second);
        // Ordering is changed only by ordering in and out.
        found->second.order = order;
        found->second.onScreen = onScreen;
    }
}

void WindowList::orderFront(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(number);
    if (found != entries_.end()) {
        found->second.onScreen = true;
        // The counter only grows, so the latest window gets the largest order: A gets 1, B 2, and
        // A ordered front again 3, ahead of B.
        found->second.order = nextOrder_++;
    }
}

void WindowList::orderOut(std::uint32_t number) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(number);
    if (found != entries_.end()) {
        found->second.onScreen = false;
    }
}

std::optional<WindowEntry> WindowList::find(std::uint32_t number) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(number);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second;
}

// The caller must hold the mutex. Level counts before order: level 3 with order 2 comes before
// level 0 with order 9.
std::vector<WindowEntry> WindowList::sortedLocked(bool onScreenOnly) const {
    std::vector<WindowEntry> result;
    for (const auto& [number, entry] : entries_) {
        if (entry.onScreen || !onScreenOnly) {
            result.push_back(entry);
        }
    }
    std::sort(result.begin(), result.end(), [](const WindowEntry& a, const WindowEntry& b) {
        if (a.level != b.level) {
            return a.level > b.level;
        }
        return a.order > b.order;
    });
    return result;
}

std::vector<WindowEntry> WindowList::all() const {
    std::lock_guard lock(mutex_);
    return sortedLocked(false);
}

std::vector<WindowEntry> WindowList::onScreen() const {
    std::lock_guard lock(mutex_);
    return sortedLocked(true);
}

std::optional<WindowEntry> WindowList::at(Point point, const Filter& accept) const {
    std::lock_guard lock(mutex_);
    for (WindowEntry& entry : sortedLocked(true)) {
        if (!entry.ignoresMouseEvents && entry.frame.contains(point) &&
            (!accept || accept(entry))) {
            // Moves out of the sorted copy, not out of the stored entry.
            return std::move(entry);
        }
    }
    return std::nullopt;
}

// Order doesn't matter here, so the map is walked without copying or sorting. Unlike the filter of
// at(), the test must not be empty.
bool WindowList::anyOnScreen(const Filter& test) const {
    std::lock_guard lock(mutex_);
    for (const auto& [number, entry] : entries_) {
        if (entry.onScreen && test(entry)) {
            return true;
        }
    }
    return false;
}

}  // namespace quorvane::sim
