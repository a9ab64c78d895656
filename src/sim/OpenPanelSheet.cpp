/*
 * Shows an open panel as a borderless window with a message, the folder, the file name and two
 * buttons. panelShown() builds the content first, because its ideal height at the fixed width
 * decides the window's frame, and then makes the window key. The buttons only call back into the
 * panel, with the preset file or a cancellation; the window itself is taken down by panelClosed()
 * or the destructor.
 */
#include "sim/OpenPanelSheet.h"

#include <cmath>

#include "base/RunLoop.h"

#include "sim/windows/SimButton.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimStackView.h"

namespace quorvane::sim {
namespace {

using Orientation = platform::StackView::Orientation;
using Alignment = platform::StackView::Alignment;

std::shared_ptr<SimLabel> sheetLabel(const std::string& text, platform::Font font) {
    auto label = std::make_shared<SimLabel>(text);
    label->setFont(font);
    label->setSizeConstraints(platform::SizeConstraints::fullWidth());
    return label;
}

// The folder as the panel's location menu shows it: by its name.
std::string folderName(const std::filesystem::path& folder) {
    // A path with a trailing slash has an empty filename, so its parent is asked instead:
    // "/Users/me/Docs/" gives "Docs". The root folder gives an empty name.
    const auto name = folder.lexically_normal().filename();
    return (name.empty() ? folder.lexically_normal().parent_path().filename() : name).string();
}

}  // namespace

OpenPanelSheet::~OpenPanelSheet() {
    if (window_) {
        window_->orderOut();
    }
}

void OpenPanelSheet::panelShown(SimOpenPanel& panel) {
    // A sheet still up from an earlier call is taken down first, so at most one is held.
    panelClosed();
    auto view = content(panel);
    const double height = std::ceil(view->heightRange(width).ideal);
    const Rect frame = frameFor(panel.window(), height);
    window_ =
        SimWindow::create(server_, {frame, platform::windowStyle::borderless,
                                    platform::BackingStore::buffered, WindowRole::panel, true});
    window_->setLevel(platform::windowLevel::modalPanel);
    window_->setHidesOnDeactivate(false);
    // On the platform a borderless window does not become key by default, and the buttons' Return
    // and Escape keys are meant for the key window.
    window_->setCanBecomeKeyWindow(true);
    window_->setReleasedWhenClosed(false);
    window_->setTitle(panel.configuration().title);
    window_->setContentView(view);
    window_->makeKeyAndOrderFront();
}

void OpenPanelSheet::panelClosed() {
    // Moving the pointer out leaves window_ empty before anything else runs, so a repeated call
    // does nothing.
    if (auto closing = std::move(window_)) {
        closing->orderOut();
        // A click on its button may be closing it: it goes once that event is handled.
        server_.loop().post([closing] {});
    }
}

std::shared_ptr<SimView> OpenPanelSheet::content(SimOpenPanel& panel) {
    const platform::OpenPanel::Configuration& configuration = panel.configuration();
    auto stack = std::make_shared<SimStackView>(Orientation::vertical);
    stack->setAlignment(Alignment::leading);
    stack->setSpacing(10);
    stack->setPadding({16, 20, 16, 20});
    if (!configuration.message.empty()) {
        auto message = sheetLabel(configuration.message, platform::Font::system(13));
        message->setLineBreakMode(platform::LineBreakMode::wordWrapping);
        stack->addArrangedSubview(message);
    }
    stack->addArrangedSubview(sheetLabel("Folder: " + folderName(configuration.directoryURL),
                                         platform::Font::system(12)));
    stack->addArrangedSubview(
        sheetLabel("Name: " + configuration.nameFieldStringValue, platform::Font::system(12)));

    auto cancel = std::make_shared<SimButton>("Cancel");
    cancel->setKeyEquivalent("\x1b");
    // The panel is captured by reference and so must outlive the buttons' use.
    cancel->setAction([&panel](platform::Button&) { panel.cancel(); });
    auto open = std::make_shared<SimButton>(configuration.prompt.empty() ? std::string("Open")
                                                                         : configuration.prompt);
    open->setKeyEquivalent("\r");
    // The path is fixed when the sheet is built; later changes to the configuration do not reach
    // the button. An absolute name would replace the folder, as path's operator/ does.
    const auto file = configuration.directoryURL / configuration.nameFieldStringValue;
    open->setAction([&panel, file](platform::Button&) { panel.choose(file); });
    // The buttons stand at the right, as the platform's do.
    auto space = std::make_shared<SimView>();
    space->setSizeConstraints(platform::SizeConstraints::fullWidth());
    auto buttons = std::make_shared<SimStackView>(Orientation::horizontal);
    buttons->setSpacing(8);
    buttons->setSizeConstraints(platform::SizeConstraints::fullWidth());
    buttons->setArrangedSubviews({space, cancel, open});
    stack->addArrangedSubview(buttons);
    return stack;
}

Rect OpenPanelSheet::frameFor(platform::WindowRef parent, double height) const {
    if (const auto shown = server_.window(parent); shown && shown->isVisible()) {
        const Rect frame = shown->frame();
        // y runs upwards, so the sheet hangs down from the parent's top edge, or from below its
        // title bar: with that edge at 900 and a height of 200, its origin is at y 700.
        const double top = frame.maxY() - (shown->hasTitleBar() ? SimWindow::titleBarHeight : 0);
        return Rect(std::round(frame.midX() - width / 2), top - height, width, height);
    }
    const auto screens = server_.screens();
    const Rect area = screens.empty() ? Rect(0, 0, width, height) : screens.front().visibleFrame;
    // Without a visible parent, two thirds of the spare height go below the sheet: 300 high in an
    // area of 900, it has 400 below and 200 above. With no screens the area is the sheet's own
    // size, which puts it at the origin.
    return Rect(std::round(area.midX() - width / 2),
                std::round(area.minY() + (area.height - height) * 2 / 3), width, height);
}

}  // namespace quorvane::sim
