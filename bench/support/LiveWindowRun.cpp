/*
 * Runs the real program on a private Xvfb server and drives it from outside as an ordinary X
 * client. Construction is a fixed chain of folder, server, connection, program, window and folded
 * menu bar, in which later steps use what earlier ones left in the members. The waits poll against
 * a steady-clock deadline, and those for the window and for a transcript also notice when the
 * program has ended. The program's output goes to files in the folder, which are read back for
 * transcripts and for the ends of error messages. Failures are thrown as LiveRunError, and
 * shutDown takes down whatever had been set up.
 */
#include "support/LiveWindowRun.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

namespace quorvane::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The message in startServer spells out these 20 s, so the two change together.
constexpr seconds serverPatience(20);
constexpr seconds windowPatience(30);
// The launch reads the menu bar and folds it; a shared machine can be slow at it.
constexpr seconds launchPatience(60);
// How long shutDown lets the program quit by itself before it releases the process regardless.
constexpr seconds closePatience(10);
constexpr std::string_view titlePrefix = "Quorvane - ";

// Sole owner of a descriptor, with -1 for none. It can be moved into a new object but not assigned
// over, so a held descriptor is not lost by overwriting.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int get() const { return fd_; }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            // Keeps the destructor from closing the same number again, which the system may have
            // given to another file by then.
            fd_ = -1;
        }
    }

  private:
    int fd_;
};

// Xlib's own handler ends the process on any error; a request that fails shows in its call's
// result instead (XGetImage gives no image).
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// A file that cannot be opened reads as empty text, the same as a file with nothing in it.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last lines of a log, for an error message.
std::string endOf(const std::filesystem::path& file) {
    constexpr std::size_t most = 2000;
    const std::string text = fileText(file);
    // Cuts by bytes, not at a line break: a log of 2500 bytes gives "..." and its bytes from 500
    // on. The size test comes first because the unsigned subtraction would wrap for a shorter
    // text.
    return text.size() <= most ? text : "..." + text.substr(text.size() - most);
}

FileDescriptor logFile(const std::filesystem::path& path) {
    // Truncated on opening and readable by its owner only. O_CLOEXEC keeps this descriptor itself
    // from passing into programs started later.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) {
        throw LiveRunError("cannot write " + path.string() + ": " + std::strerror(errno));
    }
    return fd;
}

// What the descriptor gives up to its first line break, waiting up to `limit` in all; empty when
// it closes first or the time runs out.
std::string firstLine(int fd, milliseconds limit) {
    // One deadline for all reads, so that output arriving in small pieces cannot stretch the wait.
    const auto deadline = Clock::now() + limit;
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        pollfd wanted{fd, POLLIN, 0};
        // The time left is tested before the call because poll takes a negative timeout as no
        // limit at all. A timeout and a poll error both end as an empty line.
        if (left <= 0 || ::poll(&wanted, 1, static_cast<int>(left)) <= 0) {
            return {};
        }
        char buffer[64];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) {
            return {};
        }
        // The line may come in pieces: "9" and then "9\n" give "99". Whatever follows the line
        // break is dropped.
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text.substr(0, text.find('\n'));
}

std::filesystem::path makeTemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorvane-live-bench-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so `pattern` is the real path
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        throw LiveRunError("cannot make a temporary folder: " + std::string(std::strerror(errno)));
    }
    return pattern;
}

// The top-level window whose title starts with `titlePrefix`, viewable; 0 while there is none.
// Without a window manager the program's window is a child of the root.
Window titledWindow(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return 0;
    }
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            XWindowAttributes attributes;
            // A window can vanish between the tree query and these calls; the request then fails
            // and the window is passed over. Only a viewable one will do, since XGetImage cannot
            // read a window that is not.
            if (std::string_view(name).starts_with(titlePrefix) &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable) {
                found = children[i];
            }
            XFree(name);
        }
    }
    if (children) {
        XFree(children);
    }
    return found;
}

}  // namespace

// Keeps the Xlib types out of the header. The window is only an id on the server, 0 until
// findWindow sets it, and needs no release here.
struct LiveWindowRun::Connection {
    Display* display = nullptr;
    Window window = 0;

    ~Connection() {
        if (display) {
            XCloseDisplay(display);
        }
    }
};

LiveWindowRun::LiveWindowRun(const std::filesystem::path& program,
                             const std::filesystem::path& scenario) {
    try {
        folder_ = makeTemporaryFolder();
        startServer();
        connect();
        startProgram(program, scenario);
        findWindow(windowPatience);
        waitForTranscript(
            [](const std::string& transcript) {
                return transcript.find("off screen:") != std::string::npos;
            },
            "the folded menu bar", launchPatience);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the folder would stay behind
        // without this.
        shutDown();
        throw;
    }
}

