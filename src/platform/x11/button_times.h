#pragma once
// The X server's time of each pointer button press the program's window
// receives: a double-click is two clicks close together by
// their own times, whatever the program was doing between them. A frame
// that takes a second holds both clicks in the socket until it ends, so the
// time they are read says nothing of how far apart the hand made them.
//
//   watch_button_times();                                 // after the window opens
//   …in GLFW's mouse-button callback, one call per press:
//   if (auto ms = take_press_time(button)) …*ms…
//   stop_watching_button_times();                         // before glfwTerminate
//
// Xlib converts each event from the wire as it reads it from the socket, in
// the order GLFW then hands the events to its callbacks; the times are kept
// in that order until taken. Nothing is known (nullopt) when the window is
// not on an X11 display, nor for an event sent with no time ("now").
// GUI thread only.
#include <cstdint>
#include <optional>

namespace bw {

void watch_button_times();

// The server time, in milliseconds (it wraps after 49 days: compare two as
// an unsigned difference), of the oldest press not taken yet of GLFW's
// `glfw_button`. Presses of other buttons met before it are dropped: the
// callback never saw them.
std::optional<std::uint32_t> take_press_time(int glfw_button);

void stop_watching_button_times();

}  // namespace bw
