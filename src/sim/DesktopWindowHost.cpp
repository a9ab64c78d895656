/*
 * Answers questions about the desktop from the world's state, the displays and the user defaults,
 * and reports changes of activation and displays to the application object. Nothing is reported
 * until attach() has set that object, which is held as a plain pointer. Whether this application
 * is active is not stored: each question compares the frontmost process with this one. Window
 * frames pass through the defaults as text, which is checked again when read.
 */
#include "sim/DesktopWindowHost.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "sim/windows/SimApplication.h"

namespace quorvane::sim {
namespace {

std::string frameKey(std::string_view name) {
    return "NSWindow Frame " + std::string(name);
}

// The application's bundle: the folder ending in ".app" that holds its executable.
std::string bundlePath(const std::string& executable, const std::string& name) {
    // The first match counts, so of nested bundles the outer one is taken. Adding 4 keeps ".app"
    // and drops the slash: "/Apps/Foo.app/Contents/MacOS/Foo" gives "/Apps/Foo.app".
    const auto end = executable.find(".app/");
    if (end != std::string::npos) {
        return executable.substr(0, end + 4);
    }
    return "/Applications/" + name + ".app";
}

}  // namespace

DesktopWindowHost::DesktopWindowHost(World& world, platform::Screens& screens,
                                     platform::UserDefaults& defaults)
    : world_(world), screens_(screens), defaults_(defaults) {}

DesktopWindowHost::~DesktopWindowHost() {
    auto world = world_.lock();
    // The registered callbacks capture this object, so they must not outlive it.
    for (std::uint64_t id : observers_) {
        world.applications().unobserve(id);
    }
}

void DesktopWindowHost::attach(SimApplication& application) {
    application_ = &application;
    {
        auto world = world_.lock();
        // Both notifications run the same callback, which asks anew who is frontmost, so their
        // order does not matter.
        for (const auto notification :
             {platform::WorkspaceNotification::didActivateApplication,
              platform::WorkspaceNotification::didDeactivateApplication}) {
            observers_.push_back(world.applications().observe(
                notification,
                [this](const platform::RunningApplication&) { activationMayHaveChanged(); }));
        }
    }
    screensChanged_ = screens_.observeChanges([this] {
        if (application_) {
            application_->screenParametersChanged();
        }
    });
}

void DesktopWindowHost::activationMayHaveChanged() {
    if (application_) {
        application_->activationChanged(isApplicationActive());
    }
}

Point DesktopWindowHost::mouseLocation() {
    const Point global = world_.pointer();
    const auto all = screens_.screens();
    // The world's y runs down from the top, the result's up from the bottom: with the first
    // screen's maxY at 900, a pointer y of 100 becomes 800. Without screens y is just negated.
    const double height = all.empty() ? 0 : all.front().frame.maxY();
    return {global.x, height - global.y};
}

platform::EventFlags DesktopWindowHost::modifierFlags() {
    return world_.lock().input().heldModifiers();
}

bool DesktopWindowHost::isApplicationActive() {
    return world_.lock().applications().frontmostPid() == world_.ownProcessIdentifier();
}

void DesktopWindowHost::activateApplication() {
    world_.activateApplication(world_.ownProcessIdentifier());
}

void DesktopWindowHost::applicationTerminated() {
    // The system keeps what a normally ending application set in its defaults; only a process
    // that dies loses what it did not synchronise.
    defaults_.synchronize();
    auto world = world_.lock();
    for (std::uint64_t item : world.menuBar().itemsOf(world_.ownProcessIdentifier())) {
        world.menuBar().remove(item);
    }
    // An application that ends in the background leaves the frontmost one as it is.
    if (world.applications().frontmostPid() == world_.ownProcessIdentifier()) {
        if (const auto next = world.applications().nextToActivate()) {
            world.processes().activate(*next);
        }
    }
    world.menuBar().setNeedsLayout();
}

platform::Image DesktopWindowHost::applicationIcon() {
    return platform::Image::applicationIcon(
        bundlePath(world_.options().executablePath, world_.applicationName()));
}

std::uint32_t DesktopWindowHost::allocateWindowNumber() {
    return world_.lock().identifiers().nextWindowNumber();
}

std::optional<Rect> DesktopWindowHost::savedWindowFrame(std::string_view name) {
    const auto value = defaults_.object(frameKey(name));
    if (!value || value->type() != PropertyList::Type::string) {
        return std::nullopt;
    }
    Rect frame;
    char rest = 0;
    // The final %c catches trailing text: "10 20 300 200" converts four values, "10 20 300 200 x"
    // five and is refused. %lf also accepts "inf" and "nan", hence the finiteness checks.
    if (std::sscanf(value->string().c_str(), "%lf %lf %lf %lf %c", &frame.x, &frame.y, &frame.width,
                    &frame.height, &rest) != 4 ||
        !std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(frame.width) ||
        !std::isfinite(frame.height) || frame.width <= 0 || frame.height <= 0) {
        return std::nullopt;
    }
    return frame;
}

void DesktopWindowHost::saveWindowFrame(std::string_view name, const Rect& frame) {
    char text[128];
    std::snprintf(text, sizeof text, "%g %g %g %g", frame.x, frame.y, frame.width, frame.height);
    defaults_.set(frameKey(name), std::string(text));
}

}  // namespace quorvane::sim
