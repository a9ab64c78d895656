/*
 * Reads and writes one dictionary file whole, turning a read that finds nothing usable into an
 * empty dictionary while write failures go through to the caller.
 */
#include "sim/files/SystemRecordFile.h"

#include <system_error>

namespace quorvane::sim {

PropertyList SystemRecordFile::read() const {
    std::error_code error;
    if (!std::filesystem::exists(file_, error)) {
        return PropertyList(PropertyList::Dictionary{});
    }
    try {
        PropertyList root = PropertyList::readFile(file_);
        return root.isDictionary() ? root : PropertyList(PropertyList::Dictionary{});
    } catch (const PropertyListError&) {
        return PropertyList(PropertyList::Dictionary{});
    }
}

void SystemRecordFile::write(const PropertyList& root) const {
    std::error_code error;
    // The error is dropped because a folder that is still missing makes the write itself fail.
    std::filesystem::create_directories(file_.parent_path(), error);
    root.writeFile(file_, PropertyList::Format::binary);
}

}  // namespace quorvane::sim
