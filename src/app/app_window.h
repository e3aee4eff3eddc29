#pragma once
// The main window: the window runner with the App built in its first frame,
// the font bank and theme kept in step with the window, and the exit hook.
//
//   if (auto r = bw::run_app_window(std::move(args)); !r)
//       std::fprintf(stderr, "Error: %s\n", r.error().c_str());
#include <expected>
#include <functional>
#include <string>

#include "app/app.h"

struct ImGuiContext;

namespace bw {

// The GUI work of make_app for a real context: the interface language with
// its fonts into the context's font bank, the theme at the window's content
// scale, and the logo as an OpenGL texture.
AppSeams gui_app_seams(ImGuiContext* ctx);

struct AppWindowHooks {
    // When a frame's work begins, before the fonts are brought up to date
    // (benchmarks timing whole frames).
    std::function<void(App&)> frame_began;
    // After the first frame was drawn into the back buffer (benchmarks).
    std::function<void(App&)> after_first_frame;
    // Before every frame, after the fonts were brought up to date (tests
    // looking at the atlas the frame draws with).
    std::function<void(App&)> before_each_frame;
    // After every frame was drawn (tests counting frames).
    std::function<void(App&)> after_each_frame;
    // Each time the window goes to sleep with nothing scheduled: no repaint
    // asked for, no font rebuild wanted, no autosave or job waiting (tests).
    std::function<void(App&)> on_idle;
};

// Opens the window ("BrindleWick", 1380 × 900 points, at least 880 × 560,
// the logo as its icon) and runs it until it closes. An error text when no
// window could be opened.
std::expected<void, std::string> run_app_window(StartupArgs args, AppWindowHooks hooks = {});

}  // namespace bw
