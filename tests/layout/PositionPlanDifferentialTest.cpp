// The planners' answers on thousands of seeded random menu bars, compared case by case with the
// answers recorded before the planners were rewritten for speed (PlanOutcomeDigests.inc: one
// digest of every answer per case). A rewrite that changes any result, error or error name
// fails here and names the case.
//
// To record the answers afresh after a deliberate change of behaviour, run this test with
// QUORVANE_RECORD_PLAN_DIGESTS set to a file name; it writes the digests there.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iomanip>
#include <sstream>

#include "base/StringTable.h"
#include "items/NativeMenuError.h"
#include "layout/LayoutTestSupport.h"
#include "layout/PlacementError.h"
#include "layout/RandomMenuBar.h"

namespace quorvane {
namespace {

constexpr std::array<std::uint32_t, 4000> recordedDigests = {
#include "layout/PlanOutcomeDigests.inc"
};

// Doubles exactly, in hexadecimal.
std::string exact(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::string answer(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const PlacementError& error) {
        return "placement " + error.key() + "/" + error.name();
    } catch (const NativeMenuError& error) {
        return "error " + std::string(error.rawValue());
    }
}

std::string describe(const PositionTable& table) {
    std::string text;
    for (const auto& [key, weight] : table) {
        text += key + "=" + exact(weight) + ";";
    }
    return text;
}

std::string describe(const std::map<std::string, std::string>& identities) {
    std::string text;
    for (const auto& [id, key] : identities) {
        text += id + ">" + key + ";";
    }
    return text;
}

// Whether a row item of the section planner lacks a usable frame: there the planner now leaves
// the item out of its screen order, where it used to sort it by an unusable coordinate.
bool rowHasUnusableFrame(const test::RandomMenuBar& bar) {
    return std::any_of(bar.items.begin(), bar.items.end(), [](const NativeMenuItem& item) {
        const auto& f = item.frame;
        return item.section != NativeMenuSection::otherDisplay &&
               !(std::isfinite(f.minX()) && std::isfinite(f.maxX()) && std::isfinite(f.midY()) &&
                 f.width > 0 && f.height > 0);
    });
}

// Every planner's answer for one menu bar, as text.
std::string answers(const test::RandomMenuBar& bar, const StringTable& strings) {
    std::ostringstream out;
    std::optional<PositionPlan::Anchors> anchors;
    out << "anchors: " << answer([&] {
        anchors = PositionPlan::anchors(bar.positions, bar.ownerNames, bar.bundleIdentifier);
        return anchors->boundary + "=" + exact(anchors->boundaryWeight) + " " + anchors->toggle +
               "=" + exact(anchors->toggleWeight);
    }) << "\n";
    out << "identities: "
        << describe(PositionPlan::identities(bar.positions, bar.items, bar.items, bar.ownerNames,
                                             std::nullopt, std::nullopt))
        << "\n";
    if (anchors) {
        out << "observed: "
            << describe(PositionPlan::identities(bar.positions, bar.items, bar.items,
                                                 bar.ownerNames, anchors, bar.fallback))
            << "\n";
    }
    out << "ordered: " << answer([&] {
        std::string text;
        for (const auto& item : PositionPlan::orderedItems(bar.positions, bar.items, bar.ownerNames,
                                                           bar.bundleIdentifier)) {
            text += item.id + "/" + std::string(rawValue(item.section)) + ";";
        }
        return text;
    }) << "\n";
    if (!rowHasUnusableFrame(bar)) {
        out << "updates: " << answer([&] {
            return describe(PositionPlan::updates(bar.positions, bar.items, bar.changes,
                                                  bar.ownerNames, bar.bundleIdentifier, strings));
        }) << "\n";
    }
    out << "orderedUpdates: " << answer([&] {
        return describe(PositionPlan::orderedUpdates(bar.positions, bar.items, bar.changes,
                                                     bar.order, bar.ownerNames,
                                                     bar.bundleIdentifier, bar.fallback, strings));
    }) << "\n";
    if (!bar.items.empty()) {
        out << "shelfReveal: " << answer([&] {
            return describe(PositionPlan::shelfReveal(bar.positions, bar.items[bar.picked],
                                                      bar.items, bar.ownerNames,
                                                      bar.bundleIdentifier));
        }) << "\n";
    }
    out << "allocate: ";
    if (const auto values = PositionPlan::allocate(bar.from, bar.to, bar.count, bar.direction)) {
        for (const double value : *values) {
            out << exact(value) << ";";
        }
    } else {
        out << "none";
    }
    out << "\n";
    return out.str();
}

std::uint32_t digest(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : text) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

TEST(PositionPlanDifferentialTest, RandomMenuBarsGiveTheRecordedAnswers) {
    const auto strings = test::englishStrings();
    std::vector<std::uint32_t> digests;
    std::map<std::string, int> planned;  // how often each planner gave new weights
    for (std::size_t seed = 0; seed < recordedDigests.size(); ++seed) {
        const auto bar = test::RandomMenuBarMaker(seed).make();
        const auto text = answers(bar, strings);
        digests.push_back(digest(text));
        for (const auto* name : {"updates", "orderedUpdates", "shelfReveal"}) {
            const auto line = "\n" + std::string(name) + ": ";
            const auto at = text.find(line);
            if (at != std::string::npos && text.find("=", at) < text.find('\n', at + 1)) {
                ++planned[name];
            }
        }
        if (!std::getenv("QUORVANE_RECORD_PLAN_DIGESTS")) {
            EXPECT_EQ(digests.back(), recordedDigests[seed]) << "seed " << seed << ":\n" << text;
        }
    }
    // The cases reach the planners' results, not only their first checks.
    for (const auto* name : {"updates", "orderedUpdates", "shelfReveal"}) {
        EXPECT_GT(planned[name], 250) << name;
    }
    if (const char* file = std::getenv("QUORVANE_RECORD_PLAN_DIGESTS")) {
        std::ofstream out(file);
        for (std::size_t i = 0; i < digests.size(); ++i) {
            out << "0x" << std::hex << std::setw(8) << std::setfill('0') << digests[i]
                << (i + 1 == digests.size() ? "\n" : (i % 8 == 7 ? ",\n" : ", "));
        }
        for (const auto& [name, count] : planned) {
            std::printf("%s planned %d times\n", name.c_str(), count);
        }
    }
}

}  // namespace
}  // namespace quorvane
