#pragma once

// The position planner's error: which check failed (`key`) and the item it concerns (`name`,
// the item's presentation title, or a fixed text for this application's own entries). The user
// sees the format text of "layout.plan." + key, filled with the name.

#include <string>

#include "base/Error.h"

namespace quorvane {

class PlacementError : public Error {
  public:
    static constexpr const char* errorDomain = "Quorvane.PlacementError";

    PlacementError(std::string key, std::string name);

    const std::string& key() const { return key_; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    std::string localizedDescription(const StringTable& strings) const override;

    friend bool operator==(const PlacementError& a, const PlacementError& b) {
        return a.key_ == b.key_ && a.name_ == b.name_;
    }

  private:
    std::string key_;
    std::string name_;
};

}  // namespace quorvane
