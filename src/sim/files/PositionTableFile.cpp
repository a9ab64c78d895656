/*
 * Reads and extends the weights kept in a property list file. Reading and adding both start from
 * readRoot, which tells an absent file (an empty dictionary, ready to be filled) from a damaged
 * one (no value, so nothing is written). No contents are cached: each call goes to the file again,
 * and an add is a read followed by a rewrite of the whole file.
 */
#include "sim/files/PositionTableFile.h"

#include <cmath>

#include "base/PropertyList.h"

namespace quorvane::sim {
namespace {

// The file's root dictionary: empty when there is no file, none when it is damaged.
std::optional<PropertyList> readRoot(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        return PropertyList(PropertyList::Dictionary{});
    }
    try {
        PropertyList root = PropertyList::readFile(file);
        const PropertyList* table = root.find(PositionTableFile::tableKey);
        if (!root.isDictionary() || (table && !table->isDictionary())) {
            return std::nullopt;
        }
        return root;
    } catch (const PropertyListError&) {
        return std::nullopt;
    }
}

void write(const std::filesystem::path& file, PropertyList root) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    root.writeFile(file, PropertyList::Format::binary);
}

}  // namespace

std::optional<PositionTableFile::Weights> PositionTableFile::read() const {
    const auto root = readRoot(file_);
    if (!root) {
        return std::nullopt;
    }
    Weights weights;
    if (const PropertyList* table = root->find(tableKey)) {
        for (const auto& [key, value] : table->dictionary()) {
            // Entries without a finite number are left out of the result but stay in the file, and
            // add still counts their keys as taken.
            if (value.isNumber() && std::isfinite(value.numberValue())) {
                weights[key] = value.numberValue();
            }
        }
    }
    return weights;
}

void PositionTableFile::add(const Weights& entries) const {
    auto root = readRoot(file_);
    // With no entries nothing is written, so a home without the file does not get one with an
    // empty table.
    if (!root || entries.empty()) {
        return;
    }
    PropertyList::Dictionary table;
    if (const PropertyList* old = root->find(tableKey)) {
        table = old->dictionary();
    }
    // What is stored wins: with A at 100 in the file, adding A at 5 and B at 7 leaves A at 100 and
    // adds B at 7.
    for (const auto& [key, weight] : entries) {
        if (!table.contains(key)) {
            table[key] = PropertyList(weight);
        }
    }
    root->dictionary()[std::string(tableKey)] = PropertyList(std::move(table));
    try {
        write(file_, std::move(*root));
    } catch (const PropertyListError&) {
        // The order still holds for this layout.
    }
}

void PositionTableFile::createIfMissing(const Weights& weights) const {
    std::error_code error;
    if (std::filesystem::exists(file_, error)) {
        return;
    }
    PropertyList::Dictionary table;
    for (const auto& [key, weight] : weights) {
        table[key] = PropertyList(weight);
    }
    PropertyList::Dictionary root;
    root[std::string(tableKey)] = PropertyList(std::move(table));
    // Unlike in add, a PropertyListError from writing reaches the caller.
    write(file_, PropertyList(std::move(root)));
}

}  // namespace quorvane::sim
