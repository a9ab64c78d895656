/*
 * Stores the state of one menu entry and its links to a target, a submenu and the menu holding it.
 * The item shares ownership of its submenu but owns neither its target nor its menu. SimMenu
 * maintains the back pointer and, with automatic enabling on, replaces the enabled flag with the
 * result of validate().
 */
#pragma once

// A menu item of the simulated platform.

#include "platform/Menu.h"

namespace quorvane::sim {

class SimMenuItem final : public platform::MenuItem {
  public:
    enum class Kind { item, separator };

    SimMenuItem(Kind kind, std::string title, std::string action, std::string keyEquivalent);

    bool isSeparatorItem() const override { return kind_ == Kind::separator; }
    std::string title() const override { return title_; }
    void setTitle(std::string title) override { title_ = std::move(title); }
    std::optional<platform::Image> image() const override { return image_; }
    void setImage(std::optional<platform::Image> image) override { image_ = std::move(image); }
    std::string keyEquivalent() const override { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) override { keyEquivalent_ = std::move(key); }
    platform::EventFlags keyEquivalentModifierMask() const override { return modifiers_; }
    void setKeyEquivalentModifierMask(platform::EventFlags mask) override { modifiers_ = mask; }
    bool isEnabled() const override { return enabled_; }
    void setEnabled(bool enabled) override { enabled_ = enabled; }
    platform::ControlState state() const override { return state_; }
    void setState(platform::ControlState state) override { state_ = state; }
    bool isHidden() const override { return hidden_; }
    void setHidden(bool hidden) override { hidden_ = hidden; }
    std::int64_t tag() const override { return tag_; }
    void setTag(std::int64_t tag) override { tag_ = tag; }
    std::string action() const override { return action_; }
    void setAction(std::string action) override { action_ = std::move(action); }
    // Gives null once the target has been destroyed, as well as when none was set.
    std::shared_ptr<platform::MenuTarget> target() const override { return target_.lock(); }
    void setTarget(std::weak_ptr<platform::MenuTarget> target) override {
        target_ = std::move(target);
    }
    std::shared_ptr<platform::Menu> submenu() const override { return submenu_; }
    void setSubmenu(std::shared_ptr<platform::Menu> submenu) override {
        submenu_ = std::move(submenu);
    }
    platform::Menu* menu() const override { return menu_; }

    // Records the pointer and nothing more; the menu's item list has to be changed along with it,
    // as SimMenu does when it inserts and removes.
    void setMenu(platform::Menu* menu) { menu_ = menu; }
    // Whether the item's target would enable it now (the platform's automatic enabling).
    bool validate();
    // Sends the action to the target; nothing when either is missing.
    void perform();

  private:
    // Has no setter, so an item stays an item or a separator for life.
    Kind kind_;
    std::string title_;
    std::optional<platform::Image> image_;
    std::string keyEquivalent_;
    // A key equivalent needs command held unless the mask is changed: an item given "q" alone
    // answers to command and q, not to a plain q.
    platform::EventFlags modifiers_ = platform::eventFlags::command;
    // The constructor overrides this default, so separators start disabled.
    bool enabled_ = true;
    platform::ControlState state_ = platform::ControlState::off;
    bool hidden_ = false;
    std::int64_t tag_ = 0;
    std::string action_;
    // Weak, so a menu does not keep its target alive. Once the target is gone, an item without a
    // submenu validates as disabled and perform() does nothing.
    std::weak_ptr<platform::MenuTarget> target_;
    std::shared_ptr<platform::Menu> submenu_;
    // Not owning. A value other than null makes SimMenu refuse to insert the item again, so it
    // must be cleared when the item leaves its menu.
    platform::Menu* menu_ = nullptr;
};

}  // namespace quorvane::sim
