#pragma once
// The notes' wall clock set by a test for the life of one object, then the
// one before again, also when a failed assertion leaves the test early. All
// of them share one moment: a second one alive at once moves the first. It
// stands at one moment until set() moves it, or, ticking, reads one second
// later at every reading (a save that takes longer than the test expects).
//
//   bw::test::FixedWallClock clock;                              // 2026-05-01 09:30:00 local time
//   bw::test::FixedWallClock late{test::local_time(2026, 12, 31, 23, 59, 59)};
//   clock.set(other_moment);
//   bw::test::FixedWallClock slow{when, bw::test::FixedWallClock::Ticking};
#include <atomic>
#include <ctime>

#include "storage/wall_clock.h"

namespace bw::test {

// A moment of local time, as the stamps are written in.
inline std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

class FixedWallClock {
public:
    enum Mode { Standing, Ticking };
    explicit FixedWallClock(std::time_t when = local_time(2026, 5, 1, 9, 30, 0), Mode mode = Standing) {
        set(when);
        before_ = set_wall_clock(mode == Ticking ? &ticking : &standing);
    }
    ~FixedWallClock() { set_wall_clock(before_); }
    FixedWallClock(const FixedWallClock&) = delete;
    FixedWallClock& operator=(const FixedWallClock&) = delete;

    void set(std::time_t when) { moment().store(when); }

private:
    WallClock before_ = nullptr;
    static std::atomic<std::time_t>& moment() {
        static std::atomic<std::time_t> at{0};
        return at;
    }
    static std::time_t standing() { return moment().load(); }
    static std::time_t ticking() { return moment().fetch_add(1); }
};

}  // namespace bw::test
