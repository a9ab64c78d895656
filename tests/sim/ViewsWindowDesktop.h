#pragma once

// The user-interface desktop with a small window of this application in front, key: "Views"
// (Quorvane.views), its 400x200 content at (200, 517) in global coordinates. In it:
//
//   Quorvane.list   a 200x100 scroll view at (220, 597) whose flipped 200x400 document holds
//                   ten 40-point rows, the buttons "Row 0" ... "Row 9" (Quorvane.row.0 ...);
//                   scrolled to the top, rows 0 and 1 show whole, half of row 2, none of the rest
//   Quorvane.pad    a 120x100 custom view at (440, 597) whose handler (`pad`) records what it
//                   is told and, from a mouse down to the mouse up, ticks on a 1/60 s timer, as
//                   a drag surface does
//   "Done"          a button at (220, 543), counting its clicks in `doneClicks`
//   "Ready"         a label at (440, 547)

#include <memory>
#include <string>
#include <vector>

#include "base/RunLoop.h"
#include "sim/UserInterfaceDesktop.h"

namespace quorvane::sim::test {

class RecordingPad final : public platform::ViewEventHandler {
  public:
    static constexpr Duration tick = seconds(1.0 / 60);

    // One entry per call: "down", "drag", "up", "scroll" or "tick", at a virtual time since the
    // pad was made.
    struct Entry {
        std::string what;
        Duration at;
        platform::ApplicationEvent event;
    };

    explicit RecordingPad(RunLoop& loop) : loop_(loop), made_(loop.now()) {}
    ~RecordingPad() override { stopTicking(); }

    void mouseDown(platform::View&, const platform::ApplicationEvent& event) override {
        record("down", event);
        stopTicking();
        timer_ = loop_.postDelayed(tick, [this] { ticked(); });
    }
    void mouseDragged(platform::View&, const platform::ApplicationEvent& event) override {
        record("drag", event);
    }
    void mouseUp(platform::View&, const platform::ApplicationEvent& event) override {
        record("up", event);
        stopTicking();
    }
    void scrollWheel(platform::View&, const platform::ApplicationEvent& event,
                     const Base&) override {
        record("scroll", event);
    }

    // What was recorded, without the ticks (`withTicks` keeps them).
    std::vector<std::string> calls(bool withTicks = false) const {
        std::vector<std::string> names;
        for (const Entry& entry : entries) {
            if (withTicks || entry.what != "tick") {
                names.push_back(entry.what);
            }
        }
        return names;
    }
    std::vector<Entry> entriesOf(std::string_view what) const {
        std::vector<Entry> found;
        for (const Entry& entry : entries) {
            if (entry.what == what) {
                found.push_back(entry);
            }
        }
        return found;
    }

    std::vector<Entry> entries;

  private:
    void record(std::string what, const platform::ApplicationEvent& event) {
        entries.push_back({std::move(what), loop_.now() - made_, event});
    }
    void ticked() {
        timer_.reset();
        record("tick", {});
        timer_ = loop_.postDelayed(tick, [this] { ticked(); });
    }
    void stopTicking() {
        if (timer_) {
            loop_.cancelTimer(*timer_);
            timer_.reset();
        }
    }

    RunLoop& loop_;
    TimePoint made_;
    std::optional<RunLoop::TimerId> timer_;
};

class ViewsWindowTest : public UserInterfaceDesktopTest {
  protected:
    void showViews(std::string_view version = "27.0.0") {
        startDesktop(version);
        application().activateIgnoringOtherApps(true);
        window =
            ui().makeWindow(Rect(200, 400, 400, 200),
                            platform::windowStyle::titled | platform::windowStyle::closable,
                            platform::BackingStore::buffered, platform::WindowCreation::deferred);
        window->setTitle("Views");
        window->setAccessibilityIdentifier("Quorvane.views");

        list = ui().makeScrollView(Rect(20, 20, 200, 100));
        list->setAccessibilityIdentifier("Quorvane.list");
        auto document = ui().makeView(Rect(0, 0, 200, 400));
        document->setFlipped(true);
        for (int row = 0; row < 10; ++row) {
            auto button = ui().makeButton("Row " + std::to_string(row));
            button->setAccessibilityIdentifier("Quorvane.row." + std::to_string(row));
            button->setFrame(Rect(0, row * 40, 200, 40));
            document->addSubview(button);
        }
        list->setDocumentView(document);

        pad = std::make_shared<RecordingPad>(env.loop());
        padView = ui().makeView(Rect(240, 20, 120, 100));
        padView->setAccessibilityIdentifier("Quorvane.pad");
        padView->setEventHandler(pad);

        auto done = ui().makeButton("Done");
        done->setFrame(Rect(20, 150, 80, 24));
        done->setAction([this](platform::Button&) { ++doneClicks; });
        auto ready = ui().makeLabel("Ready");
        ready->setFrame(Rect(240, 150, 120, 20));

        for (const auto& view :
             std::vector<std::shared_ptr<platform::View>>{list, padView, done, ready}) {
            window->contentView()->addSubview(view);
        }
        window->makeKeyAndOrderFront();
        env.runUntilIdle();
    }

    Point scrollPosition() { return list->contentView().bounds().origin(); }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<platform::ScrollView> list;
    std::shared_ptr<RecordingPad> pad;
    std::shared_ptr<platform::View> padView;
    int doneClicks = 0;
};

}  // namespace quorvane::sim::test
