#pragma once
// The window runner: one GLFW window with Dear ImGui on OpenGL 3, driven by
// an event loop that sleeps while nothing happens.
//
//   bw::RunnerCallbacks cb;
//   cb.before_frame = [&] { /* font/theme rebuilds: the atlas is unlocked */ };
//   cb.frame        = [&] { /* ImGui drawing, between NewFrame and Render */ };
//   cb.on_exit      = [&] { /* save state; the window still exists */ };
//   if (auto r = bw::run_window(bw::WindowOptions{}, std::move(cb)); !r) …r.error()…
//
// Each loop iteration: before_frame, NewFrame, frame, Render, draw,
// after_render, swap; then it waits for input or for the earliest repaint
// request. It draws again at once while anything is still under way: input
// left in ImGui's queue (ImGui hands fast key presses to frames one at a
// time), a focus change not yet taken effect, a hover delay running towards
// a tooltip, a window sizing itself, a scroll request, or what `pending`
// reports. After a frame that consumed input one more frame is drawn, because
// ImGui settles hover and active states one frame late.
//
// While a focus change is under way (ImGui's keyboard-focus requests, or
// `hold_input`) the next frame leaves the queued input alone, so keys typed
// right after a shortcut reach the field it focuses; such a frame's time does
// not count towards a key held down. A modifier pressed or let go right after
// another key waits for the next frame, so each key is seen with the
// modifiers held when it went down.
//
// Closing runs frames (not shown) until the queue is empty before on_exit,
// so no key the window received is lost; bounded, so a close
// never hangs.
//
// Only one window runs at a time. All functions below except run_window may
// be called from any thread, before, during or after a run.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bw {

// Pixels, rows top-down, 4 bytes per pixel, straight alpha.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct WindowOptions {
    std::string title = "BrindleWick";
    std::string app_id = "brindlewick";     // X11 class/instance name (Wayland app id where GLFW has it)
    float width = 1380.0f, height = 900.0f;           // inner size, points
    float min_width = 880.0f, min_height = 560.0f;    // minimum inner size, points
};

struct RunnerCallbacks {
    std::function<void()> before_context;  // once, with the window open, before the GUI context is made
    std::function<void()> before_frame;  // before ImGui::NewFrame; may change the font atlas
    std::function<void()> frame;         // the frame's drawing
    // After drawing into the back buffer, before the swap; the frames run at
    // close draw nothing.
    std::function<void()> after_render;
    std::function<void()> on_exit;       // once, when the loop ends (window closed, signal, request_close)
    // Once, when the loop ends, before the frames (not shown) that empty the
    // input queue: work only shown on screen can be left out of them.
    std::function<void()> on_closing;
    // After a frame: true while a focus change that frame asked for has not
    // taken effect yet; the next frame then takes no input.
    std::function<bool()> hold_input;
    // After a frame: the time until the program needs another frame on its
    // own (zero: at once), nothing when it needs none.
    std::function<std::optional<std::chrono::steady_clock::duration>()> pending;
    // Each time the loop goes to sleep with nothing scheduled and nothing
    // under way: it wakes only for input or a new request (tests).
    std::function<void()> on_idle;
};

// Opens the window and runs the loop until the window closes; SIGTERM, SIGHUP
// and SIGINT close it through the same path (on_exit runs), and so does
// another client destroying the window (the frames after it draw nothing).
// When the connection to the display is lost, the keys and clicks already
// received are handed on by frames that draw nothing and ask nothing of the
// display (on_closing runs first), then on_exit runs and the process ends
// with status 1. ImGui's double-click time is the desktop's (0.5 s where the
// desktop names none). Returns an error text when no window or GL context
// could be made.
std::expected<void, std::string> run_window(const WindowOptions& options, RunnerCallbacks callbacks);

// Ask for a frame now / after `delay`. Each request gets a frame at or after
// its time; code that needs frames over a period asks again in each frame.
void request_repaint();
void request_repaint_after(std::chrono::steady_clock::duration delay);

// Gives the running window its icon (X11 only; RGBA pixels, straight
// alpha). GUI thread only, between frames or inside one; nothing when no
// window runs or the image is not whole.
void set_window_icon(const RgbaImage& icon);

// Ends the loop as if the window's close button was pressed.
void request_close();

// The window's content scale (1 on a normal screen, 2 on HiDPI); 1 when no
// window is open.
float content_scale();

// Call from before_frame after changing the font atlas without leaving it
// unbuilt, so the GPU texture is uploaded again. (An atlas left unbuilt is
// noticed without this.)
void font_atlas_changed();

// After a frame, with a current ImGui context: whether ImGui would draw the
// next frame differently without any input (a window still sizing itself
// or fitting changed contents, a scroll request). The loop draws again while
// this holds, at most MAX_SETTLING_FRAMES in a row without input: enough for
// any of them to finish; the bound keeps code that asks again every frame
// from keeping the loop awake.
bool imgui_settling();
constexpr int MAX_SETTLING_FRAMES = 8;

// The back buffer as drawn so far; meaningful only inside after_render.
RgbaImage read_back_buffer();

}  // namespace bw
