/*
 * Runs several X11 windows, one per display, over a single connection and merges their events into
 * one stream of LiveInput. The constructor opens the connection, has LiveArrangement compute
 * placements and a common scale, and creates the windows in the order of the displays, so an index
 * means the same display throughout. show() scales a picture once and keeps the pixels, which an
 * Expose met in nextInput() sends again. wait() sleeps on both the X socket and an eventfd that
 * wake() writes to. Losing one window sets closed_, which stops the work for the whole set.
 */
#include "live/LiveWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sysexits.h>
#include <unistd.h>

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

// The X modifiers and the simulated keyboard's, in the order sim::Keyboard writes them.
struct Modifier {
    unsigned mask;
    platform::EventFlags flag;
    const char* name;
};
// flagsOf() and combinationOf() both walk this table, so the flags and the key text agree on which
// modifiers count. The order of the rows matters to the text: Mod4 and Shift with a give
// "shift+command+a".
constexpr Modifier modifiers[] = {{ShiftMask, platform::eventFlags::shift, "shift"},
                                  {ControlMask, platform::eventFlags::control, "control"},
                                  {Mod1Mask, platform::eventFlags::option, "option"},
                                  {Mod4Mask, platform::eventFlags::command, "command"}};

platform::EventFlags flagsOf(unsigned state) {
    platform::EventFlags flags = 0;
    for (const Modifier& modifier : modifiers) {
        if (state & modifier.mask) {
            flags |= modifier.flag;
        }
    }
    return flags;
}

// The simulated keyboard's name of the key, or empty for a key it does not have.
std::string keyName(KeySym symbol) {
    if (symbol >= XK_a && symbol <= XK_z) {
        return std::string(1, static_cast<char>('a' + (symbol - XK_a)));
    }
    if (symbol >= XK_0 && symbol <= XK_9) {
        return std::string(1, static_cast<char>('0' + (symbol - XK_0)));
    }
    // A key missing from this list comes back empty, and translate() then drops the press. The
    // keypad's Enter shares a name with Return, and XK_ISO_Left_Tab, which many layouts give for
    // Shift with Tab, shares one with Tab.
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
    for (const Modifier& modifier : modifiers) {
        if (state & modifier.mask) {
            text += std::string(modifier.name) + "+";
        }
    }
    return text + key;
}

// Xlib's own handler ends the process on any error; those that come, such as a window destroyed
// from outside before its picture is freed, cost at most a picture.
int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// The server went away (or the connection broke): Xlib cannot go on, so the process ends here,
// as a crash would, saying why; at once, since nothing on the way out could reach the windows.
int lostDisplay(Display*) {
    static constexpr char line[] = "quorvane: the connection to the X display is lost\n";
    // sizeof counts the terminating null, so 1 is taken off. write() goes straight to the
    // descriptor, which matters because _exit() does not flush stdio buffers.
    [[maybe_unused]] const auto put = write(STDERR_FILENO, line, sizeof line - 1);
    // _exit() skips destructors and atexit handlers, which might call Xlib again on the dead
    // connection. Returning is no way out either: Xlib ends the process itself when this handler
    // returns.
    _exit(EX_UNAVAILABLE);
}

// The display named by DISPLAY, opened; throws NoDisplayError.
Display* openDisplay() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        throw NoDisplayError("no X display to show the desktop on (DISPLAY is not set)");
    }
    Display* display = XOpenDisplay(name);
    if (!display) {
        throw NoDisplayError(std::string("cannot open the X display ") + name);
    }
    // Closed by hand before the throw, because nothing owns the raw pointer yet. On success the
    // caller takes over closing it.
    if (DefaultDepth(display, DefaultScreen(display)) < 24) {
        XCloseDisplay(display);
        throw NoDisplayError(std::string("the X display ") + name +
                             " has fewer than 24 bits of colour");
    }
    return display;
}

