#pragma once
// Double-clicks timed by the clicks themselves. ImGui counts a press as the
// second of a double-click by the time of the frames that take the two
// presses, so a slow frame between them (a note's fonts baked, a busy
// machine) stretches or shrinks the pair by its own length. The window
// stamps each button event as it arrives; after ImGui::NewFrame the frame's
// press gets its count again from the stamps, against the same double-click
// time and distance ImGui uses.
//
//   ClickTimer timer;
//   …in the mouse-button callback, right after the backend queued the event:
//   stamp_queued_button_event(timer, *ImGui::GetCurrentContext(), {glfwGetTime(), server_ms});
//   …each frame:
//   ImGui::NewFrame();
//   count_clicks_by_their_times(timer, *ImGui::GetCurrentContext());
//   …the screens read io.MouseClickedCount / IsMouseDoubleClicked as usual
//
// A press with no stamp keeps ImGui's own count.
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct ImGuiContext;

namespace bw {

// When a click happened, as the program can tell.
struct ClickStamp {
    double arrived = 0.0;                    // seconds, one clock for the run: when the window received it
    std::optional<std::uint32_t> server_ms;  // the display server's time of the event, where it gives one
};

// Seconds from `earlier` to `later`: by the server's times when both have
// one (their difference taken modulo 2^32, as the server's clock wraps),
// else by when they arrived.
double seconds_between(const ClickStamp& earlier, const ClickStamp& later);

// The last press of a button, for the next one to be counted against.
struct LastClick {
    std::optional<ClickStamp> at;  // nothing: a press the window did not stamp
    float x = 0.0f, y = 0.0f;
    int count = 0;
};

// The count of a press at (x, y): one more than the last press's when it
// came within `limit` seconds and `max_distance` of it, else 1. Nothing when
// either press lacks a stamp: the caller keeps the count it has.
std::optional<int> next_click_count(const LastClick& last, const ClickStamp& now, float x, float y, double limit,
                                    float max_distance);

struct ClickTimer {
    std::vector<std::pair<std::uint32_t, ClickStamp>> stamps;  // by ImGui event id, of events still queued
    std::array<LastClick, 5> last;                             // by ImGui mouse button
};

// Stamps the last event in ImGui's input queue when it is a mouse button's.
void stamp_queued_button_event(ClickTimer& timer, ImGuiContext& ctx, const ClickStamp& stamp);

// After NewFrame: every press the frame took gets its count from the stamps
// (io.MouseClickedCount, and io.MouseDoubleClicked for a second click).
void count_clicks_by_their_times(ClickTimer& timer, ImGuiContext& ctx);

}  // namespace bw
