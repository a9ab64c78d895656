#include "visibility/RecoveryJournal.h"

#include <cstdint>

#include "base/Text.h"

namespace quorvane {
namespace {

// Well-formed UTF-8: the platform's texts always are. A property list file can hold bytes that
// are not, which would not be written back as they were read.
bool isWellFormed(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        std::uint32_t smallest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            smallest = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            smallest = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            smallest = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        std::uint32_t scalar = lead & (0xff >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            scalar = (scalar << 6) | (next & 0x3f);
        }
        if (scalar < smallest || scalar > 0x10ffff || (scalar >= 0xd800 && scalar <= 0xdfff)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

bool RecoveryJournal::isManageable(std::string_view bundleIdentifier) const {
    return !bundleIdentifier.empty() && isWellFormed(bundleIdentifier) &&
           text::trimmed(bundleIdentifier) == bundleIdentifier &&
           !text::lowercased(bundleIdentifier).starts_with("com.apple.") &&
           !ownIdentifiers_.contains(bundleIdentifier);
}

bool RecoveryJournal::isValidLabel(std::string_view label) {
    return !label.empty() && isWellFormed(label) && text::trimmed(label) == label;
}

std::optional<RecoveryJournal::Entries> RecoveryJournal::read(const PropertyList& stored) const {
    if (!stored.isDictionary()) {
        return std::nullopt;
    }
    Entries entries;
    for (const auto& [identifier, label] : stored.dictionary()) {
        if (label.type() != PropertyList::Type::string || !isManageable(identifier) ||
            !isValidLabel(label.string())) {
            return std::nullopt;
        }
        entries.emplace(identifier, label.string());
    }
    return entries;
}

std::optional<PropertyList> RecoveryJournal::stored(const Entries& entries) {
    if (entries.empty()) {
        return std::nullopt;
    }
    std::optional<PropertyList> result(std::in_place);
    PropertyList::Dictionary& dictionary = result->dictionary();
    for (const auto& [identifier, label] : entries) {
        dictionary.emplace(identifier, label);
    }
    return result;
}

}  // namespace quorvane
