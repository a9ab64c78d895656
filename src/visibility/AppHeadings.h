#pragma once

// The texts the heading above the "Allow in the Menu Bar" switches may have: the system's
// English and Chinese wordings, and the heading in every language of the table Settings ships
// (a property list of language → (key → text)), under the key "Allow in the Menu Bar". A table
// that cannot be read wholly in that form adds nothing.

#include <set>
#include <string>
#include <string_view>

#include "platform/FileAccess.h"

namespace quorvane {

class AppHeadings {
  public:
    static constexpr std::string_view tablePath =
        "/System/Library/ExtensionKit/Extensions/ControlCenterSettings.appex/Contents/Resources/"
        "Localizable.loctable";
    static constexpr std::string_view tableKey = "Allow in the Menu Bar";

    AppHeadings() = delete;

    static std::set<std::string, std::less<>> builtIn();
    static std::set<std::string, std::less<>> read(platform::FileAccess& files);
};

}  // namespace quorvane
