// The stamps a save writes come from the wall clock, read once per save: a
// test that sets the clock gets the same bytes however slow the machine, and
// a save that crosses a second (or a year) still writes one moment.
#include <gtest/gtest.h>

#include <string>

#include "storage/front_matter.h"
#include "storage/note_file.h"
#include "support/fixed_wall_clock.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

using test::FixedWallClock;
using test::local_time;

TEST(WallClock, StampsAreTheClocksLocalTime) {
    struct Case {
        std::time_t when;
        const char* stamp;
    } cases[] = {
        {local_time(2026, 5, 1, 9, 30, 0), "2026-05-01 09:30:00"},
        {local_time(2026, 12, 31, 23, 59, 59), "2026-12-31 23:59:59"},
        {local_time(2027, 1, 1, 0, 0, 0), "2027-01-01 00:00:00"},
        {local_time(2028, 2, 29, 12, 0, 5), "2028-02-29 12:00:05"},
    };
    FixedWallClock clock;
    for (const auto& c : cases) {
        clock.set(c.when);
        EXPECT_EQ(now_timestamp(), c.stamp);
    }
}

// A clock that moves on at every reading stands for a save that takes
// longer than a second: the first save of a note, and a new note, still
// write "created" and "updated" as one moment.
TEST(WallClock, OneSaveReadsTheClockOnce) {
    FixedWallClock clock(local_time(2026, 12, 31, 23, 59, 59), FixedWallClock::Ticking);
    test::TempDir ws;
    test::write_file(ws / "n.md", "# Old\n");
    auto note = read_note(ws.path(), ws / "n.md");
    ASSERT_TRUE(note);
    ASSERT_TRUE(write_note(*note, "# New\n"));
    EXPECT_EQ(note->front_matter.created, "2026-12-31 23:59:59");
    EXPECT_EQ(note->front_matter.updated, "2026-12-31 23:59:59");

    auto made = create_note_file(ws.path(), "Fresh");
    ASSERT_TRUE(made);
    auto fresh = read_note(ws.path(), *made);
    ASSERT_TRUE(fresh);
    ASSERT_TRUE(fresh->front_matter.created);
    EXPECT_EQ(fresh->front_matter.created, fresh->front_matter.updated);
}

// Saving the same text twice at one moment writes the same bytes; a later
// moment changes "updated" only.
TEST(WallClock, TwoSavesAtOneMomentWriteTheSameBytes) {
    FixedWallClock clock(local_time(2026, 12, 31, 23, 59, 59));
    test::TempDir ws;
    test::write_file(ws / "n.md", "---\ntitle: N\ncreated: 2001-01-01 00:00:00\n---\nbody\n");
    auto note = read_note(ws.path(), ws / "n.md");
    ASSERT_TRUE(note);
    ASSERT_TRUE(write_note(*note, "body\n"));
    const std::string first = test::read_file(ws / "n.md");
    ASSERT_TRUE(write_note(*note, "body\n"));
    EXPECT_EQ(test::read_file(ws / "n.md"), first);

    clock.set(local_time(2027, 1, 1, 0, 0, 0));
    ASSERT_TRUE(write_note(*note, "body\n"));
    const std::string later = test::read_file(ws / "n.md");
    EXPECT_NE(later.find("updated: 2027-01-01 00:00:00\n"), std::string::npos) << later;
    EXPECT_NE(later.find("created: 2001-01-01 00:00:00\n"), std::string::npos) << later;
}

}  // namespace
}  // namespace bw
