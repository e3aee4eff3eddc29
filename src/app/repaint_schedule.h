#pragma once
// When the window loop must draw its next frame. The loop sleeps until the
// earliest requested time (or until input arrives); requests may come from
// any thread. Kept free of GLFW so it can be tested on its own.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>

namespace bw {

class RepaintSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // Asks for a frame at `when`. Every request keeps its time until a frame
    // serves it: a later one (an autosave wake-up) is not lost when an
    // earlier one (a worker's reply) is served first.
    // Returns true when the earliest deadline moved earlier, i.e. a loop that
    // is already asleep must be woken to notice it.
    bool request_at(Clock::time_point when);

    // Called as a frame starts: requests due at or before `now` are served by
    // this frame and dropped; later ones stay pending.
    void start_frame(Clock::time_point now);

    // How long the loop may sleep after a frame: nullopt = until the next
    // event, zero = draw again at once.
    std::optional<Clock::duration> wait_time(Clock::time_point now) const;

    // Beyond this many pending requests two of them are merged: of those
    // between the earliest and the latest, the one closest before the next is
    // dropped and served by the next one's frame, a little late but never
    // lost. (Dropping the latest instead would lose an autosave wake-up under
    // a flood of immediate requests.)
    static constexpr std::size_t MAX_PENDING = 256;

private:
    mutable std::mutex mutex_;
    std::set<Clock::time_point> deadlines_;
};

}  // namespace bw
