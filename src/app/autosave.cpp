#include "app/autosave.h"

namespace bw {

bool autosave_due(const App& app) {
    return app.current_note && app.dirty && app.now() - app.last_edit > AUTOSAVE_DELAY;
}

std::optional<Instant> autosave_wake_up(const App& app) {
    if (!app.current_note || !app.dirty) return std::nullopt;
    // "Strictly more than" the delay: one millisecond past it.
    return app.last_edit + AUTOSAVE_DELAY + std::chrono::milliseconds(1);
}

}  // namespace bw
