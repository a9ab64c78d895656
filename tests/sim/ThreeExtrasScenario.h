#pragma once

// A small desktop for menu bar tests: one 1000-point display, Finder frontmost (its menus end
// at x = 94), and a Tools application with three extras, A (30 points wide), B (40) and C (50),
// listed in that order.

#include <string>
#include <string_view>

namespace quorvane::sim::test {

// `ordering`: the scenario's "positions" or "order" entry that follows the applications, or
// empty for none.
inline std::string threeExtrasScenario(std::string_view version, std::string_view ordering) {
    return std::string(R"({
      "system": { "version": ")") +
           std::string(version) + R"(" },
      "screens": [ { "name": "Main", "frame": [0, 0, 1000, 700] } ],
      "applications": [
        { "pid": 310, "name": "Finder", "bundleIdentifier": "com.apple.finder", "frontmost": true,
          "menus": ["", "Finder"] },
        { "pid": 320, "name": "Tools", "bundleIdentifier": "com.example.tools",
          "extras": [
            { "identifier": "a", "title": "A", "width": 30 },
            { "identifier": "b", "title": "B", "width": 40 },
            { "identifier": "c", "title": "C", "width": 50 }
          ] }
      ])" + (ordering.empty() ? std::string() : ",\n      " + std::string(ordering)) +
           "\n    }";
}

}  // namespace quorvane::sim::test
