#include "app/repaint_schedule.h"

namespace bw {

bool RepaintSchedule::request_at(Clock::time_point when) {
    std::lock_guard lock(mutex_);
    if (deadline_ && *deadline_ <= when) return false;
    deadline_ = when;
    return true;
}

void RepaintSchedule::start_frame(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    if (deadline_ && *deadline_ <= now) deadline_.reset();
}

std::optional<RepaintSchedule::Clock::duration> RepaintSchedule::wait_time(Clock::time_point now) const {
    std::lock_guard lock(mutex_);
    if (!deadline_) return std::nullopt;
    if (*deadline_ <= now) return Clock::duration::zero();
    return *deadline_ - now;
}

}  // namespace bw