LiveWindowRun::~LiveWindowRun() {
    shutDown();
}

void LiveWindowRun::startServer() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw LiveRunError("cannot make a pipe: " + std::string(std::strerror(errno)));
    }
    // Both ends have an owner before anything below can throw. The server writes into one of them,
    // which it has to see as descriptor 3, the number in its arguments.
    FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    const std::filesystem::path logPath = folder_ / "xvfb.log";
    const FileDescriptor log = logFile(logPath);
    // -displayfd: the server picks a free display itself and writes its number once it listens.
    server_ = std::make_unique<OwnedProcess>(OwnedProcess::Launch{
        {"Xvfb", "-displayfd", "3", "-screen", "0", "1920x1200x24", "-nolisten", "tcp"},
        {},
        log.get(),
        log.get(),
        writeEnd.get()});
    writeEnd.close();  // so that the read ends if the server does
    const std::string number = firstLine(readEnd.get(), serverPatience);
    if (number.empty()) {
        // An empty line means either that the server closed its end by exiting or that time ran
        // out. The short extra wait gives an exiting process time to yield its status, so the
        // message can tell the two apart.
        const auto status =
            server_->waitForExit(milliseconds(500)) ? server_->exitStatus() : std::nullopt;
        const std::string what = status ? "Xvfb ended (status " + std::to_string(*status) + ")"
                                        : "Xvfb gave no display within 20 s";
        const std::string output = endOf(logPath);
        throw LiveRunError(output.empty() ? what : what + "; its output ends:\n" + output);
    }
    // The server's "99" becomes the display name ":99".
    displayName_ = ":" + number;
}

void LiveWindowRun::connect() {
    // Stored in the member before the display is opened, so that shutDown closes the display even
    // when the XTest check below throws.
    connection_ = std::make_unique<Connection>();
    // The handler holds for the whole process, and is set before the first request can fail.
    XSetErrorHandler(ignoreXError);
    connection_->display = XOpenDisplay(displayName_.c_str());
    if (!connection_->display) {
        throw LiveRunError("cannot connect to Xvfb at " + displayName_);
    }
    // Xlib demands places for these four answers; only the call's result matters here.
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(connection_->display, &event, &error, &major, &minor)) {
        throw LiveRunError("Xvfb at " + displayName_ + " has no XTest extension to click with");
    }
}

void LiveWindowRun::startProgram(const std::filesystem::path& program,
                                 const std::filesystem::path& scenario) {
    const FileDescriptor transcripts = logFile(folder_ / "transcripts");
    const FileDescriptor errors = logFile(folder_ / "errors");
    // The program's output and errors go to the two files, whose descriptors here close when this
    // function returns. DISPLAY points it at the private server, and its home lies in the
    // temporary folder, so it is removed along with that. The -1 passes no extra descriptor.
    program_ = std::make_unique<OwnedProcess>(
        OwnedProcess::Launch{{program.string(), "--live", "--scenario", scenario.string(), "--home",
                              (folder_ / "home").string()},
                             {"DISPLAY=" + displayName_},
                             transcripts.get(),
                             errors.get(),
                             -1});
}

