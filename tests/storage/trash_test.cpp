// Trash entry names: the time, the note's name cut before its extension, and
// a clash number put before the extension, so an entry moved back is a note.
#include <gtest/gtest.h>

#include "storage/scan.h"
#include "storage/trash.h"
#include "support/fixed_wall_clock.h"
#include "support/temp_dir.h"

namespace bw {
namespace {

TEST(TrashNames, TheExtensionStaysWhole) {
    const std::time_t when = test::local_time(2026, 5, 1, 9, 30, 0);
    const std::string w100(100, 'w');
    struct Case {
        std::string file;
        std::string name;
    } cases[] = {
        {"idea.md", "20260501-093000_idea.md"},
        {"Trip plan.markdown", "20260501-093000_Trip plan.markdown"},
        // Cut to 80 characters before the extension, never through it.
        {w100 + ".md", "20260501-093000_" + w100.substr(0, 80 - 16) + ".md"},
        {"notes.tar.md", "20260501-093000_notes.tar.md"},
        {"README", "20260501-093000_README"},
        {".hidden", "20260501-093000_.hidden"},
        // Not an extension a note has: part of the name, cut with it.
        {"a." + w100, ("20260501-093000_a." + w100).substr(0, 80)},
        {"x.m:d", "20260501-093000_x.m-d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string name = trash_entry_name("/ws/" + c.file, when);
        EXPECT_EQ(name, c.name);
        if (c.file.ends_with(".md") || c.file.ends_with(".markdown")) EXPECT_TRUE(is_markdown_file(name));
    }
}

TEST(TrashNames, AClashNumberGoesBeforeTheExtension) {
    test::TempDir dir;
    struct Case {
        std::string base;
        std::vector<std::string> taken;
        std::string free;
    } cases[] = {
        {"20260501-093000_idea.md", {}, "20260501-093000_idea.md"},
        {"20260501-093000_idea.md", {"20260501-093000_idea.md"}, "20260501-093000_idea(2).md"},
        {"20260501-093000_idea.md",
         {"20260501-093000_idea.md", "20260501-093000_idea(2).md"},
         "20260501-093000_idea(3).md"},
        {"20260501-093000_README", {"20260501-093000_README"}, "20260501-093000_README(2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        std::filesystem::remove_all(dir / "t");
        std::filesystem::create_directories(dir / "t");
        for (const auto& t : c.taken) test::write_file(dir / "t" / t, "x");
        const std::filesystem::path got = free_trash_target(dir / "t", c.base);
        EXPECT_EQ(got, dir / "t" / c.free);
    }
}

}  // namespace
}  // namespace bw
