// The journal of the legacy switch recovery from any bytes, read as the user defaults file that
// holds it (or as the journal itself): it is refused or read whole, never a crash or another
// exception, and what it accepts keeps the journal's rules and is stored back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "base/PropertyList.h"
#include "base/Text.h"
#include "visibility/RecoveryJournal.h"

using quorvane::PropertyList;
using quorvane::PropertyListError;
using quorvane::RecoveryJournal;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void check(const RecoveryJournal& journal, const PropertyList& stored) {
    const auto entries = journal.read(stored);
    if (!entries) {
        return;
    }
    for (const auto& [identifier, label] : *entries) {
        require(journal.isManageable(identifier));
        require(!quorvane::text::lowercased(identifier).starts_with("com.apple."));
        require(identifier != RecoveryJournal::builtBundleIdentifier);
        require(RecoveryJournal::isValidLabel(label));
    }
    const auto written = RecoveryJournal::stored(*entries);
    require(written.has_value() == !entries->empty());
    if (!written) {
        return;
    }
    // Through the file format and back: the same journal.
    for (const auto format : {PropertyList::Format::binary, PropertyList::Format::xml}) {
        const auto bytes = written->serialize(format);
        const auto reread = journal.read(PropertyList::parse(bytes));
        require(reread && *reread == *entries);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const RecoveryJournal journal({std::string(RecoveryJournal::builtBundleIdentifier)});
    PropertyList file;
    try {
        file = PropertyList::parse(std::span<const std::uint8_t>(data, size));
    } catch (const PropertyListError&) {
        return 0;
    }
    check(journal, file);
    if (const PropertyList* stored = file.find(RecoveryJournal::defaultsKey)) {
        check(journal, *stored);
    }
    return 0;
}
