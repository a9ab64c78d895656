#pragma once

// Random (version 4) UUIDs in their upper-case 8-4-4-4-12 text form.

#include <cstdint>
#include <random>
#include <string>

namespace quorvane {

// A UUID from the given engine; deterministic for a seeded engine.
std::string uuidString(std::mt19937_64& engine);

// A UUID from a per-thread engine seeded by the operating system's entropy source.
std::string randomUuidString();

bool isUuidString(const std::string& text);

}  // namespace quorvane
