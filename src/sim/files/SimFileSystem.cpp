/*
 * Decides whether the application may reach a file, and reads or opens it if so. Paths pass
 * through `normal` before they enter the protected, granted and access tables or are looked up
 * there, so different spellings of a path meet in one entry. A grant only permits
 * `startAccessing`; the count of started accesses is what makes a protected file reachable.
 */
#include "sim/files/SimFileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include "base/FileContents.h"
#include "sim/files/SystemPaths.h"

namespace quorvane::sim {

namespace fs = std::filesystem;

SimFileSystem::SimFileSystem(fs::path home, SimFaults& faults, Sandbox sandbox)
    : home_(normal(home)), faults_(faults), sandbox_(sandbox) {
    protect(menuBarPositionFile(home_));
}

fs::path SimFileSystem::normal(const fs::path& path) {
    auto result = fs::absolute(path).lexically_normal();
    // A trailing separator leaves an empty last component, which would make "/a/b/" and "/a/b"
    // different keys; taking the parent drops it.
    if (!result.has_filename() && result.has_parent_path() && result != result.root_path()) {
        result = result.parent_path();
    }
    return result;
}

fs::path SimFileSystem::located(const fs::path& path) const {
    const fs::path file = normal(path);
    const auto first = std::next(file.begin());
    if (file.is_absolute() && first != file.end() && *first == "System") {
        // Joined through `relative_path`, because an absolute right-hand side would replace the
        // left one.
        return normal(systemRoot(home_) / file.relative_path());
    }
    return file;
}

void SimFileSystem::protect(const fs::path& file) {
    protected_.insert(normal(file));
}

bool SimFileSystem::isReachable(const fs::path& file) const {
    if (sandbox_ == Sandbox::off) {
        return true;
    }
    const auto path = normal(file);
    return !protected_.contains(path) || holdsScope(path);
}

void SimFileSystem::grantScope(const fs::path& file) {
    granted_.insert(normal(file));
}

bool SimFileSystem::startAccessing(const fs::path& file) {
    const auto path = normal(file);
    if (!granted_.contains(path)) {
        return false;
    }
    ++accessCounts_[path];
    return true;
}

void SimFileSystem::stopAccessing(const fs::path& file) {
    // Accesses nest: after two starts the first stop leaves a count of 1 and the scope held, and
    // the second removes the entry. It has to be removed, as `holdsScope` looks for the entry and
    // not at its count.
    const auto found = accessCounts_.find(normal(file));
    if (found != accessCounts_.end() && --found->second == 0) {
        accessCounts_.erase(found);
    }
}

bool SimFileSystem::holdsScope(const fs::path& file) const {
    return accessCounts_.contains(normal(file));
}

std::optional<PropertyList::Data> SimFileSystem::contents(const fs::path& url) {
    std::optional<PropertyList::Data> result;
    if (faults_.fails(SimStep::fileRead) == SimFaults::Failure::none && isReachable(url)) {
        // A folder, like a missing file, cannot be read.
        std::error_code error;
        if (const auto bytes = readFileContents(located(url), error)) {
            result = PropertyList::Data(bytes->begin(), bytes->end());
        }
    }
    // Reported for refused and failed reads too, and after the bytes are taken, so a hook that
    // changes the file cannot alter this result.
    faults_.completed(SimStep::fileRead);
    return result;
}

bool SimFileSystem::canOpenForUpdating(const fs::path& url) {
    bool opened = false;
    if (faults_.fails(SimStep::fileOpenForUpdating) == SimFaults::Failure::none &&
        isReachable(url)) {
        // Without O_CREAT a missing file answers false instead of being made.
        const int descriptor = ::open(url.c_str(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0) {
            ::close(descriptor);
            opened = true;
        }
    }
    faults_.completed(SimStep::fileOpenForUpdating);
    return opened;
}

}  // namespace quorvane::sim
