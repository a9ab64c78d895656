/*
 * Decides whether a path can serve as the home folder, and creates it on request. Each test
 * returns at its first failure with a HomeRefusal holding the message and exit status;
 * std::nullopt means no objection. A path that does not exist is judged by its parent instead, and
 * making the folder runs the same check before and after mkdir.
 */
#include "cli/GivenHome.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli/ExitStatus.h"

namespace quorvane::cli {
namespace {

std::string quoted(const std::filesystem::path& folder) {
    return "the home folder " + folder.string();
}

HomeRefusal cannotMake(const std::filesystem::path& folder, const std::string& why) {
    return {quoted(folder) + " cannot be made: " + why, exitStatus::cannotCreate};
}

HomeRefusal notOwn(const std::filesystem::path& folder, const std::string& why) {
    return {quoted(folder) + " " + why, exitStatus::noPermission};
}

// A folder to be made: its parent must be a folder the user can write in.
std::optional<HomeRefusal> checkParent(const std::filesystem::path& folder) {
    // A bare name such as "home" has no parent path, so "." is tested; "/a/b" gives "/a".
    const std::filesystem::path parent =
        folder.has_parent_path() ? folder.parent_path() : std::filesystem::path(".");
    struct stat status {};
    // stat follows links, so the parent may be a symbolic link to a folder, unlike the home
    // itself.
    if (stat(parent.c_str(), &status) != 0) {
        return cannotMake(folder, parent.string() + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(status.st_mode)) {
        return cannotMake(folder, parent.string() + " is not a folder");
    }
    // Adding an entry to a folder needs both write and search permission on it.
    if (access(parent.c_str(), W_OK | X_OK) != 0) {
        return cannotMake(folder, parent.string() + ": " + std::strerror(errno));
    }
    return std::nullopt;
}

}  // namespace

std::optional<HomeRefusal> GivenHome::check(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return cannotMake(folder, "no folder is named");
    }
    struct stat status {};
    // lstat describes the link itself; with stat the S_ISLNK test below could never match, and a
    // dangling link would look like a missing folder.
    if (lstat(folder.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return checkParent(folder);
        }
        return cannotMake(folder, std::strerror(errno));
    }
    if (S_ISLNK(status.st_mode)) {
        return notOwn(folder, "is a symbolic link (name the folder itself)");
    }
    if (!S_ISDIR(status.st_mode)) {
        return cannotMake(folder, "a file that is not a folder is in the way");
    }
    if (status.st_uid != geteuid()) {
        return notOwn(folder,
                      "belongs to another user (user " + std::to_string(status.st_uid) + ")");
    }
    if (access(folder.c_str(), R_OK | W_OK | X_OK) != 0) {
        return notOwn(folder, std::string("cannot be used: ") + std::strerror(errno));
    }
    return std::nullopt;
}

std::optional<HomeRefusal> GivenHome::make(const std::filesystem::path& folder) {
    if (auto refusal = check(folder)) {
        return refusal;
    }
    // An existing folder gives EEXIST, which is the normal case on a reused home, so the check
    // below judges what is there. mkdir makes only the last component.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return cannotMake(folder, std::strerror(errno));
    }
    return check(folder);
}

}  // namespace quorvane::cli
