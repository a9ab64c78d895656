/*
 * Serves preference domains from a cache per domain, with the changes not yet written kept beside
 * it. `setValue` updates both, `copyValue` reads only the cache, and `synchronize` is the one
 * place that writes the file. Every path to the disk goes through `read`, so the sandbox applies
 * to loading, merging and reading back alike.
 */
#include "sim/files/SimPreferences.h"

namespace quorvane::sim {

namespace fs = std::filesystem;

fs::path SimPreferences::fileOfDomain(std::string_view applicationID) const {
    const fs::path name(applicationID);
    if (name.is_absolute()) {
        // The extension is appended, never replaced: `/a/b` gives `/a/b.plist`, and a name already
        // ending in `.plist` gets a second one.
        return SimFileSystem::normal(fs::path(std::string(applicationID) + ".plist"));
    }
    return files_.home() / "Library/Preferences" / (std::string(applicationID) + ".plist");
}

std::optional<SimPreferences::Reading> SimPreferences::read(const fs::path& file) const {
    if (!files_.isReachable(file)) {
        return std::nullopt;
    }
    std::error_code error;
    if (!fs::exists(file, error)) {
        // A missing file reads as empty so that the first synchronisation can create it. A failed
        // existence check gives none instead, since the file may be there and must not be written
        // over.
        return error ? std::nullopt : std::optional<Reading>(Reading{});
    }
    try {
        Reading reading;
        auto contents = PropertyList::readFile(file, &reading.format);
        if (!contents.isDictionary()) {
            return std::nullopt;
        }
        reading.contents = std::move(contents.dictionary());
        return reading;
    } catch (const PropertyListError&) {
        return std::nullopt;
    }
}

SimPreferences::Domain& SimPreferences::domain(std::string_view applicationID) {
    auto found = domains_.find(applicationID);
    if (found == domains_.end()) {
        found = domains_.emplace(std::string(applicationID), Domain{}).first;
    }
    auto& domain = found->second;
    // A failed reading leaves the cache unset, so the next call tries again, for example once a
    // scope is held.
    if (!domain.cache) {
        if (auto reading = read(fileOfDomain(applicationID))) {
            domain.cache = std::move(reading->contents);
        }
    }
    return domain;
}

void SimPreferences::setValue(std::string_view key, std::optional<PropertyList> value,
                              std::string_view applicationID) {
    files_.faults().fails(SimStep::preferencesSet);
    auto& entry = domain(applicationID);
    if (!entry.cache) {
        // The file could not be read, but the value must still be visible to `copyValue`, so the
        // cache starts empty.
        entry.cache.emplace();
    }
    if (value) {
        entry.cache->insert_or_assign(std::string(key), *value);
    } else {
        entry.cache->erase(std::string(key));
    }
    // A removal is stored as an entry without a value, which lets `synchronize` tell a key to
    // erase from one never touched. This comes after the cache update because it moves the value
    // away.
    entry.pending.insert_or_assign(std::string(key), std::move(value));
    files_.faults().completed(SimStep::preferencesSet);
}

bool SimPreferences::synchronize(std::string_view applicationID) {
    auto& entry = domain(applicationID);
    const auto file = fileOfDomain(applicationID);
    bool succeeded = false;
    const auto failure = files_.faults().fails(SimStep::preferencesSynchronize);
    if (failure != SimFaults::Failure::beforeEffect) {
        if (auto reading = read(file)) {
            if (entry.pending.empty()) {
                entry.cache = std::move(reading->contents);
                succeeded = true;
            } else {
                // Merging into the fresh reading rather than the cache keeps another writer's
                // changes: if the file gained B while A was pending, the result holds both. For a
                // key changed on both sides the pending value wins.
                auto merged = std::move(reading->contents);
                for (const auto& [key, value] : entry.pending) {
                    if (value) {
                        merged.insert_or_assign(key, *value);
                    } else {
                        merged.erase(key);
                    }
                }
                files_.faults().tamperPreferences(merged);
                try {
                    std::error_code ignored;
                    fs::create_directories(file.parent_path(), ignored);
                    PropertyList(merged).writeFile(file, reading->format);
                    // Reached only when the write did not throw; after a failed write the values
                    // stay pending for the next attempt.
                    entry.pending.clear();
                    // The cache takes what is on disk, so tampered contents show up in later
                    // copies.
                    if (auto back = read(file)) {
                        entry.cache = std::move(back->contents);
                        succeeded = true;
                    }
                } catch (const PropertyListError&) {
                }
            }
        }
    }
    files_.faults().completed(SimStep::preferencesSynchronize);
    // A failure planned for after the effect ends here with the file written and the cache
    // refreshed, yet answers false.
    return succeeded && failure == SimFaults::Failure::none;
}

std::optional<PropertyList> SimPreferences::copyValue(std::string_view key,
                                                      std::string_view applicationID) {
    files_.faults().fails(SimStep::preferencesCopy);
    std::optional<PropertyList> result;
    // A change another writer makes to the file stays unseen here until the domain is
    // synchronised.
    const auto& entry = domain(applicationID);
    if (entry.cache) {
        if (const auto found = entry.cache->find(key); found != entry.cache->end()) {
            result = found->second;
        }
    }
    files_.faults().completed(SimStep::preferencesCopy);
    return result;
}

}  // namespace quorvane::sim