void LiveWindowRun::findWindow(milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    Display* display = connection_->display;
    // The assignment is intended: the id is kept, and 0 means another round. The window is looked
    // for before the deadline is tested, so one that shows at the last moment still counts.
    while (!(connection_->window = titledWindow(display))) {
        checkRunning();
        if (Clock::now() >= deadline) {
            fail("no window titled \"" + std::string(titlePrefix) + "...\" showed within " +
                 std::to_string(std::chrono::duration_cast<seconds>(limit).count()) + " s");
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, connection_->window, &attributes);
    // Read once; a later resize of the window does not change it.
    windowWidth_ = attributes.width;
}

void LiveWindowRun::movePointer(int x, int y) {
    Display* display = connection_->display;
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates. With the window at (96, 40), its pixel (10, 5)
    // becomes (106, 45).
    XTranslateCoordinates(display, connection_->window, DefaultRootWindow(display), x, y, &rootX,
                          &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    // Waits until the server has handled the motion, so that a click sent next lands at the new
    // place.
    XSync(display, False);
}

void LiveWindowRun::click() {
    Display* display = connection_->display;
    // The last argument is a delay, and CurrentTime is 0, so press and release follow each other
    // at once.
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    // Only sends the events and does not wait for an answer, so the caller can begin watching the
    // pixels immediately.
    XFlush(display);
}

std::vector<char> LiveWindowRun::pixels(const Area& area) {
    XImage* image = XGetImage(connection_->display, connection_->window, area.x, area.y,
                              static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                              AllPlanes, ZPixmap);
    if (!image) {
        // An ended program is the likelier reason for a missing image, and the more useful
        // message, so it is checked first.
        checkRunning();
        fail("cannot read the window's pixels");
    }
    // Copies whole rows including any padding: at four bytes a pixel, an area of 10x5 gives 200
    // bytes. The copy is needed because XDestroyImage frees the data too.
    std::vector<char> bytes(image->data, image->data + image->bytes_per_line * image->height);
    XDestroyImage(image);
    return bytes;
}

bool LiveWindowRun::waitForChange(const Area& area, const std::vector<char>& before,
                                  milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // `before` must come from an area of the same size, taken before the action; vectors of
    // different lengths count as a change at once. The area is compared at least once, even with a
    // limit of zero.
    while (pixels(area) == before) {
        if (Clock::now() >= deadline) {
            return false;
        }
        // Each look is a round trip to the server already; the pause leaves a small machine's
        // cores to the server and the program, at the cost of this much resolution.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

void LiveWindowRun::waitForStill(const Area& area, milliseconds quiet, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    std::vector<char> last = pixels(area);
    auto since = Clock::now();
    // Each change restarts the quiet period: with `quiet` at 100 ms and a change seen at 60 ms,
    // the return comes at about 160 ms at the earliest. A limit shorter than `quiet` therefore
    // ends in the failure.
    while (Clock::now() - since < quiet) {
        if (Clock::now() >= deadline) {
            fail("the window's picture kept changing for " +
                 std::to_string(std::chrono::duration_cast<seconds>(limit).count()) + " s");
        }
        std::this_thread::sleep_for(milliseconds(10));
        std::vector<char> current = pixels(area);
        if (current != last) {
            last = std::move(current);
            since = Clock::now();
        }
    }
}

void LiveWindowRun::waitForTranscript(const std::function<bool(const std::string&)>& wanted,
                                      const std::string& what, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    // The transcript is tested before the program is, so one printed just before an exit is still
    // accepted.
    while (!wanted(lastTranscript())) {
        checkRunning();
        if (Clock::now() >= deadline) {
            fail(what + " did not show within " +
                 std::to_string(std::chrono::duration_cast<seconds>(limit).count()) + " s");
        }
        std::this_thread::sleep_for(milliseconds(20));
    }
}

std::string LiveWindowRun::lastTranscript() const {
    // Each transcript starts with its displays, one line each.
    const std::string text = fileText(folder_ / "transcripts");
    // Searches from the end, and start + 1 skips the line break. While only the first transcript
    // is there, no break precedes its "Display " and the whole text is returned; with several
    // display lines, the result starts at the last of them. The program may still be writing, so
    // the text can be incomplete.
    const std::size_t start = text.rfind("\nDisplay ");
    return start == std::string::npos ? text : text.substr(start + 1);
}

void LiveWindowRun::checkRunning() {
    // Tests whether there is a status, not its value, so an exit with status 0 counts as ended
    // too.
    if (const auto status = program_->exitStatus()) {
        fail("the program ended (status " + std::to_string(*status) + ")");
    }
}

void LiveWindowRun::fail(const std::string& what) const {
    const std::string errors = endOf(folder_ / "errors");
    throw LiveRunError(errors.empty() ? what : what + "; its standard error ends:\n" + errors);
}

void LiveWindowRun::closeWindow() {
    Display* display = connection_->display;
    XEvent event{};
    // The message a window manager sends under WM_PROTOCOLS. Format 32 selects the `l` fields,
    // which carry the request and its time.
    event.xclient.type = ClientMessage;
    event.xclient.window = connection_->window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, which is the program.
    XSendEvent(display, connection_->window, False, NoEventMask, &event);
    XFlush(display);
}

// Also runs on a half-built object, so each part is checked or may be null. The order matters: the
// program needs the server to close its window, and both write into the folder.
void LiveWindowRun::shutDown() {
    if (program_) {
        // As a window manager asks: the program quits as it does for a person closing it.
        if (connection_ && connection_->window && !program_->exitStatus()) {
            closeWindow();
            // The answer is not used: after the wait the process is released whether it quit or
            // not.
            program_->waitForExit(closePatience);
        }
        program_.reset();
    }
    // Closed while the server still runs, since Xlib ends the whole process when it finds its
    // connection broken.
    connection_.reset();
    server_.reset();
    if (!folder_.empty()) {
        // The form with an error code does not throw on a failed removal, which matters in a
        // destructor and while another error is on its way out.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

}  // namespace quorvane::bench