// A scroll event's delta for wheel buttons 4 to 7. Wheel down shows what lies further down: the
// platform's negative delta.
sim::ScrollDelta wheelDelta(unsigned button) {
    return {button == 6   ? wheelStep
            : button == 7 ? -wheelStep
                          : 0,
            button == 4   ? wheelStep
            : button == 5 ? -wheelStep
                          : 0};
}

}  // namespace

// One display's window: its placement, and the picture at the window's scale.
struct LiveWindows::Window {
    ::Window id = 0;
    WindowPlacement placement;
    double scale = 1;
    std::optional<sim::Bitmap> picture;
    // Stays empty until the first scalePicture(), and paint() reads that as having nothing to
    // draw. Until then the window shows its black background.
    std::vector<std::uint32_t> pixels;

    Point toDisplay(int x, int y) const {
        // Dividing by the scale turns window pixels into points, and the display's origin makes
        // them global: with the origin at x = 1920 and scale 0.5, pixel 100 becomes 1920 + 200 =
        // 2120.
        return {placement.display.x + x / scale, placement.display.y + y / scale};
    }
    void scalePicture();
};

// Owns the X connection, the eventfd and the records of the windows. The destructor handles a
// partly built object, since openDisplay() may throw while the fields still hold their initial
// values. The windows need no calls of their own, as the server destroys them when the connection
// closes.
struct LiveWindows::Connection {
    Display* display = nullptr;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    // One GC serves all the windows, since they share the root window and its depth.
    GC gc = nullptr;
    // Written by wake(), read (emptied) by the wait.
    int wakeUp = -1;
    // Filled only during construction, in the order of the displays. The pointers windowOf()
    // returns stay valid because nothing is added later.
    std::vector<Window> windows;

    ~Connection() {
        if (gc) {
            XFreeGC(display, gc);
        }
        if (display) {
            XCloseDisplay(display);
        }
        if (wakeUp >= 0) {
            close(wakeUp);
        }
    }

    void open(const WindowPlacement& placement, const std::string& title);
    void paint(Window& window);
};

void LiveWindows::checkDisplay() {
    // Takes the same path as the constructor, so a missing DISPLAY, an unreachable server and a
    // shallow screen are reported in the same way.
    XCloseDisplay(openDisplay());
}

LiveWindows::LiveWindows(const std::vector<LiveDisplay>& displays)
    : connection_(std::make_unique<Connection>()) {
    Connection& c = *connection_;
    c.display = openDisplay();
    // Both handlers apply to the whole process. They are set before the first window is created,
    // so that errors from that step on already go through them.
    XSetErrorHandler(ignoreError);
    XSetIOErrorHandler(lostDisplay);
    // Non-blocking, so that neither the read in wait() nor the write in wake() can hang;
    // close-on-exec keeps the descriptor out of programs the process starts.
    c.wakeUp = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int screen = DefaultScreen(c.display);
    std::vector<Rect> frames;
    for (const LiveDisplay& display : displays) {
        frames.push_back(display.frame);
    }
    arrangement_ =
        LiveArrangement::of(frames, {static_cast<double>(DisplayWidth(c.display, screen)),
                                     static_cast<double>(DisplayHeight(c.display, screen))});
    c.protocols = XInternAtom(c.display, "WM_PROTOCOLS", False);
    c.deleteWindow = XInternAtom(c.display, "WM_DELETE_WINDOW", False);
    for (std::size_t i = 0; i < displays.size(); ++i) {
        // The loop pairs placement i with display i, so the arrangement must hold a placement for
        // each frame in the order given. open() appends its record at the end, which is why back()
        // is the window just made.
        c.open(arrangement_.windows[i], displays[i].title);
        c.windows.back().scale = arrangement_.scale;
    }
    c.gc = XCreateGC(c.display, RootWindow(c.display, screen), 0, nullptr);
    // Xlib buffers requests; without the flush the windows might not appear until some later call
    // sends them.
    XFlush(c.display);
}

LiveWindows::~LiveWindows() = default;

