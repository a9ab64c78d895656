/*
 * Builds one scene of an editor window, a panel and an open menu through the user interface
 * factory, entirely in the constructor. The application is activated first, then the editor, the
 * panel and the menu are put up in that order, so the later ones come on top. The struct holds on
 * to what it made, including the menu's pending answer, so the scene can be looked at once the
 * constructor returns. Positions and texts are fixed, and changing one, or the order, changes what
 * the scene shows.
 */
#pragma once

// A fixed scene on the window server: a titled editor-like window with stacks, a shelf-like
// panel of icon buttons over a status text, and a menu popped up beside them. Built the same way
// every time, so what it shows can be compared byte for byte.

#include <algorithm>
#include <memory>
#include <string>

#include "base/AsyncResult.h"
#include "platform/UserInterface.h"
#include "sim/windows/WindowSystem.h"

namespace quorvane::sim::test {

// Runs nothing and disables "Close Editor".
class SceneMenuTarget final : public platform::MenuTarget {
  public:
    void performAction(std::string_view, platform::MenuItem&) override {}
    bool validateMenuItem(platform::MenuItem& item) override {
        // Goes by the action's name, so the item's title can change without enabling it.
        return item.action() != "closeEditor";
    }
};

struct ScreenScene {
    std::shared_ptr<SceneMenuTarget> target = std::make_shared<SceneMenuTarget>();
    std::shared_ptr<platform::Window> editor;
    std::shared_ptr<platform::Panel> panel;
    std::shared_ptr<platform::Menu> menu;
    // Optional because the answer does not exist until the constructor's last step, which
    // constructs it in place.
    std::optional<AsyncResult<bool>> menuAnswer;

    static platform::SizeConstraints fullWidth() { return platform::SizeConstraints::fullWidth(); }

