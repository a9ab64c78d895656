#pragma once

// An alert of the simulated platform: a window at the modal panel level, centred on the primary
// display a little above the middle, built from the platform's own views (icon, message,
// informative text, buttons), so that it lays out, draws and takes clicks like any window. Two
// buttons sit side by side with the first on the right; more stand in a column, the first on
// top. The first button answers Return.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Alert.h"

namespace quorvane::sim {

class SimButton;
class SimWindow;
class WindowServer;

class SimAlert final : public platform::Alert, public std::enable_shared_from_this<SimAlert> {
  public:
    static constexpr double width = 260;

    explicit SimAlert(WindowServer& server) : server_(server) {}
    ~SimAlert() override;
    SimAlert(const SimAlert&) = delete;
    SimAlert& operator=(const SimAlert&) = delete;

    std::string messageText() const override { return message_; }
    void setMessageText(std::string text) override { message_ = std::move(text); }
    std::string informativeText() const override { return informative_; }
    void setInformativeText(std::string text) override { informative_ = std::move(text); }
    platform::AlertStyle alertStyle() const override { return style_; }
    void setAlertStyle(platform::AlertStyle style) override { style_ = style; }
    std::optional<platform::Image> icon() const override { return icon_; }
    void setIcon(std::optional<platform::Image> icon) override { icon_ = std::move(icon); }
    void addButton(std::string title) override { titles_.push_back(std::move(title)); }
    std::vector<std::string> buttonTitles() const override { return titles_; }
    AsyncResult<platform::AlertResponse> runModal() override;

    bool isRunning() const { return completer_.has_value(); }
    SimWindow* window() const { return window_.get(); }
    // The shown button with that title; none when the alert is not showing or has none.
    SimButton* button(std::string_view title) const;
    // The user clicks the button with that title; throws std::invalid_argument, naming the
    // buttons there are, when there is none.
    void answer(std::string_view title);

  private:
    void build();
    void finish(std::size_t index);

    WindowServer& server_;
    std::string message_;
    std::string informative_;
    platform::AlertStyle style_ = platform::AlertStyle::warning;
    std::optional<platform::Image> icon_;
    std::vector<std::string> titles_;
    bool ran_ = false;
    std::shared_ptr<SimWindow> window_;
    std::vector<std::shared_ptr<SimButton>> buttons_;
    std::optional<AsyncCompleter<platform::AlertResponse>> completer_;
};

}  // namespace quorvane::sim
