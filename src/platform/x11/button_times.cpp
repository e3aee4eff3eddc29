#include "platform/x11/button_times.h"

#include <deque>

// Last: Xlibint.h defines min and max as macros.
#include <X11/Xlib.h>
#include <X11/Xlibint.h>

// GLFW's native access, as glfw3native.h declares it.
extern "C" {
Display* glfwGetX11Display(void);
}

namespace bw {

namespace {

struct PressTime {
    unsigned int button;  // X's numbering: 1 left, 2 middle, 3 right, 4–7 the wheel
    std::uint32_t ms;
};

// Events the callback never takes (another window's, a press GLFW drops)
// must not pile up; taking one drops those before it. The bound is far above
// what waits behind one slow frame, as every round trip the frame makes
// reads the socket: dropping the oldest of those gives each event that GLFW
// then hands out the time of a later one.
constexpr std::size_t MOST_KEPT = 1024;

struct Watch {
    Display* display = nullptr;
    using Converter = Bool (*)(Display*, XEvent*, xEvent*);
    Converter previous = nullptr;
    std::deque<PressTime> times;
};

Watch& watch() {
    static Watch w;
    return w;
}

Bool convert(Display* display, XEvent* out, xEvent* wire) {
    Watch& w = watch();
    const Bool kept = w.previous ? w.previous(display, out, wire) : False;
    if (kept && display == w.display) {
        // The wheel's notches reach GLFW's scroll callback, not the button one.
        const unsigned int button = out->xbutton.button;
        if (button < 4 || button > 7) {
            if (w.times.size() == MOST_KEPT) w.times.pop_front();
            w.times.push_back({button, std::uint32_t(out->xbutton.time)});
        }
    }
    return kept;
}

// GLFW numbers the buttons left, right, middle, then X's 8 and up as 3 and up.
unsigned int x_button(int glfw_button) {
    switch (glfw_button) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return unsigned(glfw_button) + 5;
    }
}

}  // namespace

void watch_button_times() {
    Display* display = glfwGetX11Display();
    Watch& w = watch();
    if (!display || w.display) return;
    w.display = display;
    w.times.clear();
    // Presses only: GLFW also makes up releases of its own (for a button
    // held while the window loses focus), so releases could not be paired
    // with the server's events one for one.
    w.previous = XESetWireToEvent(display, ButtonPress, convert);
}

std::optional<std::uint32_t> take_press_time(int glfw_button) {
    Watch& w = watch();
    if (!w.display || glfw_button < 0) return std::nullopt;
    const unsigned int button = x_button(glfw_button);
    while (!w.times.empty()) {
        const PressTime t = w.times.front();
        w.times.pop_front();
        // An event another program sent to the window (XSendEvent, as
        // automation tools do) mostly carries "now" (zero) for its time:
        // no time to compare a click with.
        if (t.button == button)
            return t.ms == CurrentTime ? std::nullopt : std::optional<std::uint32_t>(t.ms);
    }
    return std::nullopt;
}

void stop_watching_button_times() {
    Watch& w = watch();
    if (!w.display) return;
    XESetWireToEvent(w.display, ButtonPress, w.previous);
    w = Watch{};
}

}  // namespace bw
