/*
 * Describes windows as indented text: a line for the window, then its views or menu rows, two
 * spaces per level. A window of this application is laid out and its visible view tree is walked;
 * any other entry is described from the list's data alone. A view's line joins what the view is,
 * its frame and its details, and many details are left out when they are unset or have their usual
 * value. Numbers and strings pass through shared helpers, so the same state gives the same text.
 */
#include "sim/windows/WindowTranscript.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "base/Text.h"
#include "sim/windows/MenuContentView.h"
#include "sim/windows/SimButton.h"
#include "sim/windows/SimDrawnLayer.h"
#include "sim/windows/SimImageView.h"
#include "sim/windows/SimLabel.h"
#include "sim/windows/SimProgressIndicator.h"
#include "sim/windows/SimScrollView.h"
#include "sim/windows/SimStackView.h"
#include "sim/windows/SimVisualEffectView.h"
#include "sim/windows/SimWindow.h"
#include "sim/windows/WindowServer.h"

namespace quorvane::sim {
namespace {

std::string number(double value) {
    // Catches values that would round to zero; without this, -0.001 would print as -0.00 and be
    // trimmed to -0.
    if (std::abs(value) < 0.005) {
        return "0";
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    std::string text = buffer;
    // The decimal point stops the loop, so 100.00 shrinks to the point and keeps the zeros before
    // it. The point itself goes in the next step.
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// Escapes quotes and backslashes so that the end of the string stays recognisable, and line breaks
// so that each item stays on one line of the transcript.
std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            result += '\\';
            result += c;
        } else if (c == '\n') {
            result += "\\n";
        } else if (c == '\r') {
            result += "\\r";
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// Position first, then size, as in (10,20.5) 300x44.
std::string frameText(const Rect& rect) {
    return "(" + number(rect.x) + "," + number(rect.y) + ") " + number(rect.width) + "x" +
           number(rect.height);
}

std::string imageText(const platform::Image& image) {
    switch (image.kind()) {
        case platform::Image::Kind::symbol:
            return "symbol:" + image.name();
        case platform::Image::Kind::applicationIcon:
            // Only the last path component is printed, so the text does not depend on the folder
            // the application or file is in.
            return "app:" + text::lastPathComponent(image.name());
        case platform::Image::Kind::fileIcon:
            return "file:" + text::lastPathComponent(image.name());
        case platform::Image::Kind::drawing:
            // A drawing is identified by its size instead of a name.
            return "drawn:" + number(image.size().width) + "x" + number(image.size().height);
    }
    // Reached only by a value outside the enumeration. The switch has no default, which lets a
    // compiler warn when a new kind is not handled; the functions below follow the same pattern.
    return "image";
}

const char* roleText(WindowRole role) {
    switch (role) {
        case WindowRole::document:
            return "window";
        case WindowRole::panel:
            return "panel";
        case WindowRole::menu:
            return "menu";
        case WindowRole::popover:
            return "popover";
        case WindowRole::alert:
            return "alert";
        case WindowRole::popup:
            return "popup";
    }
    return "window";
}

// These words are part of the transcript's format and do not all match the enumerators: headerView
// prints as header and hudWindow as hud. Changing one changes the text of every window that shows
// such a view.
const char* materialText(platform::VisualEffectView::Material material) {
    using Material = platform::VisualEffectView::Material;
    switch (material) {
        case Material::titlebar:
            return "titlebar";
        case Material::selection:
            return "selection";
        case Material::menu:
            return "menu";
        case Material::popover:
            return "popover";
        case Material::sidebar:
            return "sidebar";
        case Material::headerView:
            return "header";
        case Material::sheet:
            return "sheet";
        case Material::windowBackground:
            return "window";
        case Material::hudWindow:
            return "hud";
        case Material::fullScreenUI:
            return "fullscreen";
        case Material::toolTip:
            return "tooltip";
        case Material::contentBackground:
            return "content";
        case Material::underWindowBackground:
            return "under-window";
        case Material::underPageBackground:
            return "under-page";
    }
    return "material";
}

const char* orientationText(platform::StackView::Orientation orientation) {
    switch (orientation) {
        case platform::StackView::Orientation::horizontal:
            return "horizontal";
        case platform::StackView::Orientation::vertical:
            return "vertical";
        case platform::StackView::Orientation::overlay:
            return "overlay";
        case platform::StackView::Orientation::grid:
            return "grid";
    }
    return "stack";
}

const char* stateText(platform::ControlState state) {
    switch (state) {
        case platform::ControlState::on:
            return "on";
        case platform::ControlState::off:
            return "off";
        case platform::ControlState::mixed:
            return "mixed";
    }
    return "off";
}

// What a view is, before its frame.
std::string kindText(const SimView& view) {
    // The kind selects the class to cast to. A dynamic_cast of a reference throws std::bad_cast on
    // a mismatch, so a view has to report the kind that belongs to its class.
    switch (view.kind()) {
        case ViewKind::plain:
        // Writer replaces a clip view by its children, so it does not ask for the text of one.
        case ViewKind::clip:
            return view.isFlipped() ? "view flipped" : "view";
        case ViewKind::visualEffect:
            return std::string("effect ") +
                   materialText(dynamic_cast<const SimVisualEffectView&>(view).material());
        case ViewKind::scroll:
            return "scroll";
        case ViewKind::stack:
            return std::string("stack ") +
                   orientationText(dynamic_cast<const SimStackView&>(view).orientation());
        case ViewKind::imageView: {
            const auto& image = dynamic_cast<const SimImageView&>(view).image();
            return image ? "image " + imageText(*image) : "image";
        }
        case ViewKind::button: {
            const auto& button = dynamic_cast<const SimButton&>(view);
            std::string line = button.isToggle() ? "toggle" : "button";
            if (!button.title().empty()) {
                line += " " + quoted(button.title());
            }
            if (button.image()) {
                line += " image " + imageText(*button.image());
            }
            // A toggle shows its state even when off, while a plain button shows none.
            if (button.isToggle()) {
                line += std::string(" ") + stateText(button.state());
            }
            return line;
        }
        case ViewKind::label: {
            const auto& label = dynamic_cast<const SimLabel&>(view);
            std::string line = "label " + quoted(label.text());
            if (label.image()) {
                line += " image " + imageText(*label.image());
            }
            return line;
        }
        case ViewKind::progress: {
            const auto& progress = dynamic_cast<const SimProgressIndicator&>(view);
            // A spinner prints no progress value. A bar prints one only when it is determinate: a
            // fraction of 0.425 gives 42.5%.
            if (progress.style() == platform::ProgressIndicator::Style::spinning) {
                return "progress spinning";
            }
            return progress.isIndeterminate()
                       ? "progress bar"
                       : "progress bar " + number(progress.fraction() * 100) + "%";
        }
        case ViewKind::drawnLayer:
            return "layer " +
                   std::to_string(dynamic_cast<const SimDrawnLayer&>(view).shapes().size()) +
                   " shapes";
        case ViewKind::menuContent:
            return "menu";
    }
    return "view";
}

// What follows the frame: identifier, state and help.
std::string detailText(const SimView& view) {
    std::string line;
    // The scroll position is the origin of the clip view's bounds. It is printed on the scroll
    // view's line because the clip view gets no line of its own.
    if (view.kind() == ViewKind::scroll) {
        const Rect clip = dynamic_cast<const SimScrollView&>(view).clip().bounds();
        line += " scrolled (" + number(clip.x) + "," + number(clip.y) + ")";
    }
    if (!view.accessibilityIdentifier().empty()) {
        line += " id " + view.accessibilityIdentifier();
    }
    // The pointer form of the cast gives null for other views, so they skip this block instead of
    // throwing as in kindText.
    if (const auto* button = dynamic_cast<const SimButton*>(&view)) {
        // A tag of 0 is treated as not set.
        if (button->tag() != 0) {
            line += " tag " + std::to_string(button->tag());
        }
        if (button->isDefaultButton()) {
            line += " default";
        }
        if (!button->isEnabled()) {
            line += " disabled";
        }
    }
    // Tests whether a label is set, not whether it has text: an empty label still prints as a pair
    // of quotes, whereas an empty identifier is left out.
    if (view.accessibilityLabel()) {
        line += " label " + quoted(*view.accessibilityLabel());
    }
    // The tool tip takes precedence over the accessibility help. Both print under the same word,
    // so the text does not tell which one it was.
    if (view.toolTip()) {
        line += " help " + quoted(*view.toolTip());
    } else if (view.accessibilityHelp()) {
        line += " help " + quoted(*view.accessibilityHelp());
    }
    return line;
}

// Collects the lines of one window's view tree. An instance serves a single window, since the
// content height taken at construction is used to flip the frames of all its views.
class Writer {
  public:
    explicit Writer(const SimWindow& window) : contentHeight_(window.contentBounds().height) {}

    void view(const SimView& view, int depth) {
        if (view.isHidden()) {
            return;
        }
        // A clip view is replaced by its children at the same depth, so the scrolled content
        // appears directly under its scroll view.
        if (view.kind() == ViewKind::clip) {
            for (const auto& child : view.children()) {
                this->view(*child, depth);
            }
            return;
        }
        // Converting to null gives window coordinates with y growing upwards, which are then
        // flipped to a top-left origin. With content 400 high, a view at y 350 and 30 high has its
        // top at 380 and prints y 20. Frames are thus relative to the content, not to the parent
        // view.
        const Rect base = view.convertRectTo(view.bounds(), nullptr);
        const Rect frame(base.x, contentHeight_ - base.maxY(), base.width, base.height);
        out_ << std::string(static_cast<std::size_t>(depth) * 2, ' ') << kindText(view) << " "
             << frameText(frame) << detailText(view) << "\n";
        // Menu rows are not child views, so they are written separately, one level below the
        // menu's line.
        if (view.kind() == ViewKind::menuContent) {
            menuRows(dynamic_cast<const MenuContentView&>(view), depth + 1);
        }
        for (const auto& child : view.children()) {
            this->view(*child, depth + 1);
        }
    }

    std::string text() const { return out_.str(); }

  private:
    void menuRows(const MenuContentView& menu, int depth) {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        for (const auto& row : menu.rows()) {
            if (row.item->isSeparatorItem()) {
                out_ << indent << "separator\n";
                continue;
            }
            out_ << indent << "item " << quoted(row.item->title());
            const std::string key = MenuContentView::keyEquivalentText(*row.item);
            if (!key.empty()) {
                out_ << " " << key;
            }
            // Only on and mixed are printed; an item without a state word is off.
            if (row.item->state() != platform::ControlState::off) {
                out_ << " " << stateText(row.item->state());
            }
            if (!row.item->isEnabled()) {
                out_ << " disabled";
            }
            if (row.item->submenu()) {
                out_ << " submenu";
            }
            // Compares the objects themselves, so items with equal titles are told apart, and no
            // row is marked when nothing is highlighted.
            if (row.item.get() == menu.highlightedItem()) {
                out_ << " highlighted";
            }
            out_ << "\n";
        }
    }

    double contentHeight_;
    std::ostringstream out_;
};

// A null window means that only the entry is known. The line then names the owning application in
// place of the role, and key, main and identifier are missing because the entry does not supply
// them.
std::string windowLine(const WindowEntry& entry, const SimWindow* window) {
    std::string line = "window " + std::to_string(entry.number) + " ";
    if (window) {
        line += roleText(entry.role);
    } else {
        // Without an owner name the process number stands in, in quotes as well.
        line += "app " +
                quoted(entry.ownerName.empty() ? std::to_string(entry.owner) : entry.ownerName);
        if (entry.role == WindowRole::popup) {
            line += " popup";
        }
    }
    line += " " + quoted(entry.title) + " level " + std::to_string(entry.level) + " at " +
            frameText(entry.frame);
    if (window) {
        if (window->isKeyWindow()) {
            line += " key";
        }
        if (window->isMainWindow()) {
            line += " main";
        }
        if (!window->accessibilityIdentifier().empty()) {
            line += " id " + window->accessibilityIdentifier();
        }
    }
    return line + "\n";
}

// The rows of the menu an extra opened, in the same form as this application's menu rows.
std::string foreignMenuRows(const WindowEntry& entry) {
    std::string text;
    // Two spaces put the rows directly below the window line, as there is no view line between
    // them. The mark is printed as its own text, not as on or mixed.
    for (const ForeignMenuRow& row : entry.menuRows) {
        if (row.separator) {
            text += "  separator\n";
            continue;
        }
        text += "  item " + quoted(row.title);
        if (!row.mark.empty()) {
            text += " mark " + quoted(row.mark);
        }
        if (!row.enabled) {
            text += " disabled";
        }
        if (row.hasSubmenu) {
            text += " submenu";
        }
        text += "\n";
    }
    return text;
}

}  // namespace

std::string WindowTranscript::describe(WindowServer& server, SimWindow& window) {
    // Layout comes first, so that both the entry's frame and the views' frames are read after it.
    window.layoutIfNeeded();
    const auto entry = server.windowEntry(window.number());
    // A window missing from the list, for example after its release, gives an empty text.
    if (!entry) {
        return {};
    }
    Writer writer(window);
    // The root starts at depth 1, which indents the views below the unindented window line.
    writer.view(window.root(), 1);
    return windowLine(*entry, &window) + writer.text();
}

std::string WindowTranscript::describe(WindowServer& server, const WindowEntry& entry) {
    // An entry of this application whose window can no longer be found takes the second path and
    // is described like one of another application.
    if (auto window = entry.ownedByThisApplication ? server.window({entry.number}) : nullptr) {
        return describe(server, *window);
    }
    return windowLine(entry, nullptr) + foreignMenuRows(entry);
}

std::string WindowTranscript::describe(WindowServer& server) {
    std::string text;
    // Covers on-screen windows only, front to back. Each window's text brings its own line ends,
    // so nothing is put between them, and with no window on screen the result is empty.
    for (const WindowEntry& entry : server.windowsFrontToBack()) {
        text += describe(server, entry);
    }
    return text;
}

}  // namespace quorvane::sim
