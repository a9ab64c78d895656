/*
 * Matches switch labels to bundle identifiers by collecting claims first and judging them
 * afterwards. resolveLabels() asks ownerOf() under which identity each running application counts,
 * adds remembered applications that do not run, then counts the claims per label and keeps the
 * unique matches. aliases() supplies the bundle names and caches them in the resolver, so one
 * resolver keeps using the names it read first.
 */
#include "visibility/LabelResolver.h"

#include <algorithm>
#include <filesystem>

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// The bundle's file name without its extension.
std::string bundleName(const std::string& url) {
    return fs::path(url).lexically_normal().stem().string();
}

// Purely lexical, so symbolic links are not followed: "/A/./X.app/" becomes "/A/X.app". The size
// test keeps the root "/" from being emptied.
std::string normal(const std::string& url) {
    std::string path = fs::path(url).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// std::set_intersection needs both ranges in the same order, which the two sets provide. Names
// match exactly, including case.
LabelResolver::Labels common(const LabelResolver::Labels& labels,
                             const std::set<std::string>& names) {
    LabelResolver::Labels result;
    std::set_intersection(labels.begin(), labels.end(), names.begin(), names.end(),
                          std::inserter(result, result.end()));
    return result;
}

}  // namespace

std::optional<std::string> LabelResolver::enclosingApplication(std::string_view path) {
    fs::path folder = fs::path(path).lexically_normal();
    // A trailing slash leaves an empty file name; it is dropped first so that the next step
    // removes the bundle itself and not just the slash.
    if (!folder.has_filename()) {
        folder = folder.parent_path();
    }
    folder = folder.parent_path();
    std::optional<std::string> outermost;
    while (!folder.empty() && folder != folder.root_path()) {
        const fs::path parent = folder.parent_path();
        // The walk goes on to the root and later hits overwrite earlier ones, so the outermost
        // wins. For "/A/Out.app/Contents/Library/In.app" it starts at "Library", meets "Contents"
        // and yields "/A/Out.app".
        if (folder.filename() == "Contents" && parent.extension() == ".app") {
            outermost = parent.string();
        }
        if (parent == folder) {
            break;
        }
        folder = parent;
    }
    return outermost;
}

// The returned reference stays valid while further entries are added, because std::map does not
// move its elements. If the bundle cannot be read, the file name alone is cached.
const std::set<std::string>& LabelResolver::aliases(const std::string& url) {
    if (const auto found = aliasCache_.find(url); found != aliasCache_.end()) {
        return found->second;
    }
    std::set<std::string> names{bundleName(url)};
    if (const auto bundle = bundles_.bundle(url)) {
        for (const std::string_view key : {"CFBundleName", "CFBundleDisplayName"}) {
            if (const auto localized = bundle->localizedInfo.find(key);
                localized != bundle->localizedInfo.end()) {
                names.insert(localized->second);
            }
            if (const auto raw = bundle->info.find(key); raw != bundle->info.end()) {
                names.insert(raw->second);
            }
        }
    }
    return aliasCache_.emplace(url, std::move(names)).first->second;
}

// The application must have a bundle URL and identifier; resolveLabels() skips those without.
LabelResolver::Owner LabelResolver::ownerOf(
    const platform::RunningApplication& application, const Labels& labels,
    const std::vector<platform::RunningApplication>& running) {
    const std::string url = *application.bundleURL;
    // The names are copied, so the running application's localised name added next does not enter
    // the cache.
    Owner owner{*application.bundleIdentifier, aliases(url), url};
    owner.names.insert(application.localizedName.value_or(bundleName(url)));
    // An application that is not manageable still keeps its claims here, so it can block a label
    // for others even though it never receives one.
    if (!journal_.isManageable(owner.identifier)) {
        return owner;
    }
    const auto outer = enclosingApplication(url);
    const auto outerBundle = outer ? bundles_.bundle(*outer) : std::nullopt;
    if (!outerBundle || !outerBundle->identifier ||
        !journal_.isManageable(*outerBundle->identifier)) {
        return owner;
    }
    std::set<std::string> outerNames = aliases(*outer);
    const auto runningOuter =
        std::find_if(running.begin(), running.end(), [&outer](const auto& candidate) {
            return candidate.bundleURL && normal(*candidate.bundleURL) == normal(*outer);
        });
    if (runningOuter != running.end() && runningOuter->localizedName) {
        outerNames.insert(*runningOuter->localizedName);
    } else {
        outerNames.insert(bundleName(*outer));
    }
    // Labels that both bundles could claim do not count as the inner one's own. If the inner names
    // are "Helper" and "Out", the outer name is "Out" and the only label is "Out", nothing is left
    // and the outer application becomes the owner. With a label "Helper" the inner one would stay.
    Labels ownOnly = common(labels, owner.names);
    std::erase_if(ownOnly,
                  [&outerNames](const std::string& label) { return outerNames.contains(label); });
    if (ownOnly.empty() && !common(labels, outerNames).empty()) {
        return Owner{*outerBundle->identifier, std::move(outerNames), *outer};
    }
    return owner;
}

std::map<std::string, std::string> LabelResolver::resolveLabels(const Labels& available,
                                                                const Labels& duplicates,
                                                                const Labels& remembered) {
    Labels labels = available;
    // Duplicated labels take part in claiming, so an application that matches one of them and
    // another label has two claims and gets none.
    labels.insert(duplicates.begin(), duplicates.end());
    std::map<std::string, std::set<std::string>> urls;
    std::map<std::string, Labels> candidates;
    const auto running = workspace_.runningApplications();
    for (const platform::RunningApplication& application : running) {
        if (application.isTerminated || !application.bundleURL || !application.bundleIdentifier) {
            continue;
        }
        const Owner owner = ownerOf(application, labels, running);
        // Copies of one application running from different paths leave two URLs under one
        // identifier, which rules it out below.
        urls[owner.identifier].insert(normal(owner.url));
        candidates[owner.identifier].merge(common(labels, owner.names));
    }
    for (const std::string& identifier : remembered) {
        if (candidates.contains(identifier)) {
            continue;
        }
        const auto url = workspace_.urlForApplication(identifier);
        const auto bundle = url ? bundles_.bundle(*url) : std::nullopt;
        // The bundle found must itself declare the remembered identifier, otherwise its names
        // prove nothing.
        if (bundle && bundle->identifier == identifier) {
            urls[identifier] = {normal(*url)};
            candidates[identifier] = common(labels, aliases(*url));
        }
    }
    std::map<std::string, int> claims;
    for (const auto& [identifier, claimed] : candidates) {
        for (const std::string& label : claimed) {
            // Counts identifiers, not processes: a helper attributed to its outer application adds
            // no second claim. If two identifiers claim "Mail", its count is 2 and neither gets
            // it.
            ++claims[label];
        }
    }
    std::map<std::string, std::string> result;
    for (const auto& [identifier, claimed] : candidates) {
        // The size test must come before the tests that dereference `claimed.begin()`, since an
        // application may have claimed nothing.
        if (!journal_.isManageable(identifier) || claimed.size() != 1 ||
            duplicates.contains(*claimed.begin()) || urls[identifier].size() != 1 ||
            claims[*claimed.begin()] != 1) {
            continue;
        }
        // Running applications that are not in `remembered` can appear here too; the caller looks
        // up just the identifiers it needs.
        result.emplace(identifier, *claimed.begin());
    }
    return result;
}

}  // namespace quorvane
