#pragma once

// Bookmarks to files: data that finds a file again in a later run, and, for a sandboxed
// application, security-scoped bookmarks that let it reach a file the user once chose.
// Access to a security-scoped file holds from a successful start until the matching stop.

#include <filesystem>
#include <optional>

#include "base/PropertyList.h"

namespace quorvane::platform {

enum class BookmarkCreation { plain, securityScope };

struct BookmarkResolution {
    bool securityScope = false;  // resolve to a URL that carries the bookmark's scope
    bool withoutUI = false;      // never ask the user (for a volume to mount, for instance)
};

struct ResolvedBookmark {
    std::filesystem::path url;
    // The bookmark still found the file but should be made afresh.
    bool isStale = false;
};

class Bookmarks {
  public:
    virtual ~Bookmarks() = default;

    // None when no bookmark can be made for the file with those options.
    virtual std::optional<PropertyList::Data> bookmarkData(const std::filesystem::path& url,
                                                           BookmarkCreation options) = 0;
    // None when the data cannot be resolved with those options.
    virtual std::optional<ResolvedBookmark> resolve(const PropertyList::Data& bookmark,
                                                    BookmarkResolution options) = 0;

    // True when access to the file's security scope was granted.
    virtual bool startAccessingSecurityScopedResource(const std::filesystem::path& url) = 0;
    virtual void stopAccessingSecurityScopedResource(const std::filesystem::path& url) = 0;
};

}  // namespace quorvane::platform
