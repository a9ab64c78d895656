#pragma once

// An observable field: observers are called on the loop thread right after each change, in the
// order they subscribed. A subscription stops its observer when it is destroyed, and may outlive
// the field. It belongs to the loop thread, the thread that created it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/Subscription.h"
#include "base/ThreadChecker.h"

namespace quorvane {

template <class T>
class Published {
  public:
    using Observer = std::function<void(const T&)>;

    Published() = default;
    explicit Published(T value) : value_(std::move(value)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }

    void set(T value) {
        thread_.check("Published::set");
        value_ = std::move(value);
        notify();
    }

    // Changes the value in place and notifies once.
    template <class F>
    void modify(F&& change) {
        thread_.check("Published::modify");
        change(value_);
        notify();
    }

    [[nodiscard]] Subscription observe(Observer observer) {
        thread_.check("Published::observe");
        const auto id = observers_->nextId++;
        observers_->entries.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
        return Subscription([weak = std::weak_ptr(observers_), id] {
            if (auto observers = weak.lock()) {
                std::erase_if(observers->entries,
                              [id](const auto& entry) { return entry.first == id; });
            }
        });
    }

  private:
    struct Observers {
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> entries;
        std::uint64_t nextId = 1;
    };

    void notify() {
        // An observer may subscribe or unsubscribe others; those changes take effect next time,
        // except that an observer removed meanwhile is not called.
        const auto snapshot = observers_->entries;
        for (const auto& [id, observer] : snapshot) {
            const bool stillThere =
                std::any_of(observers_->entries.begin(), observers_->entries.end(),
                            [id = id](const auto& entry) { return entry.first == id; });
            if (stillThere) {
                (*observer)(value_);
            }
        }
    }

    T value_{};
    std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
    ThreadChecker thread_;
};

}  // namespace quorvane