void LiveWindows::Connection::open(const WindowPlacement& placement, const std::string& title) {
    const int screen = DefaultScreen(display);
    Window window;
    window.placement = placement;
    const auto width = static_cast<unsigned>(placement.width);
    const auto height = static_cast<unsigned>(placement.height);
    window.id =
        XCreateSimpleWindow(display, RootWindow(display, screen), placement.x, placement.y, width,
                            height, 0, BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window.id, title.c_str());
    // A fixed size, drawn at one scale, where the arrangement puts it.
    XSizeHints hints{};
    // The position flags ask the window manager to keep the given place, where many would
    // otherwise choose their own. Equal minimum and maximum sizes rule out resizing, which the
    // pixel buffer relies on, as its dimensions come from the placement.
    hints.flags = PMinSize | PMaxSize | USPosition | PPosition;
    hints.x = placement.x;
    hints.y = placement.y;
    hints.min_width = hints.max_width = placement.width;
    hints.min_height = hints.max_height = placement.height;
    XSetWMNormalHints(display, window.id, &hints);
    XSetWMProtocols(display, window.id, &deleteWindow, 1);
    // Done before mapping, so that the Expose caused by the window first appearing is delivered.
    XSelectInput(display, window.id,
                 ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                     PointerMotionMask | StructureNotifyMask);
    XMapWindow(display, window.id);
    windows.push_back(std::move(window));
}

void LiveWindows::wait(std::optional<Duration> limit) {
    Connection& c = *connection_;
    // Input already in Xlib's queue would not wake poll(), so it is checked first. Returning here
    // leaves a pending wake() in the eventfd, where it ends a later wait.
    if (closed_ || XPending(c.display) > 0) {
        return;
    }
    pollfd wanted[] = {{ConnectionNumber(c.display), POLLIN, 0}, {c.wakeUp, POLLIN, 0}};
    // poll() takes -1 as waiting without a time limit.
    int timeout = -1;
    if (limit) {
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(*limit).count();
        // Rounding up turns 0.2 ms into 1 and avoids a busy loop of zero timeouts. The upper bound
        // keeps the value within int: 1 << 30 ms is about 12 days, and a longer limit simply
        // returns then.
        timeout = static_cast<int>(std::clamp<std::int64_t>(milliseconds, 0, 1 << 30));
    }
    if (poll(wanted, 2, timeout) > 0 && (wanted[1].revents & POLLIN)) {
        std::uint64_t count = 0;
        // Reading resets the counter to zero, so three wake() calls before this point end one
        // wait, not three. Left unread, the descriptor would stay ready and later waits would
        // return at once.
        [[maybe_unused]] const auto got = read(c.wakeUp, &count, sizeof count);
    }
}

void LiveWindows::wake() {
    const std::uint64_t one = 1;
    // Touches nothing but the descriptor, which does not change after construction; no Xlib call
    // is made, and that is what allows other threads to call it. If no wait is running, the count
    // stays until one reads it.
    [[maybe_unused]] const auto put = write(connection_->wakeUp, &one, sizeof one);
}

void LiveWindows::show(std::size_t index, sim::Bitmap picture) {
    Connection& c = *connection_;
    if (closed_ || index >= c.windows.size()) {
        return;
    }
    Window& window = c.windows[index];
    // An empty optional differs from every picture, so the first one always gets through. Later an
    // equal picture saves both the scaling and the transfer.
    if (window.picture == picture) {
        return;
    }
    window.picture = std::move(picture);
    // Must come before paint(), which sends window.pixels and does not look at the picture.
    window.scalePicture();
    c.paint(window);
}

