/*
 * Connects a view tree to the window server: it holds the frame, style and level, and turns server
 * events into calls on views. Most geometry changes go through setFrame() to frameChanged(), which
 * resizes the content view, asks for layout, tells the server and saves the frame under its
 * autosave name. Layout requests are merged into one posted task, but hit testing and key
 * equivalents run a pending pass at once so that they see current frames. A mouse press picks the
 * view that also gets the drags and the release. Coordinates grow upwards and the title bar sits
 * on top, so content and frame share their lower left corner.
 */
#include "sim/windows/SimWindow.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "base/RunLoop.h"
#include "sim/windows/SimButton.h"
#include "sim/windows/WindowServer.h"
#include "sim/windows/WindowServerHost.h"

namespace quorvane::sim {

namespace style = platform::windowStyle;

// Setup is split from the constructor because installing the content view schedules layout through
// weak_from_this(), which is empty until a shared_ptr owns the window.
std::shared_ptr<SimWindow> SimWindow::create(WindowServer& server, const Options& options) {
    std::shared_ptr<SimWindow> window(new SimWindow(server, options));
    window->setContentView(std::make_shared<SimView>());
    server.windowCreated(window);
    return window;
}

SimWindow::SimWindow(WindowServer& server, const Options& options)
    : server_(server),
      serverAlive_(server.aliveToken()),
      number_(server.host().allocateWindowNumber()),
      role_(options.role),
      isPanel_(options.isPanel),
      style_(options.style),
      backing_(options.backing),
      // Panels hide while their application is in the background unless told otherwise.
      hidesOnDeactivate_(options.isPanel) {
    frame_ = options.contentRect;
    // The options give the content's rectangle; the bar is added above it, so the origin stays.
    if (hasTitleBar()) {
        frame_.height += titleBarHeight;
    }
}

// The content view may be held elsewhere and outlive the window, so it must lose its pointer to
// it.
SimWindow::~SimWindow() {
    if (content_) {
        content_->moveToWindow(nullptr);
    }
    // server_ is a plain reference and may refer to a destroyed server; the token shows whether it
    // still exists.
    if (serverAlive_.lock()) {
        server_.windowDestroyed(number_);
    }
}

void SimWindow::requireNotReleased() const {
    if (released_) {
        throw std::logic_error("the window \"" + title_ +
                               "\" was released when it closed and cannot be shown again");
    }
}

// With fullSizeContentView the content covers the whole frame, so no bar height is added and
// titleBarButtonFrame() has no buttons to offer.
bool SimWindow::hasTitleBar() const {
    return (style_ & style::titled) != 0 && (style_ & style::fullSizeContentView) == 0;
}

bool SimWindow::isNonactivatingPanel() const {
    return isPanel_ && (style_ & style::nonactivatingPanel) != 0;
}

Rect SimWindow::contentRectForFrameRect(const Rect& frame) const {
    Rect content = frame;
    if (hasTitleBar()) {
        // A frame shorter than the bar gives content of height 0, not a negative height.
        content.height = std::max(0.0, content.height - titleBarHeight);
    }
    return content;
}

Rect SimWindow::contentBounds() const {
    return Rect({0, 0}, contentRectForFrameRect(frame_).size());
}

void SimWindow::setTitle(std::string title) {
    title_ = std::move(title);
    server_.windowChanged(*this);
}

void SimWindow::setStyleMask(platform::WindowStyleMask mask) {
    // Read under the old style, before the mask changes. The frame is then rebuilt around the same
    // content: 300 points of content in a window gaining a title bar make a frame of 300 +
    // titleBarHeight.
    const Rect content = contentRectForFrameRect(frame_);
    style_ = mask;
    frame_.height = content.height + (hasTitleBar() ? titleBarHeight : 0);
    frameChanged();
}

void SimWindow::setLevel(platform::WindowLevel level) {
    level_ = level;
    server_.windowChanged(*this);
}

// Raises only a window below the floating level and lowers only one exactly at it, so a higher
// level set through setLevel() survives both calls.
void SimWindow::setFloatingPanel(bool floating) {
    floatingPanel_ = floating;
    if (floating && level_ < platform::windowLevel::floating) {
        setLevel(platform::windowLevel::floating);
    } else if (!floating && level_ == platform::windowLevel::floating) {
        setLevel(platform::windowLevel::normal);
    }
}

void SimWindow::setHasShadow(bool hasShadow) {
    hasShadow_ = hasShadow;
    server_.windowChanged(*this);
}

void SimWindow::setIgnoresMouseEvents(bool ignores) {
    ignoresMouse_ = ignores;
    server_.windowChanged(*this);
}

// An explicit choice wins; without one, only titled windows can become key.
bool SimWindow::canBecomeKeyWindow() const {
    return canBecomeKey_.value_or((style_ & style::titled) != 0);
}

bool SimWindow::canBecomeMainWindow() const {
    return canBecomeMain_.value_or((style_ & style::titled) != 0 && !isPanel_ &&
                                   role_ == WindowRole::document);
}

void SimWindow::setContentView(std::shared_ptr<platform::View> view) {
    // Null becomes an empty view, so content_ is never null once create() has run.
    // layoutIfNeeded() and viewAt() rely on that.
    auto root = view ? SimView::of(view) : std::make_shared<SimView>();
    if (root == content_) {
        return;
    }
    if (content_) {
        content_->moveToWindow(nullptr);
    }
    // The content view is a root. Left inside another superview, it would convert its coordinates
    // through that tree.
    root->removeFromSuperview();
    content_ = std::move(root);
    content_->setFrameFromLayout(contentBounds());
    content_->moveToWindow(this);
    setNeedsLayout();
}

// ---------------------------------------------------------------------------------------------
// Ordering

void SimWindow::makeKeyAndOrderFront() {
    // Ordering comes first because it throws for a released window, before focus is touched.
    orderFront();
    server_.focus().windowWantsKey(*this);
}

void SimWindow::orderFront() {
    requireNotReleased();
    miniaturized_ = false;
    server_.orderFront(*this);
}

void SimWindow::orderOut() {
    // A press in progress ends here: later drags and the release no longer reach the view that was
    // pressed.
    mouseTarget_.reset();
    server_.orderOut(*this);
}

void SimWindow::close() {
    if (released_) {
        return;
    }
    // The delegate or the server may drop the last other reference during the calls below, while
    // members are still in use.
    const auto keep = shared_from_this();
    if (auto observer = delegate()) {
        observer->windowWillClose(*this);
    }
    orderOut();
    if (releasedWhenClosed_) {
        // Makes a second close() return at once and orderFront() throw. A window that is not
        // released on closing can be shown again.
        released_ = true;
        server_.windowReleased(*this);
    }
}

// The polite way to close: it needs the closable style and a visible window, and the delegate may
// refuse. close() itself asks nobody.
void SimWindow::performClose() {
    if ((style_ & style::closable) == 0 || !isVisible()) {
        return;
    }
    if (auto observer = delegate(); observer && !observer->windowShouldClose(*this)) {
        return;
    }
    close();
}

bool SimWindow::isVisible() const {
    return server_.isOnScreen(*this);
}

bool SimWindow::isKeyWindow() const {
    return server_.focus().keyWindow() == this;
}

bool SimWindow::isMainWindow() const {
    return server_.focus().mainWindow() == this;
}

void SimWindow::miniaturize() {
    if (!isVisible()) {
        return;
    }
    orderOut();
    // The flag is what lets deminiaturize() bring the window back; orderFront() clears it.
    miniaturized_ = true;
}

void SimWindow::deminiaturize() {
    if (miniaturized_) {
        makeKeyAndOrderFront();
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

void SimWindow::setFrame(const Rect& frame, bool display) {
    (void)display;
    // A frame too small for the minimum content size grows, its top edge where it was.
    const double titleBar = hasTitleBar() ? titleBarHeight : 0;
    Rect kept = frame;
    kept.width = std::max(kept.width, contentMinSize_.width);
    const double height = std::max(kept.height, contentMinSize_.height + titleBar);
    // With no title bar and a minimum height of 200, {0, 100, 300, 150} becomes {0, 50, 300, 200}:
    // the top edge stays at 250. Extra width goes to the right.
    kept.y -= height - kept.height;
    kept.height = height;
    // An unchanged frame causes no layout, no server call and no save.
    if (frame_ == kept) {
        return;
    }
    frame_ = kept;
    frameChanged();
}

void SimWindow::setContentMinSize(Size size) {
    contentMinSize_ = size;
    // Setting the current frame again makes a window that is now too small grow.
    setFrame(frame_, true);
}

void SimWindow::frameChanged() {
    if (content_) {
        // The content view is resized at once, so conversions made before the next pass already
        // use the new size.
        content_->setFrameFromLayout(contentBounds());
    }
    setNeedsLayout();
    server_.windowChanged(*this);
    if (!autosaveName_.empty()) {
        server_.host().saveWindowFrame(autosaveName_, frame_);
    }
}

void SimWindow::setContentSize(Size size) {
    setFrame({frame_.x, frame_.y, size.width, size.height + (hasTitleBar() ? titleBarHeight : 0)},
             true);
}

void SimWindow::center() {
    auto where = screen();
    if (!where) {
        const auto screens = server_.screens();
        if (screens.empty()) {
            return;
        }
        where = screens.front();
    }
    // A third of the spare height goes above the window and two thirds below. In an area 900 high
    // starting at y = 0, a window 300 high gets y = 600 * 2 / 3 = 400, leaving 200 above it.
    // Rounding keeps the origin on whole points.
    const Rect& area = where->visibleFrame;
    setFrame({std::round(area.midX() - frame_.width / 2),
              std::round(area.minY() + (area.height - frame_.height) * 2 / 3), frame_.width,
              frame_.height},
             true);
}

void SimWindow::setFrameAutosaveName(std::string name) {
    autosaveName_ = std::move(name);
    if (autosaveName_.empty()) {
        return;
    }
    // A frame saved under this name replaces the current one, still subject to the minimum size;
    // if there is none, the current frame becomes the saved one.
    if (auto saved = server_.host().savedWindowFrame(autosaveName_)) {
        setFrame(*saved, true);
    } else {
        server_.host().saveWindowFrame(autosaveName_, frame_);
    }
}

// Picks the screen with the largest overlap. On a tie the earlier screen stays, and a window that
// overlaps none gets no screen, which center() answers with the first one.
std::optional<platform::Screen> SimWindow::screen() const {
    std::optional<platform::Screen> best;
    double bestArea = 0;
    for (const auto& candidate : server_.screens()) {
        const Rect common = intersection(candidate.frame, frame_);
        const double area = common.width * common.height;
        if (area > bestArea) {
            bestArea = area;
            best = candidate;
        }
    }
    return best;
}

// Window coordinates start at the frame's lower left corner and run the same way as the screen's,
// so shifting by the origin is enough.
Point SimWindow::convertPointToScreen(Point point) const {
    return {frame_.x + point.x, frame_.y + point.y};
}

Point SimWindow::convertPointFromScreen(Point point) const {
    return {point.x - frame_.x, point.y - frame_.y};
}

Rect SimWindow::convertRectToScreen(const Rect& rect) const {
    return rect.offsetBy(frame_.x, frame_.y);
}

Rect SimWindow::convertRectFromScreen(const Rect& rect) const {
    return rect.offsetBy(-frame_.x, -frame_.y);
}

// ---------------------------------------------------------------------------------------------
// Layout

void SimWindow::setNeedsLayout() {
    // Set even when a task is already posted, so that task finds work to do. If layoutIfNeeded()
    // runs earlier, the task finds the flag cleared and does nothing.
    needsLayout_ = true;
    if (layoutScheduled_) {
        return;
    }
    layoutScheduled_ = true;
    // The weak pointer lets the window be destroyed before the task runs.
    server_.loop().post([weak = weak_from_this()] {
        if (auto window = weak.lock()) {
            // Cleared before the pass, so a change made during it can post the next task.
            window->layoutScheduled_ = false;
            window->layoutIfNeeded();
        }
    });
}

void SimWindow::layoutIfNeeded() {
    if (!needsLayout_) {
        return;
    }
    // Cleared first, so a request made by beforeLayout_ or by a view during the pass is kept for
    // another one.
    needsLayout_ = false;
    if (beforeLayout_) {
        beforeLayout_();
    }
    // Comes after beforeLayout_, whose changes to the frame or the tree thus belong to this pass.
    // Reports go last, when the frames are set.
    content_->setFrameFromLayout(contentBounds());
    content_->layoutSubviews();
    content_->deliverFrameReports(server_.loop());
}

// ---------------------------------------------------------------------------------------------
// Events

std::optional<Rect> SimWindow::titleBarButtonFrame(TitleBarButton button) const {
    if (!hasTitleBar()) {
        return std::nullopt;
    }
    // 12-point circles 20 points apart, centred in the bar's height.
    constexpr double side = 12;
    const double index = static_cast<double>(button);
    // Index 0 spans x = 9 to 21 and index 1 spans 29 to 41. The y is measured from the frame's
    // bottom, so the top bar's centre is the frame height less half the bar.
    return Rect(9 + index * 20, frame_.height - titleBarHeight / 2 - side / 2, side, side);
}

bool SimWindow::titleBarButtonWorks(TitleBarButton button) const {
    switch (button) {
        case TitleBarButton::close:
            return (style_ & style::closable) != 0;
        case TitleBarButton::miniaturize:
            return (style_ & style::miniaturizable) != 0;
        case TitleBarButton::zoom:
            return (style_ & style::resizable) != 0;
    }
    return false;
}

std::optional<SimWindow::TitleBarButton> SimWindow::titleBarButtonAt(Point point) const {
    // Zooming is not modelled: its button is only drawn.
    for (const TitleBarButton button : {TitleBarButton::close, TitleBarButton::miniaturize}) {
        const auto frame = titleBarButtonFrame(button);
        if (frame && titleBarButtonWorks(button) && frame->contains(point)) {
            return button;
        }
    }
    return std::nullopt;
}

void SimWindow::clickTitleBarButton(TitleBarButton button) {
    switch (button) {
        case TitleBarButton::close:
            performClose();
            return;
        case TitleBarButton::miniaturize:
            miniaturize();
            return;
        case TitleBarButton::zoom:
            return;
    }
}

SimView* SimWindow::viewAt(Point point) {
    layoutIfNeeded();
    // The content view has no superview, so its hitTest() takes window coordinates directly.
    return content_->hitTest(point);
}

// Climbs from the deepest view hit to the first that handles the mouse; null when none does.
SimView* SimWindow::targetFor(Point point) {
    SimView* view = viewAt(point);
    while (view && !view->handlesMouse()) {
        view = view->parent();
    }
    return view;
}

void SimWindow::mouseEvent(const platform::ApplicationEvent& event) {
    using platform::EventType;
    switch (event.type) {
        case EventType::leftMouseDown:
            // The title bar is tried before the views. A press on a working button is remembered,
            // and clearing the target keeps its drags from a view pressed earlier.
            pressedTitleBarButton_ = titleBarButtonAt(event.locationInWindow);
            if (pressedTitleBarButton_) {
                mouseTarget_.reset();
                return;
            }
            [[fallthrough]];
        case EventType::rightMouseDown:
        case EventType::otherMouseDown:
            if (SimView* target = targetFor(event.locationInWindow)) {
                // Drags and the release go to this view wherever the pointer is. The weak
                // reference means that a view destroyed in between gets nothing more.
                mouseTarget_ = target->weak_from_this();
                target->mouseDown(event);
            } else {
                mouseTarget_.reset();
            }
            return;
        case EventType::leftMouseDragged:
        case EventType::rightMouseDragged:
        case EventType::otherMouseDragged:
            if (auto target = mouseTarget_.lock()) {
                target->mouseDragged(event);
            }
            return;
        case EventType::leftMouseUp:
            // The button acts only if the release lands on the one that was pressed; moving off it
            // cancels the click. The state is cleared first, whatever the click does.
            if (const auto pressed = std::exchange(pressedTitleBarButton_, std::nullopt)) {
                if (titleBarButtonAt(event.locationInWindow) == pressed) {
                    // Clicking may close the window and drop its last other reference.
                    const auto keep = shared_from_this();
                    clickTitleBarButton(*pressed);
                }
                return;
            }
            [[fallthrough]];
        case EventType::rightMouseUp:
        case EventType::otherMouseUp:
            // The target is forgotten before the call, and the locked pointer keeps the view alive
            // during it.
            if (auto target = std::exchange(mouseTarget_, {}).lock()) {
                target->mouseUp(event);
            }
            return;
        case EventType::scrollWheel:
            // Uses the deepest view, whether or not it handles the mouse, because scrollWheel()
            // itself climbs to a scroll view.
            if (SimView* view = viewAt(event.locationInWindow)) {
                view->scrollWheel(event);
            }
            return;
        default:
            return;
    }
}

namespace {

// Depth first, in subview order, so the first match wins. A hidden view rules out its whole
// subtree; a disabled button is passed over and the search goes on.
SimButton* buttonForKey(SimView& view, const platform::ApplicationEvent& event) {
    if (view.isHidden()) {
        return nullptr;
    }
    if (auto* button = dynamic_cast<SimButton*>(&view)) {
        // Return and Escape match with no modifier held; any other key needs exactly Command, so a
        // button with "s" answers to Command-S and not to a bare s.
        const bool plainKey = button->keyEquivalent() == "\r" || button->keyEquivalent() == "\x1b";
        const platform::EventFlags wanted = plainKey ? 0 : platform::eventFlags::command;
        if (button->isEnabled() && !button->keyEquivalent().empty() &&
            button->keyEquivalent() == event.characters &&
            (event.modifierFlags & platform::eventFlags::modifiers) == wanted) {
            return button;
        }
    }
    for (const auto& child : view.children()) {
        if (SimButton* found = buttonForKey(*child, event)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

bool SimWindow::performKeyEquivalent(const platform::ApplicationEvent& event) {
    if (event.type != platform::EventType::keyDown) {
        return false;
    }
    // Any change that beforeLayout_ makes to the tree is in place before the search. The result
    // tells the caller whether a button took the key.
    layoutIfNeeded();
    if (SimButton* button = buttonForKey(*content_, event)) {
        button->performClick();
        return true;
    }
    return false;
}

// Only Escape has an effect, and only with a delegate; other keys are dropped.
void SimWindow::keyDown(const platform::ApplicationEvent& event) {
    if (event.type == platform::EventType::keyDown && event.keyCode == platform::keyCode::escape) {
        if (auto observer = delegate()) {
            observer->cancelOperation(*this);
        }
    }
}

}  // namespace quorvane::sim