    explicit ScreenScene(WindowSystem& system) {
        using Orientation = platform::StackView::Orientation;
        platform::UserInterface& ui = system.userInterface();
        // Comes before the windows are made key, which is meant for an active application.
        system.application().activateIgnoringOtherApps(true);

        editor =
            ui.makeWindow(Rect(200, 500, 420, 260),
                          platform::windowStyle::titled | platform::windowStyle::closable,
                          platform::BackingStore::buffered, platform::WindowCreation::deferred);
        editor->setTitle("Menu Bar Layout");
        auto content = ui.makeStackView(Orientation::vertical);
        content->setAlignment(platform::StackView::Alignment::leading);
        content->setSpacing(8);
        content->setPadding(platform::Padding::all(16));
        auto heading = ui.makeLabel("Visible items");
        heading->setFont(platform::Font::headline());
        heading->setImage(platform::Image::symbol("menubar.rectangle"));
        auto detail = ui.makeLabel(
            "Drag items between the sections, then choose Done to apply the new layout.");
        detail->setTextColor(platform::Color::secondaryLabel());
        // Full width gives the long text the width of the stack to wrap in.
        detail->setSizeConstraints(fullWidth());
        auto login = ui.makeToggle("Open at login");
        login->setState(platform::ControlState::on);
        auto bar = ui.makeStackView(Orientation::horizontal);
        bar->setSizeConstraints(fullWidth());
        auto refresh = ui.makeButton("Refresh");
        refresh->setImage(platform::Image::symbol("arrow.clockwise"));
        refresh->setAccessibilityIdentifier("Quorvane.editor.refresh");
        // Puts a disabled button beside an enabled one, so both looks are part of the scene.
        refresh->setEnabled(false);
        // An empty view that takes up the free width of the row, pushing "Refresh" to the left and
        // "Done" to the right.
        auto spacer = ui.makeView({});
        spacer->setSizeConstraints(fullWidth());
        auto done = ui.makeButton("Done");
        // The Return key as key equivalent, which in AppKit marks the window's default button.
        done->setKeyEquivalent("\r");
        done->setAccessibilityIdentifier("Quorvane.editor.done");
        bar->setArrangedSubviews({refresh, spacer, done});
        content->setArrangedSubviews({heading, detail, login, bar});
        editor->setContentView(content);
        editor->makeKeyAndOrderFront();

        panel = ui.makePanel(Rect(1300, 920, 248, 132), platform::windowStyle::nonactivatingPanel,
                             platform::BackingStore::buffered, platform::WindowCreation::deferred);
        // Above the normal level, so the panel stays in front of the editor whichever is ordered
        // front last.
        panel->setLevel(platform::windowLevel::popUpMenu);
        // Must be set before makeKeyAndOrderFront below, which asks for key status.
        panel->setCanBecomeKeyWindow(true);
        // Together with the clear background this leaves the drawing to the effect view, so what
        // lies behind can show where that view paints nothing.
        panel->setOpaque(false);
        panel->setBackgroundColor(platform::Color::clear());
        panel->setAccessibilityIdentifier("Quorvane.hiddenItemsPanel");
        auto effect = ui.makeVisualEffectView(Rect(0, 0, 248, 132));
        effect->setMaterial(platform::VisualEffectView::Material::popover);
        effect->setLayerStyle({std::nullopt, 12, true, std::nullopt, 0});
        auto scroll = ui.makeScrollView(Rect(0, 0, 248, 132));
        scroll->setDrawsBackground(false);
        scroll->setHasVerticalScroller(true);
        scroll->setAutohidesScrollers(true);
        auto document = ui.makeView(Rect(0, 0, 248, 132));
        // Makes y count from the top, which puts the buttons (12 to 52) above the status text (60
        // to 106). Unflipped, the text would be on top.
        document->setFlipped(true);
        // Matched with the names below by index, and the loop counts to 3, so the two arrays must
        // change together with it.
        const platform::Image icons[] = {
            platform::Image::symbol("wifi"), platform::Image::symbol("battery.75percent"),
            platform::Image::applicationIcon("/Applications/Bento Box.app")};
        const char* names[] = {"Wi-Fi", "Battery", "Bento Box"};
        for (int i = 0; i < 3; ++i) {
            auto button = ui.makeButton("");
            // Brings the icon to a width of 24: one 18 wide is scaled by 24 / 18, about 1.33. The
            // lower limit of 1 keeps an image of no width from causing a division by zero.
            button->setImage(icons[i].scaled(24.0 / std::max(icons[i].size().width, 1.0)));
            button->setImagePosition(platform::ImagePosition::imageOnly);
            button->setBezelStyle(platform::BezelStyle::toolbar);
            button->setBordered(false);
            button->setTag(i);
            button->setToolTip(names[i]);
            button->setAccessibilityLabel(names[i]);
            // The name goes in unchanged, as in "Quorvane.hiddenItem.Bento Box", so a lookup has
            // to include the space.
            button->setAccessibilityIdentifier(std::string("Quorvane.hiddenItem.") + names[i]);
            // The buttons start at x 12, 58 and 104, which leaves 6 between them; the last ends at
            // 144, inside the 248 of the document.
            button->setFrame(Rect(12 + i * 46, 12, 40, 40));
            document->addSubview(button);
        }
        auto status = ui.makeLabel("Loading the hidden items…");
        status->setAlignment(platform::TextAlignment::center);
        status->setTextColor(platform::Color::secondaryLabel());
        status->setFont(platform::Font::system(12));
        status->setMaximumNumberOfLines(3);
        status->setAccessibilityIdentifier("Quorvane.hiddenItemsStatus");
        // 224 is the document's 248 less a margin of 12 on either side.
        status->setFrame(Rect(12, 60, 224, 46));
        document->addSubview(status);
        scroll->setDocumentView(document);
        effect->addSubview(scroll);
        panel->setContentView(effect);
        // Follows the editor's own call, so the panel is the last to ask for key status.
        panel->makeKeyAndOrderFront();

        menu = ui.makeMenu("Status");
        // Returns the item, so that a caller can go on to set its state, as "Open at Login" does.
        const auto add = [&](std::string title, std::string action, std::string key) {
            auto item = ui.makeMenuItem(std::move(title), std::move(action), std::move(key));
            item->setTarget(target);
            menu->addItem(item);
            return item;
        };
        add("Edit Layout…", "showEditor", "");
        // Not disabled here: the target's validateMenuItem refuses this action when the menu asks
        // it.
        add("Close Editor", "closeEditor", "w");
        menu->addItem(ui.makeSeparatorItem());
        add("Open at Login", "changeLogin", "")->setState(platform::ControlState::on);
        add("Quit Quorvane", "quit", "q");
        // The answer is stored and not waited for, so the constructor returns while the menu is
        // still open.
        menuAnswer.emplace(menu->popUp(nullptr, {1000, 1000}));
    }
};

}  // namespace quorvane::sim::test
