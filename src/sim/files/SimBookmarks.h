#pragma once

// Bookmarks on the simulated file system. Bookmark data is a small binary property list naming
// the file, whether it carries a security scope, and the file's identity when it was made: a
// bookmark whose file was since replaced (a new identity at the same path) resolves as stale.
// A security-scoped bookmark can be made only for a file the application can reach, and
// resolving it with the security-scope option hands out a URL that carries the scope.

#include "platform/Bookmarks.h"
#include "sim/files/SimFileSystem.h"

namespace quorvane::sim {

class SimBookmarks : public platform::Bookmarks {
  public:
    explicit SimBookmarks(SimFileSystem& files) : files_(files) {}

    std::optional<PropertyList::Data> bookmarkData(const std::filesystem::path& url,
                                                   platform::BookmarkCreation options) override;
    std::optional<platform::ResolvedBookmark> resolve(
        const PropertyList::Data& bookmark, platform::BookmarkResolution options) override;
    bool startAccessingSecurityScopedResource(const std::filesystem::path& url) override;
    void stopAccessingSecurityScopedResource(const std::filesystem::path& url) override;

  private:
    SimFileSystem& files_;
};

}  // namespace quorvane::sim
