/*
 * Makes or adopts a home folder and ties a temporary one to a single object, whose destructor
 * deletes it; a given folder is left in place.
 */
#include "sim/files/HomeFolder.h"

#include <stdlib.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace quorvane::sim {

HomeFolder HomeFolder::temporary() {
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    std::string pattern = (base / "quorvane-home-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so pattern holds the folder's real path
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::system_error(errno, std::generic_category(), "cannot make a home folder");
    }
    return HomeFolder(pattern, Ownership::owned);
}

HomeFolder HomeFolder::given(std::filesystem::path path) {
    return HomeFolder(std::move(path), Ownership::given);
}

// The source becomes given, or its destructor would delete the folder that the new object now
// owns.
HomeFolder::HomeFolder(HomeFolder&& other) noexcept
    : path_(std::move(other.path_)),
      ownership_(std::exchange(other.ownership_, Ownership::given)) {}

HomeFolder::~HomeFolder() {
    if (ownership_ == Ownership::owned) {
        // With an error code, remove_all reports file errors without throwing, which a destructor
        // must not do.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
}

}  // namespace quorvane::sim
