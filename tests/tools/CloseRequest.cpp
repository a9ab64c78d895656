// Asks a window to close as a window manager does when its close button is pressed: a
// WM_PROTOCOLS ClientMessage carrying WM_DELETE_WINDOW, sent to the window itself. (xdotool's
// windowclose destroys the window instead, which is another way out.)
//   live_close_request WINDOW [TYPE]
// WINDOW is the window's id, decimal or 0x hex, as xdotool prints it. TYPE, the message's type
// (WM_PROTOCOLS unless given), lets a test send the same words as a message of another kind,
// which a window must not take for a close request. Exits 0 once the
// server has taken the message, 1 with a message on a bad id, a missing display, or a window
// that is not there or does not take the request.

#include <X11/Xlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool errorSeen = false;

int noteError(Display*, XErrorEvent*) {
    errorSeen = true;
    return 0;
}

int refuse(const char* message) {
    std::fprintf(stderr, "live_close_request: %s\n", message);
    return 1;
}

// Whether the window lists WM_DELETE_WINDOW among its protocols: a window manager sends the
// message only then.
bool takesDeleteRequests(Display* display, Window window, Atom deleteWindow) {
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < count; ++i) {
        found = found || protocols[i] == deleteWindow;
    }
    XFree(protocols);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        return refuse("usage: live_close_request WINDOW [TYPE]");
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(argv[1], &end, 0);
    if (errno != 0 || end == argv[1] || *end != '\0' || id == 0) {
        return refuse("the window id is not a number");
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return refuse("cannot open the X display");
    }
    XSetErrorHandler(noteError);
    const auto window = static_cast<Window>(id);
    const Atom protocols = XInternAtom(display, argc == 3 ? argv[2] : "WM_PROTOCOLS", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    if (!takesDeleteRequests(display, window, deleteWindow) || errorSeen) {
        XCloseDisplay(display);
        return refuse("the window is not there or does not take WM_DELETE_WINDOW");
    }
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    const bool sent = !errorSeen;
    XCloseDisplay(display);
    return sent ? 0 : refuse("the server refused the message");
}
