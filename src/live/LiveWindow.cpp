/*
 * Opens a fixed-size X11 window for one display, paints pictures into it and turns X events into
 * LiveInput. The constructor settles one scale, which drawing and pointer positions share. show()
 * stores a picture and paints it at once; an Expose event met in nextInput() paints it again, so
 * repainting depends on the caller draining events. A caller can sleep in waitForInput() and then
 * call nextInput() until it returns nothing. Once the window is destroyed, closed_ stops painting,
 * waiting and reading.
 */
#include "live/LiveWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <poll.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace quorvane::live {
namespace {

// Points one notch of the wheel scrolls.
constexpr double wheelStep = 10;

// Translates the X state mask bit by bit: Shift and Mod1 held together give shift | option. Mod1
// is usually Alt and Mod4 usually Super. Bits not tested here, such as caps lock or a held mouse
// button, leave the result unchanged.
platform::EventFlags flagsOf(unsigned state) {
    platform::EventFlags flags = 0;
    if (state & ShiftMask) {
        flags |= platform::eventFlags::shift;
    }
    if (state & ControlMask) {
        flags |= platform::eventFlags::control;
    }
    if (state & Mod1Mask) {
        flags |= platform::eventFlags::option;
    }
    if (state & Mod4Mask) {
        flags |= platform::eventFlags::command;
    }
    return flags;
}

// The simulated keyboard's name of the key, or empty for a key it does not have.
std::string keyName(KeySym symbol) {
    // Letter keysyms run without gaps, as do the digits, so the offset from the first gives the
    // character: XK_c is 2 past XK_a and becomes "c". Capitals have keysyms of their own and would
    // end up empty, which is why translate() looks up the unshifted symbol.
    if (symbol >= XK_a && symbol <= XK_z) {
        return std::string(1, static_cast<char>('a' + (symbol - XK_a)));
    }
    if (symbol >= XK_0 && symbol <= XK_9) {
        return std::string(1, static_cast<char>('0' + (symbol - XK_0)));
    }
    switch (symbol) {
        case XK_Escape:
            return "escape";
        case XK_Return:
        case XK_KP_Enter:
            return "return";
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return "tab";
        case XK_space:
            return "space";
        case XK_BackSpace:
            return "delete";
        case XK_Left:
            return "left";
        case XK_Right:
            return "right";
        case XK_Up:
            return "up";
        case XK_Down:
            return "down";
        default:
            return {};
    }
}

// The combination as sim::Keyboard writes it: modifiers first, joined by "+".
std::string combinationOf(const std::string& key, unsigned state) {
    std::string text;
    // The order of this list is the order in the text, whichever key went down first: Control and
    // Shift held with a give "shift+control+a".
    for (const auto& [mask, name] : {std::pair{ShiftMask, "shift"},
                                     {ControlMask, "control"},
                                     {Mod1Mask, "option"},
                                     {Mod4Mask, "command"}}) {
        if (state & mask) {
            text += std::string(name) + "+";
        }
    }
    return text + key;
}

// Xlib's own handler ends the process on any error; those that come, such as a window destroyed
// from outside before its picture is freed, cost at most a picture.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

// Owns the X resources. The null checks in the destructor matter because the constructor can throw
// before the fields are set. The GC is freed first, as that needs the connection; closing the
// connection makes the server destroy the window.
struct LiveWindow::Connection {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    GC gc = nullptr;
    int width = 0;
    int height = 0;
    // The picture at the window's scale, as the window shows it.
    std::vector<std::uint32_t> pixels;

