#pragma once

// The platform's alerts: a message, an informative text and buttons, run modally.
//
// Running an alert is modal for the user (other windows of the application take no clicks while
// it is up), not for the program: the answer is awaited from a task while the run loop and
// virtual time go on. The first button added answers Return. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "base/AsyncResult.h"
#include "platform/Image.h"

namespace quorvane::platform {

enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

// Which button ended the alert; a fourth button answers thirdButton + 1, and so on.
enum class AlertResponse : int { firstButton = 1000, secondButton = 1001, thirdButton = 1002 };

class Alert {
  public:
    virtual ~Alert() = default;

    virtual std::string messageText() const = 0;
    virtual void setMessageText(std::string text) = 0;
    virtual std::string informativeText() const = 0;
    virtual void setInformativeText(std::string text) = 0;
    virtual AlertStyle alertStyle() const = 0;
    virtual void setAlertStyle(AlertStyle style) = 0;
    // The application's icon unless set.
    virtual std::optional<Image> icon() const = 0;
    virtual void setIcon(std::optional<Image> icon) = 0;
    // Buttons in the order they are added; an alert without buttons gets an "OK" button.
    virtual void addButton(std::string title) = 0;
    virtual std::vector<std::string> buttonTitles() const = 0;

    // Shows the alert and answers with the button the user chose. An alert runs once.
    virtual AsyncResult<AlertResponse> runModal() = 0;
};

}  // namespace quorvane::platform
