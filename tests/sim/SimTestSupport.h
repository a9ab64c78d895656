/*
 * Fixture for tests that run a whole desktop from a scenario given as JSON. start() builds the
 * desktop on the environment's loop and runs it until idle, and it must come before the accessors,
 * which dereference the desktop unchecked. A test can call it again for a fresh desktop.
 */
#pragma once

// A simulated desktop on virtual time for the simulator's own tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/TaskEnvironment.h"
#include "platform/Accessibility.h"
#include "sim/Desktop.h"
#include "sim/scenario/Scenario.h"

namespace quorvane::sim::test {

inline constexpr std::int32_t ownPid = 4242;

class DesktopTest : public ::testing::Test {
  protected:
    void start(const std::string& json) {
        // The old desktop goes first; assigning alone would build the new one on the same loop
        // while the old one still existed.
        desktop_.reset();
        Desktop::Options options;
        options.processIdentifier = ownPid;
        options.executablePath = "/opt/quorvane";
        desktop_ = std::make_unique<Desktop>(env.loop(), Scenario::parse(json), options);
        env.runUntilIdle();
    }

    Desktop& desktop() { return *desktop_; }
    World& world() { return desktop_->world(); }
    SimAccessibility& ax() { return desktop_->accessibility(); }

    PlacedItem item(std::string_view name) {
        auto found = world().findItem(name);
        // Records a failure and hands back a default item instead of stopping, so the test goes on
        // and its later checks may fail as well.
        EXPECT_TRUE(found) << "no item " << name;
        return found.value_or(PlacedItem{});
    }

    // Labels of the shown items, left to right.
    std::vector<std::string> shownLabels() {
        std::vector<std::string> labels;
        for (const PlacedItem& placed : world().statusItems()) {
            // Items pushed off the screen are still in the list, so they are skipped here.
            if (placed.onScreen) {
                labels.push_back(placed.label);
            }
        }
        return labels;
    }

    // Turns an error and a value that is not text into strings too, so a test can compare any
    // outcome with one expectation.
    std::string role(const platform::AXElement& element) {
        auto value = ax().copyAttributeValue(element, "AXRole");
        if (!value) {
            return "error " + std::to_string(platform::rawValue(value.error()));
        }
        const auto* text = platform::valueAs<std::string>(*value);
        return text ? *text : "not text";
    }

    TaskEnvironment env;
    // Declared after the environment and so destroyed before it, while the loop it runs on still
    // exists.
    std::unique_ptr<Desktop> desktop_;
};

}  // namespace quorvane::sim::test
