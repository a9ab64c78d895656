#pragma once

// Application bundles as the system reads them: the bundle identifier and the Info values of the
// bundle at a path. Thread-safe.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::platform {

struct BundleInfo {
    std::optional<std::string> identifier;
    // The Info dictionary's values that are texts, as stored ("CFBundleName" → "Dropbox").
    std::map<std::string, std::string, std::less<>> info;
    // The same values as localised for the user's languages.
    std::map<std::string, std::string, std::less<>> localizedInfo;
};

class ApplicationBundles {
  public:
    virtual ~ApplicationBundles() = default;

    // None when no bundle can be opened at that path.
    virtual std::optional<BundleInfo> bundle(std::string_view path) = 0;
};

}  // namespace quorvane::platform
