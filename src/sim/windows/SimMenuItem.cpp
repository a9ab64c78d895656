/*
 * Decides whether an item can be chosen and sends its action to a weakly held target, which is
 * locked for the length of the call so that it cannot disappear midway.
 */
#include "sim/windows/SimMenuItem.h"

namespace quorvane::sim {

SimMenuItem::SimMenuItem(Kind kind, std::string title, std::string action,
                         std::string keyEquivalent)
    : kind_(kind),
      title_(std::move(title)),
      keyEquivalent_(std::move(keyEquivalent)),
      enabled_(kind == Kind::item),
      action_(std::move(action)) {}

bool SimMenuItem::validate() {
    if (isSeparatorItem()) {
        return false;
    }
    // An item with a submenu is enabled without an action or a target, and its target is not
    // asked.
    if (submenu_) {
        return true;
    }
    const auto handler = target_.lock();
    if (action_.empty() || !handler) {
        return false;
    }
    return handler->validateMenuItem(*this);
}

void SimMenuItem::perform() {
    if (auto handler = target_.lock(); handler && !action_.empty()) {
        handler->performAction(action_, *this);
    }
}

}  // namespace quorvane::sim
