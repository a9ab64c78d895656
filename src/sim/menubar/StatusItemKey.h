#pragma once

// The key under which the system remembers a status item's place: "status:" + owner + "::" +
// uid, where the owner is the application's bundle identifier (else its name) and the uid the
// item's autosave name.

#include <string>
#include <string_view>

namespace quorvane::sim {

inline std::string statusItemKey(std::string_view owner, std::string_view uid) {
    return "status:" + std::string(owner) + "::" + std::string(uid);
}

}  // namespace quorvane::sim
