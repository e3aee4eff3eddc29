#include "app/repaint_schedule.h"

namespace bw {

namespace {

// The deadline whose frame may instead come at the next deadline with the
// least delay. Never the first one (the loop's next wake-up stays on time)
// and never the last one (nothing after it would serve it).
std::set<RepaintSchedule::Clock::time_point>::iterator closest_before_next(
    std::set<RepaintSchedule::Clock::time_point>& deadlines) {
    auto last = std::prev(deadlines.end());
    auto best = std::next(deadlines.begin());
    for (auto it = best; it != last; ++it)
        if (*std::next(it) - *it < *std::next(best) - *best) best = it;
    return best;
}

}  // namespace

bool RepaintSchedule::request_at(Clock::time_point when) {
    std::lock_guard lock(mutex_);
    bool earlier = deadlines_.empty() || when < *deadlines_.begin();
    deadlines_.insert(when);
    static_assert(MAX_PENDING >= 2, "merging keeps the first and the last request");
    if (deadlines_.size() > MAX_PENDING) deadlines_.erase(closest_before_next(deadlines_));
    return earlier;
}

void RepaintSchedule::start_frame(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    deadlines_.erase(deadlines_.begin(), deadlines_.upper_bound(now));
}

std::optional<RepaintSchedule::Clock::duration> RepaintSchedule::wait_time(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    if (deadlines_.empty()) return std::nullopt;
    Clock::time_point first = *deadlines_.begin();
    if (first <= now) return Clock::duration::zero();
    return first - now;
}

}  // namespace bw
