#pragma once

// The simulated user's files: real files under a home folder made for the run, and the sandbox
// around them. In the sandbox some files (the menu bar position table by default) can be reached
// only while the application holds a security scope for them: a scope comes with a URL the open
// panel hands out or a security-scoped bookmark resolves to, and is held from a successful
// start of access until its stop. Without the sandbox (a command-line tool) every file is
// reachable.

#include <filesystem>
#include <map>
#include <set>

#include "platform/FileAccess.h"
#include "sim/files/SimFaults.h"

namespace quorvane::sim {

class SimFileSystem : public platform::FileAccess {
  public:
    enum class Sandbox { enforced, off };

    SimFileSystem(std::filesystem::path home, SimFaults& faults,
                  Sandbox sandbox = Sandbox::enforced);

    const std::filesystem::path& home() const { return home_; }
    SimFaults& faults() { return faults_; }

    // Files the application reaches only under a security scope.
    void protect(const std::filesystem::path& file);
    bool isReachable(const std::filesystem::path& file) const;

    // A URL handed to the application that carries a scope (open panel, scoped bookmark).
    void grantScope(const std::filesystem::path& file);
    bool startAccessing(const std::filesystem::path& file);
    void stopAccessing(const std::filesystem::path& file);
    bool holdsScope(const std::filesystem::path& file) const;

    // platform::FileAccess
    std::filesystem::path homeDirectory() override { return home_; }
    std::optional<PropertyList::Data> contents(const std::filesystem::path& url) override;
    bool canOpenForUpdating(const std::filesystem::path& url) override;

    // The form every path is compared in: absolute and lexically normal, no trailing separator.
    static std::filesystem::path normal(const std::filesystem::path& path);

  private:
    std::filesystem::path home_;
    SimFaults& faults_;
    Sandbox sandbox_;
    std::set<std::filesystem::path> protected_;
    std::set<std::filesystem::path> granted_;
    std::map<std::filesystem::path, int> accessCounts_;
};

}  // namespace quorvane::sim
