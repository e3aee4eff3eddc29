/*
 * Starts a blank App with times, palette and pane taken from its own clock and default config, and
 * stamps each status message by that clock.
 */
#include "app/app.h"

#include <utility>

namespace bw {

// Delegates so that one make_channel call supplies both ends, which the private constructor then
// moves into separate members.
App::App(NowFn clock) : App(std::move(clock), make_channel<std::string>()) {}

App::App(NowFn clock_fn, std::pair<Sender<std::string>, Receiver<std::string>> printer_channel)
    : clock(std::move(clock_fn)),
      printer_action_tx(std::move(printer_channel.first)),
      printer_action_rx(std::move(printer_channel.second)) {
    // One reading for both times, so they start out equal.
    const Instant t = now();
    last_change_check = t;
    last_edit = t;
    palette = theme_palette(config.theme);
    pane = config.pane;
}

App::~App() { abandon_ai_job(assistant); }

void set_status(App& app, std::string text) { app.status = StatusMessage{std::move(text), app.now()}; }

void set_status_str(App& app, std::string_view text) { set_status(app, std::string(text)); }

}  // namespace bw