    ~Connection() {
        if (gc) {
            XFreeGC(display, gc);
        }
        if (display) {
            XCloseDisplay(display);
        }
    }
};

LiveWindow::LiveWindow(const Rect& display, const std::string& title)
    : display_(display), connection_(std::make_unique<Connection>()) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        throw NoDisplayError("no X display to show the desktop on (DISPLAY is not set)");
    }
    Connection& c = *connection_;
    c.display = XOpenDisplay(name);
    if (!c.display) {
        throw NoDisplayError(std::string("cannot open the X display ") + name);
    }
    // Applies to the whole process, not just to this connection.
    XSetErrorHandler(ignoreError);
    const int screen = DefaultScreen(c.display);
    // Pixels are handed over as 32-bit words with 8 bits a colour, which a shallower screen could
    // not take as they are. On this throw connection_ is already built, so its destructor closes
    // the display.
    if (DefaultDepth(c.display, screen) < 24) {
        throw NoDisplayError(std::string("the X display ") + name +
                             " has fewer than 24 bits of colour");
    }
    // The tighter axis decides, and 1.0 keeps the picture from being enlarged: a 2560x1440 display
    // on a 1920x1200 screen gives min(1, 0.75, 0.83) = 0.75.
    scale_ = std::min({1.0, DisplayWidth(c.display, screen) / display.width,
                       DisplayHeight(c.display, screen) / display.height});
    // Rounded down so that the window does not outgrow the scaled picture, yet at least 1, since X
    // refuses a window with a zero side. The example above gives 1920x1080.
    const auto width = static_cast<unsigned>(std::max(1.0, std::floor(display.width * scale_)));
    const auto height = static_cast<unsigned>(std::max(1.0, std::floor(display.height * scale_)));
    c.window = XCreateSimpleWindow(c.display, RootWindow(c.display, screen), 0, 0, width, height, 0,
                                   BlackPixel(c.display, screen), BlackPixel(c.display, screen));
    XStoreName(c.display, c.window, title.c_str());
    // A fixed size: the picture is drawn at one scale.
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = static_cast<int>(width);
    hints.min_height = hints.max_height = static_cast<int>(height);
    XSetWMNormalHints(c.display, c.window, &hints);
    // Registering this protocol turns the close button into a ClientMessage that translate() can
    // report; without it a window manager usually cuts the client's connection instead.
    c.deleteWindow = XInternAtom(c.display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(c.display, c.window, &c.deleteWindow, 1);
    // Selected before the window is mapped, so that the first Expose is not missed.
    // StructureNotifyMask brings the DestroyNotify that sets closed_.
    XSelectInput(c.display, c.window,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | StructureNotifyMask);
    c.gc = XCreateGC(c.display, c.window, 0, nullptr);
    c.width = static_cast<int>(width);
    c.height = static_cast<int>(height);
    XMapWindow(c.display, c.window);
    XFlush(c.display);
}

// Defaulted here because the unique_ptr needs the complete Connection to delete it, and the header
// only declares that type.
LiveWindow::~LiveWindow() = default;

void LiveWindow::waitForInput(Duration limit) {
    Display* display = connection_->display;
    // Events Xlib has already read into its queue no longer show on the socket, so poll() alone
    // could sleep on top of them. XPending() counts them and also flushes requests not yet sent.
    if (closed_ || XPending(display) > 0) {
        return;
    }
    pollfd wanted{ConnectionNumber(display), POLLIN, 0};
    // Rounded up, so 0.3 ms becomes 1; as 0 it would make a caller spin through the rest of a
    // short limit. A negative limit becomes 0, since poll() takes a negative timeout as no limit
    // at all.
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(limit).count();
    poll(&wanted, 1, static_cast<int>(std::max<std::int64_t>(milliseconds, 0)));
}

void LiveWindow::show(sim::Bitmap picture) {
    picture_ = std::move(picture);
    paint();
}

void LiveWindow::paint() {
    if (closed_ || !picture_) {
        return;
    }
    Connection& c = *connection_;
    scaleInto(c.pixels);
    // Drawn through XPutImage rather than a cairo X11 surface: the latter leaks inside cairo
    // 1.16, which the sanitizers report.
    const int screen = DefaultScreen(c.display);
    XImage* image =
        XCreateImage(c.display, DefaultVisual(c.display, screen),
                     static_cast<unsigned>(DefaultDepth(c.display, screen)), ZPixmap, 0,
                     reinterpret_cast<char*>(c.pixels.data()), static_cast<unsigned>(c.width),
                     static_cast<unsigned>(c.height), 32, c.width * 4);
    if (!image) {
        return;
    }
    // cairo stores pixels as native-endian words, while XCreateImage() assumes the server's byte
    // order. Naming the real order lets Xlib swap bytes when the two differ.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(c.display, c.window, c.gc, image, 0, 0, 0, 0, static_cast<unsigned>(c.width),
              static_cast<unsigned>(c.height));
    // XDestroyImage() would otherwise free() memory that the vector owns.
    image->data = nullptr;  // the pixels stay ours
    XDestroyImage(image);
    XFlush(c.display);
}

