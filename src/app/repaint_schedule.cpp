#include "app/repaint_schedule.h"

namespace bw {

bool RepaintSchedule::request_at(Clock::time_point when) {
    std::lock_guard lock(mutex_);
    bool earlier = deadlines_.empty() || when < *deadlines_.begin();
    deadlines_.insert(when);
    if (deadlines_.size() > MAX_PENDING) deadlines_.erase(std::prev(deadlines_.end()));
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
