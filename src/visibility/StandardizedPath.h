#pragma once

// A file URL's path as the platform standardises it: lexically normal, no trailing separator.

#include <filesystem>
#include <string>

namespace quorvane {

inline std::string standardizedPath(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') {
        normal.pop_back();
    }
    return normal;
}

}  // namespace quorvane
