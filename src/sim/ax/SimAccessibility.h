#pragma once

// The Accessibility interface of the simulated desktop. Every request goes to the process that
// owns the element: a slow process keeps the caller waiting on the clock until it answers, a
// silent one until the element's messaging timeout runs out, and then the answer is
// `cannotComplete`. Without Accessibility trust every request fails with `apiDisabled`.
// Thread-safe: the world's lock is held only to read or change the world, never while waiting.

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/Accessibility.h"
#include "sim/ax/AttributeTable.h"
#include "sim/world/World.h"

namespace quorvane::sim {

class SimAccessibility final : public platform::Accessibility {
  public:
    explicit SimAccessibility(World& world) : world_(world) {}

    bool isProcessTrusted() override;
    bool isProcessTrustedWithOptions(bool prompt) override;
    platform::AXElement createApplication(std::int32_t processIdentifier) override;
    platform::AXElement createSystemWide() override;
    platform::AXError setMessagingTimeout(const platform::AXElement& element,
                                          float seconds) override;
    platform::AXResult copyAttributeValue(const platform::AXElement& element,
                                          std::string_view attribute) override;
    std::expected<std::vector<platform::AXResult>, platform::AXError> copyMultipleAttributeValues(
        const platform::AXElement& element, std::span<const std::string_view> attributes) override;
    std::expected<platform::AXElement, platform::AXError> copyElementAtPosition(
        const platform::AXElement& element, float x, float y) override;
    std::expected<std::vector<std::string>, platform::AXError> copyActionNames(
        const platform::AXElement& element) override;
    platform::AXError performAction(const platform::AXElement& element,
                                    std::string_view action) override;

    // For tests: a handle on a world element, and the world element behind a handle.
    platform::AXElement element(std::uint64_t identifier);
    static std::optional<std::uint64_t> identifier(const platform::AXElement& element);

  private:
    struct Request;

    Request prepare(const platform::AXElement& element);
    // Waits as the owning process makes the caller wait; answers the error of a request that
    // got no answer in time.
    platform::AXError await(const Request& request);
    // What pressing the element does, with the lock held.
    platform::AXError press(World::Locked& world, std::uint64_t element);
    static AttributeTable::Sources sources(World::Locked& world);

    static constexpr double defaultGlobalTimeout = 6.0;

    World& world_;
    // The timeout set on the system-wide element: this process's default for every element.
    std::atomic<double> globalTimeout_ = defaultGlobalTimeout;
};

}  // namespace quorvane::sim