void LiveWindow::scaleInto(std::vector<std::uint32_t>& pixels) {
    Connection& c = *connection_;
    // Starting from zeros puts black beneath the picture, so translucent pixels blend with black
    // and not with the previous frame.
    pixels.assign(static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.height), 0);
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                            CAIRO_FORMAT_RGB24, c.width, c.height, c.width * 4);
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(picture_->data()), CAIRO_FORMAT_ARGB32, picture_->width(),
        picture_->height(), picture_->stride());
    cairo_t* cr = cairo_create(target);
    // The scale has to be set before the source, because cairo ties a source to the coordinates in
    // force when it is set. Afterwards it would leave the picture unscaled.
    cairo_scale(cr, scale_, scale_);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

std::optional<LiveInput> LiveWindow::nextInput() {
    Display* display = connection_->display;
    while (!closed_ && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (auto input = translate(&event)) {
            return input;
        }
    }
    return std::nullopt;
}

Point LiveWindow::toDisplay(int x, int y) const {
    // Undoes the scale, then adds the display's origin: pixel 300 at scale 0.75 with the origin at
    // 100 is 100 + 400 = 500.
    return {display_.x + x / scale_, display_.y + y / scale_};
}

std::optional<LiveInput> LiveWindow::translate(const void* given) {
    const XEvent& event = *static_cast<const XEvent*>(given);
    LiveInput input;
    switch (event.type) {
        case Expose:
            // One exposure can arrive as several rectangles, with counts such as 2, 1, 0. paint()
            // redraws the whole window, so doing it at the last one is enough.
            if (event.xexpose.count == 0) {
                paint();
            }
            return std::nullopt;
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) != connection_->deleteWindow) {
                return std::nullopt;
            }
            // This is a request: the window still exists and closed_ stays false, so what follows
            // is up to the caller.
            input.kind = LiveInput::Kind::close;
            return input;
        case DestroyNotify:
            // Destroyed from outside: nothing can be drawn on it any more.
            closed_ = true;
            input.kind = LiveInput::Kind::close;
            return input;
        case MotionNotify:
            input.point = toDisplay(event.xmotion.x, event.xmotion.y);
            input.flags = flagsOf(event.xmotion.state);
            return input;
        case ButtonPress:
        case ButtonRelease: {
            const unsigned button = event.xbutton.button;
            input.point = toDisplay(event.xbutton.x, event.xbutton.y);
            input.flags = flagsOf(event.xbutton.state);
            // X reports the wheel as buttons: 4 and 5 are up and down, 6 and 7 left and right.
            if (button >= 4 && button <= 7) {
                if (event.type == ButtonRelease) {
                    return std::nullopt;  // a notch of the wheel is its press
                }
                // Wheel down shows what lies further down: the platform's negative delta.
                input.kind = LiveInput::Kind::scroll;
                input.scroll = {button == 6   ? wheelStep
                                : button == 7 ? -wheelStep
                                              : 0,
                                button == 4   ? wheelStep
                                : button == 5 ? -wheelStep
                                              : 0};
                return input;
            }
            if (button != Button1 && button != Button3) {
                return std::nullopt;
            }
            input.kind =
                event.type == ButtonPress ? LiveInput::Kind::press : LiveInput::Kind::release;
            input.button =
                button == Button3 ? platform::MouseButton::right : platform::MouseButton::left;
            return input;
        }
        case KeyPress: {
            // Index 0 asks for the symbol without Shift, so Shift with a gives "a" here and
            // combinationOf() adds the modifier, making "shift+a". The copy is there because
            // XLookupKeysym() takes a non-const event.
            XKeyEvent key = event.xkey;
            const std::string name = keyName(XLookupKeysym(&key, 0));
            if (name.empty()) {
                return std::nullopt;
            }
            input.kind = LiveInput::Kind::key;
            input.key = combinationOf(name, key.state);
            return input;
        }
        default:
            return std::nullopt;
    }
}

}  // namespace quorvane::live
