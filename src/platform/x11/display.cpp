#include "platform/x11/display.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/xsettings.h"

// GLFW's native access, as glfw3native.h declares it; that header also
// wants the XRandR headers, of which nothing is used here.
extern "C" {
Display* glfwGetX11Display(void);
Window glfwGetX11Window(GLFWwindow* window);
}

namespace bw {

namespace {

constexpr int SHORTEST_DOUBLE_CLICK_MS = 50;
constexpr int LONGEST_DOUBLE_CLICK_MS = 5000;

std::optional<double> as_double_click_seconds(long ms) {
    if (ms < SHORTEST_DOUBLE_CLICK_MS || ms > LONGEST_DOUBLE_CLICK_MS) return std::nullopt;
    return double(ms) / 1000.0;
}

// The running XSETTINGS manager's "Net/DoubleClickTime" for the default
// screen. The manager owns the selection _XSETTINGS_S<screen>; its window
// holds the settings in the property _XSETTINGS_SETTINGS.
std::optional<long> xsettings_double_click_ms(Display* display) {
    const std::string selection = "_XSETTINGS_S" + std::to_string(DefaultScreen(display));
    const Atom selection_atom = XInternAtom(display, selection.c_str(), True);
    const Atom settings_atom = XInternAtom(display, "_XSETTINGS_SETTINGS", True);
    if (selection_atom == None || settings_atom == None) return std::nullopt;
    const Window owner = XGetSelectionOwner(display, selection_atom);
    if (owner == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // A manager that quits meanwhile makes this a BadWindow error, which the
    // watch (installed before) drops, and a failed call.
    constexpr long MAX_WORDS = 64 * 1024;  // 256 KiB; a desktop's settings take a few
    if (XGetWindowProperty(display, owner, settings_atom, 0, MAX_WORDS, False, settings_atom, &type, &format, &count,
                           &left, &data) != Success)
        return std::nullopt;
    std::optional<long> ms;
    if (data && type == settings_atom && format == 8)
        if (auto v = xsettings_integer(std::span<const std::uint8_t>(data, count), "Net/DoubleClickTime")) ms = *v;
    if (data) XFree(data);
    return ms;
}

// The X resource multiClickTime (e.g. "*multiClickTime: 400" loaded with
// xrdb), as the server held it when the display was opened.
std::optional<long> resource_double_click_ms(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (!resources) return std::nullopt;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (!db) return std::nullopt;
    std::optional<long> ms;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(db, "brindlewick.multiClickTime", "Brindlewick.MultiClickTime", &type, &value) && value.addr) {
        const std::string text(value.addr, strnlen(value.addr, value.size));
        long v = 0;
        const char* end = text.data() + text.size();
        auto [p, ec] = std::from_chars(text.data(), end, v);
        while (p != end && (*p == ' ' || *p == '\t')) ++p;
        if (ec == std::errc() && p == end) ms = v;
    }
    XrmDestroyDatabase(db);
    return ms;
}

// ---- the watch ------------------------------------------------------------

struct Watch {
    Display* display = nullptr;
    Window window = None;
    std::thread::id gui_thread;
    std::function<void()> last_words;
    XErrorHandler previous_error = nullptr;
    XIOErrorHandler previous_io_error = nullptr;
    std::atomic<bool> error_seen{false};
    bool destroyed = false;
};

Watch& watch() {
    static Watch* w = new Watch;  // handlers may run while static destructors do
    return *w;
}

// Xlib calls this with the error; it must make no request of its own.
int on_protocol_error(Display* display, XErrorEvent* event) {
    Watch& w = watch();
    if (display == w.display) {
        w.error_seen = true;
        return 0;
    }
    return w.previous_error ? w.previous_error(display, event) : 0;
}

// The connection is gone: nothing of Xlib may be used any more, and Xlib
// ends the process if this returns.
int on_connection_lost(Display* display) {
    Watch& w = watch();
    static std::atomic<bool> once{false};
    if (display == w.display && std::this_thread::get_id() == w.gui_thread && !once.exchange(true) && w.last_words)
        w.last_words();
    std::fflush(nullptr);
    // Worker threads may still run: no static destructors under them.
    _exit(1);
}

}  // namespace

std::optional<double> desktop_double_click_seconds() {
    Display* display = glfwGetX11Display();
    if (!display) return std::nullopt;
    if (auto ms = xsettings_double_click_ms(display))
        if (auto s = as_double_click_seconds(*ms)) return s;
    if (auto ms = resource_double_click_ms(display)) return as_double_click_seconds(*ms);
    return std::nullopt;
}

void watch_display(GLFWwindow* window, std::function<void()> last_words) {
    Display* display = glfwGetX11Display();
    if (!display || !window) return;
    Watch& w = watch();
    w.display = display;
    w.window = glfwGetX11Window(window);
    w.gui_thread = std::this_thread::get_id();
    w.last_words = std::move(last_words);
    w.error_seen = false;
    w.destroyed = false;
    // GLFW sets its own handler around a few calls and puts back the one it
    // found, so this one stays in force between them.
    w.previous_error = XSetErrorHandler(on_protocol_error);
    w.previous_io_error = XSetIOErrorHandler(on_connection_lost);
}

bool window_destroyed() {
    Watch& w = watch();
    if (!w.display || w.destroyed) return w.destroyed;
    if (!w.error_seen.exchange(false)) return false;
    // A round trip: an error about this request (BadWindow) comes back before
    // the call returns, and the call fails.
    XWindowAttributes attributes;
    w.destroyed = XGetWindowAttributes(w.display, w.window, &attributes) == 0;
    w.error_seen = false;
    return w.destroyed;
}

void stop_watching_display() {
    Watch& w = watch();
    if (!w.display) return;
    XSetErrorHandler(w.previous_error);
    XSetIOErrorHandler(w.previous_io_error);
    w.display = nullptr;
    w.window = None;
    w.last_words = nullptr;
    w.destroyed = false;
    w.error_seen = false;
}

}  // namespace bw
