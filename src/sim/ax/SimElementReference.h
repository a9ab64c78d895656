#pragma once

// What stands behind an Accessibility handle the simulated system hands out: the identifier of
// an element of the world, and the messaging timeout set on the handle (shared by its copies).

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/Accessibility.h"

namespace quorvane::sim {

class SimElementReference final : public platform::AXElement::Reference {
  public:
    // The system-wide element.
    static constexpr std::uint64_t systemWide = 1;
    // Elements of processes that do not exist: stable per process identifier, never in a tree.
    static constexpr std::uint64_t absentProcessBase = std::uint64_t{1} << 62;

    explicit SimElementReference(std::uint64_t id) : id_(id) {}

    static platform::AXElement handle(std::uint64_t id) {
        return platform::AXElement(std::make_shared<SimElementReference>(id));
    }
    static SimElementReference* of(const platform::AXElement& element) {
        return dynamic_cast<SimElementReference*>(element.reference().get());
    }

    bool equals(const Reference& other) const override {
        const auto* sim = dynamic_cast<const SimElementReference*>(&other);
        return sim && sim->id_ == id_;
    }
    std::size_t hash() const override { return std::hash<std::uint64_t>{}(id_); }

    std::uint64_t id() const { return id_; }
    // 0: none of its own.
    float timeout() const { return timeout_.load(); }
    void setTimeout(float seconds) { timeout_.store(seconds); }

  private:
    const std::uint64_t id_;
    std::atomic<float> timeout_ = 0;
};

}  // namespace quorvane::sim
