/*
 * Implements each request by calling the same one on a wrapped object and returning its answer
 * unchanged, errors included. A derived class overrides single requests and can still reach the
 * wrapped behaviour through the base method. It keeps no state besides the reference to that
 * object.
 */
#pragma once

// An Accessibility interface that passes every request on to another one; tests and benchmarks
// derive from it to watch or bend the requests they care about.

#include "platform/Accessibility.h"

namespace quorvane::test {

class ForwardingAccessibility : public platform::Accessibility {
  public:
    // The wrapped object is not owned and must outlive this one.
    explicit ForwardingAccessibility(platform::Accessibility& inner) : inner_(inner) {}

    bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
    bool isProcessTrustedWithOptions(bool prompt) override {
        return inner_.isProcessTrustedWithOptions(prompt);
    }
    platform::AXElement createApplication(std::int32_t pid) override {
        return inner_.createApplication(pid);
    }
    platform::AXElement createSystemWide() override { return inner_.createSystemWide(); }
    platform::AXError setMessagingTimeout(const platform::AXElement& element,
                                          float seconds) override {
        return inner_.setMessagingTimeout(element, seconds);
    }
    platform::AXResult copyAttributeValue(const platform::AXElement& element,
                                          std::string_view attribute) override {
        return inner_.copyAttributeValue(element, attribute);
    }
    // Passed on as one batch, not split into copyAttributeValue calls. A derived class that
    // overrides only the single read therefore does not see attributes requested here, and has to
    // override both to watch every read.
    std::expected<std::vector<platform::AXResult>, platform::AXError> copyMultipleAttributeValues(
        const platform::AXElement& element, std::span<const std::string_view> names) override {
        return inner_.copyMultipleAttributeValues(element, names);
    }
    std::expected<platform::AXElement, platform::AXError> copyElementAtPosition(
        const platform::AXElement& element, float x, float y) override {
        return inner_.copyElementAtPosition(element, x, y);
    }
    std::expected<std::vector<std::string>, platform::AXError> copyActionNames(
        const platform::AXElement& element) override {
        return inner_.copyActionNames(element);
    }
    platform::AXError performAction(const platform::AXElement& element,
                                    std::string_view action) override {
        return inner_.performAction(element, action);
    }

  private:
    // Calls the wrapped object makes on itself stay inside it and do not come back through a
    // derived class's overrides.
    platform::Accessibility& inner_;
};

}  // namespace quorvane::test
