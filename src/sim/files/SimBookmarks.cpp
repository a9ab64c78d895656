/*
 * Makes bookmarks as binary property lists of path, scope and inode number, and resolves them by
 * looking at the stored path again. Both directions ask the shared file system's faults whether to
 * fail, and report the step as completed at the end whether or not there is a result. Starting and
 * stopping access is passed on to that file system, which also receives the grant when a bookmark
 * is resolved with security scope.
 */
#include "sim/files/SimBookmarks.h"

#include <sys/stat.h>

namespace quorvane::sim {

namespace fs = std::filesystem;

namespace {

// Only regular files have an identity, so folders and missing files can be neither bookmarked nor
// resolved.
std::optional<std::int64_t> fileIdentity(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(status.st_ino);
}

}  // namespace

std::optional<PropertyList::Data> SimBookmarks::bookmarkData(const fs::path& url,
                                                             platform::BookmarkCreation options) {
    std::optional<PropertyList::Data> result;
    const auto path = SimFileSystem::normal(url);
    const auto identity = fileIdentity(path);
    const bool scoped = options == platform::BookmarkCreation::securityScope;
    // A plain bookmark needs only an existing regular file; a scoped one also needs the path to be
    // reachable at this moment.
    if (files_.faults().fails(SimStep::bookmarkCreate) == SimFaults::Failure::none && identity &&
        (!scoped || files_.isReachable(path))) {
        result = PropertyList(PropertyList::Dictionary{
                                  {"path", PropertyList(path.string())},
                                  {"scope", PropertyList(scoped)},
                                  {"identity", PropertyList(*identity)},
                              })
                     .serialize(PropertyList::Format::binary);
    }
    files_.faults().completed(SimStep::bookmarkCreate);
    return result;
}

std::optional<platform::ResolvedBookmark> SimBookmarks::resolve(
    const PropertyList::Data& bookmark, platform::BookmarkResolution options) {
    std::optional<platform::ResolvedBookmark> result;
    if (files_.faults().fails(SimStep::bookmarkResolve) == SimFaults::Failure::none) {
        try {
            const auto record = PropertyList::parse(bookmark);
            const auto* path = record.find("path");
            const auto* scope = record.find("scope");
            const auto* identity = record.find("identity");
            // The fields are checked by type because the data comes from the caller. A plain
            // bookmark does not resolve with security scope, while a scoped one can be resolved
            // plainly and then grants nothing.
            if (path && path->type() == PropertyList::Type::string && scope && scope->isBoolean() &&
                identity && identity->type() == PropertyList::Type::integer &&
                (!options.securityScope || scope->boolean())) {
                // The path decides, not the inode: with 41 stored and a file of inode 57 now at
                // that path, the bookmark resolves with the flag true; with no regular file there,
                // it does not resolve.
                if (const auto current = fileIdentity(path->string())) {
                    result =
                        platform::ResolvedBookmark{path->string(), *current != identity->integer()};
                    if (options.securityScope) {
                        files_.grantScope(path->string());
                    }
                }
            }
        } catch (const PropertyListError&) {
        }
    }
    // Data that does not parse ends up here too, with no result.
    files_.faults().completed(SimStep::bookmarkResolve);
    return result;
}

bool SimBookmarks::startAccessingSecurityScopedResource(const fs::path& url) {
    return files_.startAccessing(url);
}

void SimBookmarks::stopAccessingSecurityScopedResource(const fs::path& url) {
    files_.stopAccessing(url);
}

}  // namespace quorvane::sim
