#include "app/autosave.h"

#include <algorithm>

namespace bw {

namespace {

// A failed save waits for its retry time; an edit made since it failed
// tries again at once.
bool waiting_after_failure(const App& app) { return app.save_retry && app.last_edit == app.save_retry->edit; }

}  // namespace

bool autosave_due(const App& app) {
    if (!app.current_note || !app.dirty) return false;
    if (waiting_after_failure(app)) return app.now() >= app.save_retry->at;
    if (app.save_retry) return true;
    return app.now() - app.last_edit > AUTOSAVE_DELAY;
}

std::optional<Instant> autosave_wake_up(const App& app) {
    if (!app.current_note || !app.dirty) return std::nullopt;
    if (waiting_after_failure(app)) return app.save_retry->at;
    if (app.save_retry) return app.last_edit;
    // "Strictly more than" the delay: one millisecond past it.
    return app.last_edit + AUTOSAVE_DELAY + std::chrono::milliseconds(1);
}

void note_save_failed(App& app) {
    const AppClock::duration delay =
        app.save_retry ? std::min<AppClock::duration>(app.save_retry->delay * 2, SAVE_RETRY_LONGEST) : SAVE_RETRY_FIRST;
    app.save_retry = SaveRetry{app.now() + delay, delay, app.last_edit};
}

}  // namespace bw
