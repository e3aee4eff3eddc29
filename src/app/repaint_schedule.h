#pragma once
// When the window loop must draw its next frame. The loop sleeps until the
// earliest requested time (or until input arrives); requests may come from
// any thread. Kept free of GLFW so it can be tested on its own.
#include <chrono>
#include <mutex>
#include <optional>

namespace bw {

class RepaintSchedule {
public:
    using Clock = std::chrono::steady_clock;

    // Asks for a frame at `when`. Only the earliest pending request is kept:
    // code that needs frames over a period asks again in each frame.
    // Returns true when the pending deadline moved earlier, i.e. a loop that
    // is already asleep must be woken to notice it.
    bool request_at(Clock::time_point when);

    // Called as a frame starts: a request due at or before `now` is served by
    // this frame and dropped; a later one stays pending.
    void start_frame(Clock::time_point now);

    // How long the loop may sleep after a frame: nullopt = until the next
    // event, zero = draw again at once.
    std::optional<Clock::duration> wait_time(Clock::time_point now) const;

private:
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> deadline_;
};

}  // namespace bw
