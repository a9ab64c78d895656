#pragma once

// A menu of the simulated platform. Popping it up hands it to the window server's menu tracker,
// which shows it in windows of its own until the user chooses an item or dismisses it.

#include <memory>

#include "platform/Menu.h"
#include "sim/windows/SimMenuItem.h"

namespace quorvane::sim {

class WindowServer;

class SimMenu final : public platform::Menu, public std::enable_shared_from_this<SimMenu> {
  public:
    SimMenu(WindowServer& server, std::string title);
    ~SimMenu() override;
    SimMenu(const SimMenu&) = delete;
    SimMenu& operator=(const SimMenu&) = delete;

    std::string title() const override { return title_; }
    void setTitle(std::string title) override { title_ = std::move(title); }
    std::vector<std::shared_ptr<platform::MenuItem>> items() const override;
    void addItem(std::shared_ptr<platform::MenuItem> item) override;
    void insertItem(std::shared_ptr<platform::MenuItem> item, std::size_t index) override;
    void removeItem(const platform::MenuItem& item) override;
    void removeAllItems() override;
    std::shared_ptr<platform::MenuItem> itemWithTitle(std::string_view title) const override;
    std::shared_ptr<platform::MenuItem> itemWithTag(std::int64_t tag) const override;
    bool autoenablesItems() const override { return autoenables_; }
    void setAutoenablesItems(bool autoenables) override { autoenables_ = autoenables; }
    void update() override;
    AsyncResult<bool> popUp(const platform::MenuItem* positioningItem,
                            Point screenLocation) override;
    AsyncResult<bool> popUp(const platform::MenuItem* positioningItem, Point location,
                            platform::View& view) override;
    AsyncResult<bool> popUp(const platform::MenuItem* positioningItem, Point location,
                            platform::StatusBarButton& button) override;
    void cancelTracking() override;

    const std::vector<std::shared_ptr<SimMenuItem>>& simItems() const { return items_; }
    // The shown items (hidden ones left out), in order.
    std::vector<std::shared_ptr<SimMenuItem>> visibleItems() const;
    // The enabled item (in this menu or a submenu) that a key typed with these modifiers
    // chooses, after validating the menus on the way.
    std::shared_ptr<SimMenuItem> itemForKeyEquivalent(std::string_view characters,
                                                      platform::EventFlags modifiers);

  private:
    static std::shared_ptr<SimMenuItem> simItem(const std::shared_ptr<platform::MenuItem>& item);

    WindowServer& server_;
    std::string title_;
    std::vector<std::shared_ptr<SimMenuItem>> items_;
    bool autoenables_ = true;
};

}  // namespace quorvane::sim
