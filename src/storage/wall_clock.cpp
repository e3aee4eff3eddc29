/*
 * Keeps one process-wide clock function in an atomic pointer; while it is null, the time comes
 * from std::time.
 */
#include "storage/wall_clock.h"

#include <atomic>

namespace bw {
namespace {

std::atomic<WallClock> wall_clock{nullptr};

}  // namespace

std::time_t wall_clock_now() {
    const WallClock clock = wall_clock.load(std::memory_order_acquire);
    return clock ? clock() : std::time(nullptr);
}

WallClock set_wall_clock(WallClock clock) { return wall_clock.exchange(clock, std::memory_order_acq_rel); }

}  // namespace bw
