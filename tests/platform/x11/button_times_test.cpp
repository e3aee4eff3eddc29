// The server's time of each button press reaches the callback GLFW calls
// for it, also when many events wait behind a slow frame: every round trip
// the frame makes reads them all from the socket before GLFW hands the first
// to its callback.
#include "platform/x11/button_times.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "support/private_display.h"

// Last: Xlib's macros (None, Bool) clash with names in the headers above.
#include <X11/Xlib.h>

// GLFW's native access, as glfw3native.h declares it.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

namespace bw {
namespace {

struct Taken {
    int button;
    bool pressed;
    std::optional<std::uint32_t> ms;
    bool operator==(const Taken&) const = default;
};
std::vector<Taken> taken;

void on_button(GLFWwindow*, int button, int action, int) {
    const bool pressed = action == GLFW_PRESS;
    taken.push_back({button, pressed, pressed ? take_press_time(button) : std::nullopt});
}

// Another client sends the window a button event with a time of its choice.
void send_button(Display* tool, Window to, unsigned int button, bool press, std::uint32_t ms) {
    XEvent e{};
    e.xbutton.type = press ? ButtonPress : ButtonRelease;
    e.xbutton.window = to;
    e.xbutton.root = DefaultRootWindow(tool);
    e.xbutton.button = button;
    e.xbutton.time = ms;
    e.xbutton.x = e.xbutton.y = 10;
    e.xbutton.same_screen = True;
    XSendEvent(tool, to, False, press ? ButtonPressMask : ButtonReleaseMask, &e);
}

// A focus change the window is told of, as the window manager sends it.
void send_focus_out(Display* tool, Window to) {
    XEvent e{};
    e.xfocus.type = FocusOut;
    e.xfocus.window = to;
    e.xfocus.mode = NotifyNormal;
    e.xfocus.detail = NotifyNonlinear;
    XSendEvent(tool, to, False, FocusChangeMask, &e);
}

TEST(ButtonTimes, EachPressGetsItsOwnTimeWhenManyWaitedTogether) {
    test::PrivateDisplay server;
    ASSERT_EQ(server.start(), "");
    setenv("DISPLAY", server.name.c_str(), 1);
    ASSERT_TRUE(glfwInit());
    GLFWwindow* window = glfwCreateWindow(200, 200, "buttons", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwSetMouseButtonCallback(window, on_button);
    watch_button_times();
    Display* tool = XOpenDisplay(nullptr);
    ASSERT_NE(tool, nullptr);
    const Window to = glfwGetX11Window(window);

    // Left, right, the wheel (scrolls, no button callback), X's button 8
    // (GLFW's 3), and a press sent with no time ("now"). Releases carry no
    // time.
    struct Sent {
        unsigned int x_button;
        bool press;
        std::uint32_t ms;
        bool focus_out = false;  // the window loses focus before this event
    };
    std::vector<Sent> sent;
    std::vector<Taken> expected;
    constexpr int ROUNDS = 40;  // 400 presses and releases
    for (int i = 0; i < ROUNDS; ++i) {
        const std::uint32_t t = 1000u + 100u * std::uint32_t(i);
        sent.push_back({1, true, t});
        sent.push_back({3, true, t + 10});
        sent.push_back({4, true, t + 20});
        sent.push_back({4, false, t + 21});
        sent.push_back({1, false, t + 30});
        sent.push_back({8, true, t + 40});
        sent.push_back({3, false, t + 50});
        sent.push_back({8, false, t + 60});
        sent.push_back({8, true, CurrentTime});
        sent.push_back({8, false, t + 70});
        expected.insert(expected.end(), {{0, true, t},
                                         {1, true, t + 10},
                                         {0, false, std::nullopt},
                                         {3, true, t + 40},
                                         {1, false, std::nullopt},
                                         {3, false, std::nullopt},
                                         {3, true, std::nullopt},
                                         {3, false, std::nullopt}});
    }
    // The window loses focus with the left button held: GLFW makes up a
    // release of its own, and the presses after it keep their own times.
    sent.push_back({1, true, 9000});
    sent.push_back({1, false, 9050, true});
    sent.push_back({1, true, 9100});
    sent.push_back({1, false, 9150});
    sent.push_back({1, true, 9200});
    expected.insert(expected.end(), {{0, true, 9000},
                                     {0, false, std::nullopt},
                                     {0, false, std::nullopt},
                                     {0, true, 9100},
                                     {0, false, std::nullopt},
                                     {0, true, 9200}});

    for (const Sent& s : sent) {
        if (s.focus_out) send_focus_out(tool, to);
        send_button(tool, to, s.x_button, s.press, s.ms);
    }
    XSync(tool, False);
    // A round trip of the window's own (the focus query) reads every event
    // the server sent it before answering; only then are they handed out.
    glfwGetWindowAttrib(window, GLFW_FOCUSED);
    glfwPollEvents();

    EXPECT_EQ(taken.size(), expected.size());
    for (std::size_t i = 0; i < std::min(taken.size(), expected.size()); ++i)
        if (!(taken[i] == expected[i])) {
            ADD_FAILURE() << "event " << i << ": button " << taken[i].button << (taken[i].pressed ? " down" : " up")
                          << " took " << (taken[i].ms ? std::to_string(*taken[i].ms) : "no time") << ", not "
                          << (expected[i].ms ? std::to_string(*expected[i].ms) : "no time");
            break;
        }
    XCloseDisplay(tool);
    glfwDestroyWindow(window);
    stop_watching_button_times();
    glfwTerminate();
}

}  // namespace
}  // namespace bw
