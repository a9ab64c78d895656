#pragma once

// The simulated user's home folder: one that is given, or a fresh temporary folder that is
// removed again with this object, also when what was being built in it fails.

#include <filesystem>

namespace quorvane::sim {

class HomeFolder {
  public:
    // Throws std::system_error when no folder can be made.
    static HomeFolder temporary();
    static HomeFolder given(std::filesystem::path path);

    HomeFolder(HomeFolder&& other) noexcept;
    HomeFolder& operator=(HomeFolder&&) = delete;
    HomeFolder(const HomeFolder&) = delete;
    ~HomeFolder();

    const std::filesystem::path& path() const { return path_; }

  private:
    enum class Ownership { given, owned };

    HomeFolder(std::filesystem::path path, Ownership ownership)
        : path_(std::move(path)), ownership_(ownership) {}

    std::filesystem::path path_;
    Ownership ownership_;
};

}  // namespace quorvane::sim