void LiveWindows::Connection::paint(Window& window) {
    if (window.pixels.empty()) {
        return;
    }
    // Drawn through XPutImage rather than a cairo X11 surface: the latter leaks inside cairo
    // 1.16, which the sanitizers report.
    const int screen = DefaultScreen(display);
    const auto width = static_cast<unsigned>(window.placement.width);
    const auto height = static_cast<unsigned>(window.placement.height);
    XImage* image = XCreateImage(display, DefaultVisual(display, screen),
                                 static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                                 reinterpret_cast<char*>(window.pixels.data()), width, height, 32,
                                 window.placement.width * 4);
    if (!image) {
        return;
    }
    // XCreateImage() fills in the server's byte order, but cairo wrote native-endian words. With
    // the true order set, Xlib converts where needed.
    image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    XPutImage(display, window.id, gc, image, 0, 0, 0, 0, width, height);
    // Detached first, since XDestroyImage() frees the data it points to and the vector still needs
    // it for the next Expose.
    image->data = nullptr;  // the pixels stay the window's
    XDestroyImage(image);
    XFlush(display);
}

void LiveWindows::Window::scalePicture() {
    const int width = placement.width;
    const int height = placement.height;
    // Needs a picture to be set, as show() does just before the call. Clearing to zero gives
    // translucent pixels a black ground instead of remains of the last picture. Rows are width * 4
    // bytes with no padding, as paint() also assumes.
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    cairo_surface_t* target =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                            CAIRO_FORMAT_RGB24, width, height, width * 4);
    cairo_surface_t* source = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(picture->data()), CAIRO_FORMAT_ARGB32, picture->width(),
        picture->height(), picture->stride());
    cairo_t* cr = cairo_create(target);
    // Comes before the source is set, because cairo fixes the source to the coordinates of that
    // moment.
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    // Makes sure cairo has finished writing before the buffer is read directly.
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

std::optional<LiveInput> LiveWindows::nextInput() {
    Display* display = connection_->display;
    // XNextEvent() would block on an empty queue, so XPending() guards it. Events that yield no
    // input are used up here and the loop goes on; after a DestroyNotify the caller gets one
    // close, then nothing more.
    while (!closed_ && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (auto input = translate(&event)) {
            return input;
        }
    }
    return std::nullopt;
}

LiveWindows::Window* LiveWindows::windowOf(unsigned long id) {
    for (Window& window : connection_->windows) {
        if (window.id == id) {
            return &window;
        }
    }
    return nullptr;
}

std::optional<LiveInput> LiveWindows::translate(const void* given) {
    const XEvent& event = *static_cast<const XEvent*>(given);
    // Finds the window first, as both repainting and pointer positions depend on it. An event for
    // an id not in the list is dropped.
    Window* window = windowOf(event.xany.window);
    if (!window) {
        return std::nullopt;
    }
    LiveInput input;
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) {
                connection_->paint(*window);
            }
            return std::nullopt;
        case ClientMessage:
            // The window manager's close request; any other message is not for us.
            if (event.xclient.message_type != connection_->protocols ||
                static_cast<Atom>(event.xclient.data.l[0]) != connection_->deleteWindow) {
                return std::nullopt;
            }
            input.kind = LiveInput::Kind::close;
            return input;
        case DestroyNotify:
            // Destroyed from outside: nothing can be drawn on it any more.
            closed_ = true;
            input.kind = LiveInput::Kind::close;
            return input;
        case MotionNotify:
            // kind is not set here, so motion relies on the value a new LiveInput starts with.
            input.point = window->toDisplay(event.xmotion.x, event.xmotion.y);
            input.flags = flagsOf(event.xmotion.state);
            return input;
        case ButtonPress:
        case ButtonRelease: {
            const unsigned button = event.xbutton.button;
            input.point = window->toDisplay(event.xbutton.x, event.xbutton.y);
            input.flags = flagsOf(event.xbutton.state);
            if (button >= 4 && button <= 7) {
                if (event.type == ButtonRelease) {
                    return std::nullopt;  // a notch of the wheel is its press
                }
                input.kind = LiveInput::Kind::scroll;
                input.scroll = wheelDelta(button);
                return input;
            }
            // Of the remaining buttons, left and right pass; the middle button and those above 7
            // are ignored.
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
            // Index 0 gives the key's symbol without Shift, so the name stays the same and
            // combinationOf() puts the modifiers in front. An unnamed key, such as Shift pressed
            // alone, yields no input.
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
