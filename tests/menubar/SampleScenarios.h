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

namespace quorvane::test {

inline constexpr std::int32_t ownPid = 4242;
inline const std::string togglePosition = "status:com.quorvane.Quorvane::Toggle";
inline const std::string boundaryPosition = "status:com.quorvane.Quorvane::Boundary";
inline std::string spacerPosition(int index) {
    return "status:com.quorvane.Quorvane::Segment-" + std::to_string(index);
}

inline StringTable englishStrings() {
    return StringTable::load(std::filesystem::path(QUORVANE_RESOURCE_DIR) / "strings", {"en"});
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
    for (auto it = order.begin(); it != order.end(); ++it) {
        if (*it == before) {
            order.insert(it, key);
            return;
        }
    }
    ADD_FAILURE() << before << " is not in the order";
}

}  // namespace quorvane::test
