#pragma once
// The X11 display under the program's GLFW window: what the desktop says
// about double-clicks, and the two ways the display goes away under the
// program: another client destroys the window (protocol errors about it
// follow), or the connection to the X server is lost. Everything here does
// nothing, or answers nothing, when the window is not on an X11 display.
//
//   watch_display(window, [&] { /* save what must survive; the process ends after it */ });
//   io.MouseDoubleClickTime = float(desktop_double_click_seconds().value_or(0.5));
//   …each frame, after the GLFW backend's NewFrame:
//   if (window_destroyed()) { /* draw no more; close as on a close request */ }
//   …
//   glfwTerminate();
//   stop_watching_display();
//
// GUI thread only: GLFW makes every X call there (it wakes its loop through a
// pipe of its own, not through the display).
#include <functional>
#include <optional>

struct GLFWwindow;

namespace bw {

// The desktop's double-click time, in seconds: the XSETTINGS manager's
// "Net/DoubleClickTime" (what GTK and Qt programs follow), else the X
// resource "multiClickTime" (as Xt programs read it, for this program's name
// and class), else nothing. Values outside 50 ms to 5 s count as none. Call
// it under watch_display: a manager that quits while it is read makes a
// protocol error.
std::optional<double> desktop_double_click_seconds();

// From now until stop_watching_display: an X protocol error on the window's
// display no longer ends the process (Xlib's default); window_destroyed
// looks into it. When the connection to the server is lost, `last_words`
// runs on the GUI thread and the process ends with status 1 without
// returning into Xlib, which a handler of a lost connection must not do.
void watch_display(GLFWwindow* window, std::function<void()> last_words);

// True from the moment the window is found destroyed by another client: only
// after a protocol error, the server is asked whether the window still
// exists. Protocol errors on a window that exists are dropped.
bool window_destroyed();

// Puts back the handlers that were there before watch_display; call after
// glfwTerminate, whose closing of the display reports the last errors.
void stop_watching_display();

}  // namespace bw
