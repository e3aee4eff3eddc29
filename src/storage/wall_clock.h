#pragma once
// The wall clock that stamps notes ("created:", "updated:") and names the
// entries of ".trash". Tests set a clock of their own, so that what a save
// writes doesn't depend on when, or how fast, the test ran.
//
//   std::time_t t = bw::wall_clock_now();   // the system's time
//   auto old = bw::set_wall_clock(&test_clock);   // tests: their clock from now on
//   bw::set_wall_clock(old);                       // the one before again
#include <ctime>

namespace bw {

std::time_t wall_clock_now();

// A plain function, so that any thread may read the clock while a test
// replaces it. Returns the clock it replaced (nullptr: the system's).
using WallClock = std::time_t (*)();
WallClock set_wall_clock(WallClock clock);

}  // namespace bw
