/*
 * Holds the defaults in memory and exchanges them with one file. Getters and setters touch only
 * `values_`; the file is read at construction and after a write, and written by `synchronize`
 * alone. A synchronisation that gets as far as writing takes two fault steps, with the read back
 * nested inside it and completed first.
 */
#include "sim/files/SimUserDefaults.h"

#include "sim/files/SystemPaths.h"

namespace quorvane::sim {

namespace fs = std::filesystem;

SimUserDefaults::SimUserDefaults(const fs::path& home, const std::string& bundleIdentifier,
                                 SimFaults& faults)
    : file_(userDefaultsFile(home, bundleIdentifier)), faults_(faults) {
    // What an earlier run left; a file that cannot be read starts empty.
    values_ = read().value_or(PropertyList::Dictionary{});
}

std::optional<PropertyList::Dictionary> SimUserDefaults::read() const {
    std::error_code error;
    if (!fs::exists(file_, error)) {
        // A missing file is an empty dictionary, not a failure. None is kept for a failed check, a
        // malformed list or a root of another type, so `readBack` can tell nothing stored from
        // nothing readable.
        return error ? std::nullopt : std::optional(PropertyList::Dictionary{});
    }
    try {
        auto contents = PropertyList::readFile(file_);
        if (contents.isDictionary()) {
            return std::move(contents.dictionary());
        }
    } catch (const PropertyListError&) {
    }
    return std::nullopt;
}

std::optional<PropertyList> SimUserDefaults::object(std::string_view key) {
    if (const auto found = values_.find(key); found != values_.end()) {
        return found->second;
    }
    return std::nullopt;
}

std::optional<PropertyList::Data> SimUserDefaults::data(std::string_view key) {
    const auto value = object(key);
    if (value && value->type() == PropertyList::Type::data) {
        return value->data();
    }
    return std::nullopt;
}

std::optional<PropertyList::Dictionary> SimUserDefaults::dictionary(std::string_view key) {
    const auto value = object(key);
    if (value && value->isDictionary()) {
        return value->dictionary();
    }
    return std::nullopt;
}

bool SimUserDefaults::boolean(std::string_view key) {
    const auto value = object(key);
    if (!value) {
        return false;
    }
    if (value->isBoolean()) {
        return value->boolean();
    }
    // A number is true unless it is zero, so 2 gives true; a value of any other type gives false.
    return value->isNumber() && value->numberValue() != 0;
}

void SimUserDefaults::set(std::string_view key, PropertyList value) {
    // A set cannot report failure: the call takes the occurrence number, and the value is stored
    // whatever it answers.
    faults_.fails(SimStep::defaultsSet);
    values_.insert_or_assign(std::string(key), std::move(value));
    faults_.completed(SimStep::defaultsSet);
}

void SimUserDefaults::remove(std::string_view key) {
    faults_.fails(SimStep::defaultsRemove);
    values_.erase(std::string(key));
    faults_.completed(SimStep::defaultsRemove);
}

bool SimUserDefaults::synchronize() {
    const auto failure = faults_.fails(SimStep::defaultsSynchronize);
    bool succeeded = false;
    // With `afterEffect` the file is written and read back as usual, and only the result turns
    // false.
    if (failure != SimFaults::Failure::beforeEffect) {
        // A copy, so tampering reaches the file first and enters memory only through `readBack`.
        auto contents = values_;
        faults_.tamperDefaults(contents);
        try {
            std::error_code ignored;
            fs::create_directories(file_.parent_path(), ignored);
            PropertyList(std::move(contents)).writeFile(file_, PropertyList::Format::binary);
            succeeded = readBack();
        } catch (const PropertyListError&) {
        }
    }
    faults_.completed(SimStep::defaultsSynchronize);
    return succeeded && failure == SimFaults::Failure::none;
}

bool SimUserDefaults::readBack() {
    const bool fails = faults_.fails(SimStep::defaultsReadBack) != SimFaults::Failure::none;
    auto values = fails ? std::nullopt : read();
    // Completed before the values are taken over, so a hook that throws here leaves the new file
    // on disk and the old values in memory.
    faults_.completed(SimStep::defaultsReadBack);
    if (!values) {
        return false;  // what is in memory stays, to be written again
    }
    values_ = std::move(*values);
    return true;
}

}  // namespace quorvane::sim
