#pragma once

// Decides which switch label belongs to which remembered application, and only where the match
// is unique: every running application (and, for a remembered one that does not run, its
// installed bundle) claims the labels among its names (its bundle's file name, its bundle names
// as stored and as localised, its localised name); an application inside another application's
// bundle counts as that outer application when only the outer one's names match. A remembered
// identifier gets a label when it is manageable, claims exactly one label from exactly one
// bundle, and no other application claims that label, nor is it on more than one switch.
//
// Loop thread; the bundles' names are read once per resolution.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/ApplicationBundles.h"
#include "platform/Workspace.h"
#include "visibility/RecoveryJournal.h"

namespace quorvane {

class LabelResolver {
  public:
    using Labels = std::set<std::string>;

    LabelResolver(platform::Workspace& workspace, platform::ApplicationBundles& bundles,
                  const RecoveryJournal& journal)
        : workspace_(workspace), bundles_(bundles), journal_(journal) {}

    // Bundle identifier → label.
    std::map<std::string, std::string> resolveLabels(const Labels& available,
                                                     const Labels& duplicates,
                                                     const Labels& remembered);

    // The outermost application bundle that holds the bundle at `path` ("X.app/Contents/..."),
    // if any.
    static std::optional<std::string> enclosingApplication(std::string_view path);

  private:
    struct Owner {
        std::string identifier;
        std::set<std::string> names;
        std::string url;
    };

    const std::set<std::string>& aliases(const std::string& url);
    Owner ownerOf(const platform::RunningApplication& application, const Labels& labels,
                  const std::vector<platform::RunningApplication>& running);

    platform::Workspace& workspace_;
    platform::ApplicationBundles& bundles_;
    const RecoveryJournal& journal_;
    std::map<std::string, std::set<std::string>> aliasCache_;
};

}  // namespace quorvane
