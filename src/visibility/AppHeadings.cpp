/*
 * Gathers the heading texts to look for, starting from the built-in wordings and adding those of
 * the system's table if it can be read; a missing or unparsable file leaves the built-in set.
 */
#include "visibility/AppHeadings.h"

#include "base/PropertyList.h"

namespace quorvane {

std::set<std::string, std::less<>> AppHeadings::builtIn() {
    return {"Allow in the Menu Bar", "Allow in Menu Bar", "允许在菜单栏显示", "允许在菜单栏中显示"};
}

std::set<std::string, std::less<>> AppHeadings::read(platform::FileAccess& files) {
    auto headings = builtIn();
    const auto contents = files.contents(std::string(tablePath));
    if (!contents) {
        return headings;
    }
    PropertyList table;
    try {
        table = PropertyList::parse(*contents);
    } catch (const PropertyListError&) {
        return headings;
    }
    // Only a table wholly of that form counts.
    std::set<std::string, std::less<>> found;
    if (!table.isDictionary()) {
        return headings;
    }
    // Texts collect in found first, so a malformed entry met after ten good languages still
    // returns the built-in set alone, never a partly extended one.
    for (const auto& [language, entries] : table.dictionary()) {
        if (!entries.isDictionary()) {
            return headings;
        }
        for (const auto& [key, text] : entries.dictionary()) {
            if (text.type() != PropertyList::Type::string) {
                return headings;
            }
            if (key == tableKey) {
                found.insert(text.string());
            }
        }
    }
    headings.merge(found);
    return headings;
}

}  // namespace quorvane
