#pragma once

// The application launched on a simulated desktop with its own layout editor model and window,
// as the program runs them, and the simulated user acting on the editor window: clicks, keys,
// and drags either whole or held part way (the button down while the test looks).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/AppDelegate.h"
#include "base/StringTable.h"
#include "base/TaskEnvironment.h"
#include "editor/EditorDragFeedback.h"
#include "editor/EditorFlowFixture.h"
#include "editor/EditorTestSupport.h"
#include "editor/LayoutEditor.h"
#include "editor/LayoutEditorModel.h"
#include "sim/Desktop.h"
#include "sim/input/Keyboard.h"
#include "sim/scenario/Scenario.h"
#include "sim/windows/SimButton.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimView.h"
#include "sim/windows/SimWindow.h"
#include "support/ItemLookup.h"
#include "support/LaunchedApplication.h"
#include "support/RememberedTableAccess.h"
#include "support/TestApplication.h"

namespace quorvane::test {

class EditorWindowTest : public testing::Test {
  protected:
    enum class TableAccess { granted, missing };

    void TearDown() override { stop(); }

    void start(const std::string& json, TableAccess access = TableAccess::granted) {
        stop();
        desktop_ = editorDesktop(env.loop(), json);
        platform_ = std::make_unique<platform::Platform>(desktop_->platform());
        if (access == TableAccess::granted && desktop_->world().usesPositionTable()) {
            ASSERT_TRUE(rememberTableAccess(*desktop_, platform_->userDefaults));
        }
        application_ = launchApplication(env.loop(), *platform_, strings).application;
        env.runUntilIdle();
    }
    void startBar(const std::string& bar, std::string_view version = tableSystem) {
        start(barDesktop(bar, version));
    }

    void stop() {
        application_.reset();
        platform_.reset();
        desktop_.reset();
    }

    // Shows the editor as the application does, and waits for its reading.
    void show() {
        application_->showEditor();
        settle();
    }
    // Runs until the model has nothing under way, then whatever that caused.
    void settle() {
        ASSERT_TRUE(
            env.runUntil([&] { return !model().loading().get() && !model().moving().get(); }));
        env.runUntilIdle();
    }

    LayoutEditorModel& model() { return *application_->editor(); }
    AppDelegate& host() { return *application_; }
    LayoutEditor& editor() { return *host().editorView(); }
    platform::Window& window() { return *host().editorWindow(); }
    MenuBarController& bar() { return *application_->bar(); }
    sim::Desktop& desktop() { return *desktop_; }
    sim::DesktopUser& user() { return desktop_->user(); }
    sim::World& world() { return desktop_->world(); }

    // The identifier the model read for the item with that title.
    std::string id(std::string_view title) {
        return test::idOfTitle(model().observedItems().get(), title);
    }
    std::string tile(std::string_view title) { return "Quorvane.item." + id(title); }
    // Items by title, hidden | between | visible, left to right.
    static std::string sections(const std::vector<NativeMenuItem>& items) {
        std::string text;
        for (const NativeMenuSection section : {H, B, V}) {
            if (section != H) {
                text += text.empty() ? "|" : " |";
            }
            for (const auto& item : items) {
                if (item.section == section) {
                    text += (text.empty() ? "" : " ") + item.title;
                }
            }
        }
        return text;
    }

    // The view shown with that accessibility identifier; none when it is not on screen.
    sim::SimView* view(std::string_view identifier) { return user().findView(identifier); }
    bool shows(std::string_view identifier) { return view(identifier) != nullptr; }
    sim::SimButton& button(std::string_view identifier) {
        auto* found = dynamic_cast<sim::SimButton*>(view(identifier));
        if (!found) {
            throw std::runtime_error("no button " + std::string(identifier) + " is shown");
        }
        return *found;
    }
    // What the editor's window shows, as the window server's transcript has it.
    std::string transcript() { return user().windowTranscript(); }
    // Whether a label with exactly that text is on screen.
    bool showsText(const std::string& text) {
        return transcript().find("label \"" + text + "\"") != std::string::npos;
    }
    bool showsButton(const std::string& title) {
        return transcript().find("button \"" + title + "\"") != std::string::npos;
    }

    void click(std::string_view name) {
        user().click(name);
        env.runUntilIdle();
    }
    void typeKey(std::string_view name) {
        user().typeKey(*sim::Keyboard::combination(name));
        env.runUntilIdle();
    }

    // A drag held part way: the button goes down, the pointer moves, and the test looks before
    // letting go.
    void press(Point at) {
        world().movePointer(at);
        env.runUntilIdle();
        world().mouseDown(at);
        env.runUntilIdle();
    }
    void moveTo(Point from, Point to, int steps = 4) {
        for (int step = 1; step <= steps; ++step) {
            const double part = static_cast<double>(step) / steps;
            world().mouseDragged(
                {from.x + (to.x - from.x) * part, from.y + (to.y - from.y) * part});
            env.runUntilIdle();
        }
    }
    void release(Point at) {
        world().mouseUp(at);
        env.runUntilIdle();
    }

    // A view's frame on screen, in global coordinates (top-left origin).
    Rect globalFrame(std::string_view name) {
        const auto frame = user().frameOf(name);
        if (!frame) {
            throw std::runtime_error("nothing called " + std::string(name) + " is shown");
        }
        return *frame;
    }
    Point center(std::string_view name) { return globalFrame(name).center(); }
    // A global point in the editor content's coordinates.
    Point inContent(Point global) {
        auto& server = desktop_->windowSystem().server();
        const Point base = window().convertPointFromScreen(server.toScreen(global));
        return editor().content()->convertPointFrom(base, nullptr);
    }

    bool isTargeted(NativeMenuSection section) {
        const auto* zone = view("Quorvane.zone." + std::string(rawValue(section)));
        return zone && zone->layerStyle().borderWidth == 2 &&
               zone->layerStyle().borderColor == platform::Color::accent();
    }
    // The insertion line drawn now, if any.
    std::optional<Rect> insertionLine() { return editor().feedback().line(); }

    std::string text(std::string_view key) { return strings.text(key); }

    TaskEnvironment env;
    StringTable strings = englishStrings();
    std::unique_ptr<sim::Desktop> desktop_;
    std::unique_ptr<platform::Platform> platform_;
    std::shared_ptr<AppDelegate> application_;
};

}  // namespace quorvane::test
