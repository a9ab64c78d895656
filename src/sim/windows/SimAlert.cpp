/*
 * Shows a message with buttons in a modal window and turns the clicked button into an asynchronous
 * response. runModal creates the result, builds the window, makes it modal and returns the pending
 * result; finish, reached from a button's action, ends the modal state and delivers the response.
 * completer_ is set between those two points, and button, answer and the destructor go by it to
 * tell whether the alert is showing. The texts and the icon are read while building, so setting
 * them afterwards leaves the window as it is.
 */
#include "sim/windows/SimAlert.h"

#include <cmath>
#include <stdexcept>

#include "sim/windows/SimButton.h"
#include "sim/windows/SimImageView.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimStackView.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"
#include "sim/windows/WindowServerHost.h"

namespace quorvane::sim {
namespace {

using Orientation = platform::StackView::Orientation;
using Alignment = platform::StackView::Alignment;

std::shared_ptr<SimLabel> alertLabel(const std::string& text, platform::Font font) {
    auto label = std::make_shared<SimLabel>(text);
    label->setFont(font);
    label->setAlignment(platform::TextAlignment::center);
    label->setSizeConstraints(platform::SizeConstraints::fullWidth());
    return label;
}

}  // namespace

// An alert destroyed before it was answered must not leave the server modal or its window on
// screen. window_ is checked apart from completer_ because runModal sets the completer before
// build creates the window.
SimAlert::~SimAlert() {
    if (completer_) {
        server_.endModal(*this);
        if (window_) {
            window_->orderOut();
        }
    }
}

AsyncResult<platform::AlertResponse> SimAlert::runModal() {
    if (ran_) {
        throw std::logic_error("an alert runs once");
    }
    ran_ = true;
    // Without a button the alert could not be answered, so one is supplied; it then shows up in
    // buttonTitles too.
    if (titles_.empty()) {
        titles_.push_back("OK");
    }
    auto [result, completer] = makeAsyncResult<platform::AlertResponse>();
    completer_ = std::move(completer);
    build();
    server_.beginModal(*this, *window_);
    window_->makeKeyAndOrderFront();
    return std::move(result);
}

void SimAlert::build() {
    auto content = std::make_shared<SimStackView>(Orientation::vertical);
    content->setAlignment(Alignment::center);
    content->setSpacing(10);
    content->setPadding({20, 16, 16, 16});
    auto iconView =
        std::make_shared<SimImageView>(icon_.value_or(server_.host().applicationIcon()));
    iconView->setSizeConstraints(platform::SizeConstraints::fixed(64, 64));
    content->addArrangedSubview(iconView);
    content->addArrangedSubview(
        alertLabel(message_, platform::Font::system(13, platform::Font::Weight::bold)));
    if (!informative_.empty()) {
        content->addArrangedSubview(alertLabel(informative_, platform::Font::system(11)));
    }
    const bool sideBySide = titles_.size() == 2;
    auto row = std::make_shared<SimStackView>(sideBySide ? Orientation::horizontal
                                                         : Orientation::vertical);
    row->setAlignment(Alignment::fill);
    row->setSpacing(8);
    row->setSizeConstraints(platform::SizeConstraints::fullWidth());
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto button = std::make_shared<SimButton>(titles_[i]);
        button->setSizeConstraints(platform::SizeConstraints::fullWidth());
        if (i == 0) {
            button->setKeyEquivalent("\r");
        }
        // The alert owns the buttons and they own their actions, so a strong capture would be a
        // cycle that keeps the alert alive. The weak one needs the alert to be held by a
        // shared_ptr; otherwise the lock fails and clicks do nothing.
        button->setAction([weak = weak_from_this(), i](platform::Button&) {
            if (auto alert = weak.lock()) {
                alert->finish(i);
            }
        });
        buttons_.push_back(button);
    }
    if (sideBySide) {
        // Only the arrangement is swapped. buttons_ stays in the order of titles_, and the index
        // captured in the action still decides the response.
        row->setArrangedSubviews({buttons_[1], buttons_[0]});
    } else {
        row->setArrangedSubviews({buttons_.begin(), buttons_.end()});
    }
    content->addArrangedSubview(row);

    // The height follows from how the texts wrap at the fixed width, so the content must be
    // complete before it is measured.
    const double height = content->heightRange(width).ideal;
    const auto screens = server_.screens();
    // Two thirds of the free height lie on the minY side: an alert 200 high in an area of 800
    // starts 600 * 2 / 3 = 400 from minY. In an area from x 0 to 1440 it starts at 720 - 130 =
    // 590. With no screens the area is the alert's own size, which gives the origin (0, 0).
    const Rect area = screens.empty() ? Rect(0, 0, width, height) : screens.front().visibleFrame;
    const Rect frame(std::round(area.midX() - width / 2),
                     std::round(area.minY() + (area.height - height) * 2 / 3), width, height);
    window_ =
        SimWindow::create(server_, {frame, platform::windowStyle::borderless,
                                    platform::BackingStore::buffered, WindowRole::alert, true});
    window_->setLevel(platform::windowLevel::modalPanel);
    window_->setHidesOnDeactivate(false);
    window_->setCanBecomeKeyWindow(true);
    window_->setReleasedWhenClosed(false);
    window_->setTitle(message_);
    window_->setContentView(content);
}

SimButton* SimAlert::button(std::string_view title) const {
    // Titles can still be added after the buttons were built, hence the second bound. Of equal
    // titles the first one wins.
    for (std::size_t i = 0; completer_ && i < titles_.size() && i < buttons_.size(); ++i) {
        if (titles_[i] == title) {
            return buttons_[i].get();
        }
    }
    return nullptr;
}

void SimAlert::answer(std::string_view title) {
    if (!completer_) {
        throw std::invalid_argument("the alert is not showing");
    }
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        if (titles_[i] == title) {
            // Goes through the button itself, so a disabled button ignores the answer just as it
            // ignores a click.
            buttons_[i]->performClick();
            return;
        }
    }
    std::string known;
    for (const auto& existing : titles_) {
        known += (known.empty() ? "\"" : ", \"") + existing + "\"";
    }
    throw std::invalid_argument("the alert has no button \"" + std::string(title) +
                                "\" (its buttons: " + known + ")");
}

void SimAlert::finish(std::size_t index) {
    // Emptying the member first makes the response a one-time matter: a second click, or one that
    // arrives while the modal state is ending, finds no completer and returns.
    auto completer = std::exchange(completer_, std::nullopt);
    if (!completer) {
        return;
    }
    // Keeps the alert alive to the end of this method, even if its owners let go of it meanwhile.
    const auto keep = weak_from_this().lock();
    server_.endModal(*this);
    window_->orderOut();
    // Responses count up from firstButton in the order the buttons were added, so index 2 gives
    // firstButton + 2.
    completer->succeed(static_cast<platform::AlertResponse>(
        static_cast<int>(platform::AlertResponse::firstButton) + static_cast<int>(index)));
}

}  // namespace quorvane::sim
