#pragma once

// Enumerations whose cases carry a text raw value. Each such enumeration provides
// `rawValueTable(E)`: an array of {case, raw text} in the order of its cases, found by
// argument-dependent lookup. Raw values are what stored files and string-table keys use.

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quorvane {

template <class E>
struct RawValueEntry {
    E value;
    std::string_view raw;
};

template <class E>
std::string_view rawValue(E value) {
    for (const auto& entry : rawValueTable(E{})) {
        if (entry.value == value) {
            return entry.raw;
        }
    }
    return {};
}

template <class E>
std::optional<E> fromRawValue(std::string_view raw) {
    for (const auto& entry : rawValueTable(E{})) {
        if (entry.raw == raw) {
            return entry.value;
        }
    }
    return std::nullopt;
}

// All cases in declaration order.
template <class E>
auto allCases() {
    const auto& table = rawValueTable(E{});
    constexpr std::size_t count = std::tuple_size_v<std::remove_cvref_t<decltype(table)>>;
    std::array<E, count> cases{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i] = table[i].value;
    }
    return cases;
}

}  // namespace quorvane
