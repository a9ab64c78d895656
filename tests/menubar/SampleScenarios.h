#pragma once

// The sample scenarios, and ways to place this application's own items in their menu bars.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/StringTable.h"
#include "support/TestApplication.h"

namespace quorvane::test {

inline const std::string togglePosition = "status:com.quorvane.Quorvane::Toggle";
inline const std::string boundaryPosition = "status:com.quorvane.Quorvane::Boundary";
inline std::string spacerPosition(int index) {
    return "status:com.quorvane.Quorvane::Segment-" + std::to_string(index);
}

inline nlohmann::json sampleScenario(const std::string& name) {
    std::ifstream in(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "scenarios" / (name + ".json"));
    std::stringstream contents;
    contents << in.rdbuf();
    return nlohmann::json::parse(contents.str());
}

// The scenario with this application's items at the given weights of its position table.
inline std::string withPositions(nlohmann::json scenario,
                                 const std::map<std::string, double>& weights) {
    for (const auto& [key, weight] : weights) {
        scenario["positions"][key] = weight;
    }
    return scenario.dump();
}

// The scenario (of an older system) with `key` inserted into its kept order before `before`.
inline void insertIntoOrder(nlohmann::json& scenario, const std::string& key,
                            const std::string& before) {
    auto& order = scenario["order"];
    // A sample may already hold the key elsewhere.
    for (auto it = order.begin(); it != order.end(); ++it) {
        if (*it == key) {
            order.erase(it);
            break;
        }
    }
    for (auto it = order.begin(); it != order.end(); ++it) {
        if (*it == before) {
            order.insert(it, key);
            return;
        }
    }
    ADD_FAILURE() << before << " is not in the order";
}

// The laptop (27.0.0, a camera housing) with the toggle right of Fantastical and the boundary
// left of Docker, its one spacer just right of the boundary: Zoom to Game Mode are hidden,
// Fantastical to Docker between, the input source, iStat Menus and the system's extras visible.
inline std::string laptopWithOwnItems() {
    return withPositions(
        sampleScenario("laptop"),
        {{togglePosition, 125}, {spacerPosition(0), 184.5}, {boundaryPosition, 185}});
}

// Two displays (27.1.0): the laptop with the status items, and a wider one left of it that
// takes five spacers. The toggle sits right of iStat Menus, the boundary left of Docker:
// Amphetamine and WeChat are hidden.
inline std::string twoDisplaysWithOwnItems() {
    std::map<std::string, double> weights{{togglePosition, 9.5}, {boundaryPosition, 14.5}};
    for (int i = 0; i < 5; ++i) {
        weights[spacerPosition(i)] = 14.4 - i * 0.1;
    }
    return withPositions(sampleScenario("two-displays"), weights);
}

// An older system (15.3, the kept order): Zoom and WeChat hidden, Rectangle to 1Password
// between.
inline std::string olderSystemWithOwnItems() {
    auto scenario = sampleScenario("older-system");
    insertIntoOrder(scenario, boundaryPosition, "status:com.knollsoft.Rectangle::Item-0");
    insertIntoOrder(scenario, togglePosition,
                    "status:com.bjango.istatmenus::com.bjango.istatmenus.cpu");
    return scenario.dump();
}

}  // namespace quorvane::test
