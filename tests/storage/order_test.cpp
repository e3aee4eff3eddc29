// The note order and the folder order.
#include <gtest/gtest.h>

#include "storage/order.h"

namespace bw {
namespace {

using namespace std::chrono;

// Lower-cases A to Z only, one byte at a time, so the bytes of non-ASCII letters stay as they are.
// Both path fields must be set, because a test compares the original spelling while the order can
// use the lower-cased one.
Note make(std::string rel, bool pinned, std::optional<NoteTime> modified) {
    Note n;
    n.rel_path = rel;
    n.rel_path_lower = rel;
    for (char& c : n.rel_path_lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    n.front_matter.pinned = pinned;
    n.modified = modified;
    return n;
}

std::vector<std::string> order_of(std::vector<Note> notes) {
    sort_notes(notes);
    std::vector<std::string> out;
    for (const auto& n : notes) out.push_back(n.rel_path);
    return out;
}

TEST(NoteOrder, PinThenTimeThenPath) {
    NoteTime t2019 = sys_days{year{2019} / 1 / 1};
    NoteTime today = sys_days{year{2026} / 5 / 1};
    // The smallest step the clock type can hold: the b.md case below fails if times are rounded to
    // seconds before they are compared.
    NoteTime later = today + nanoseconds(1);
    EXPECT_EQ(order_of({make("new.md", false, today), make("old-pinned.md", true, t2019)}),
              (std::vector<std::string>{"old-pinned.md", "new.md"}));
    EXPECT_EQ(order_of({make("a.md", false, today), make("b.md", false, later)}),
              (std::vector<std::string>{"b.md", "a.md"}));
    EXPECT_EQ(order_of({make("none.md", false, std::nullopt), make("z.md", false, t2019)}),
              (std::vector<std::string>{"z.md", "none.md"}));
    EXPECT_EQ(order_of({make("notes/c.md", false, today), make("Notes/b.md", false, today)}),
              (std::vector<std::string>{"Notes/b.md", "notes/c.md"}));
    // Tied on pin and time, so the path decides: "a.md" is a prefix of "a.md.md" and the shorter
    // one goes first.
    EXPECT_EQ(order_of({make("a.md.md", false, today), make("a.md", false, today)}),
              (std::vector<std::string>{"a.md", "a.md.md"}));
    // Equal on every key: input order stays.
    EXPECT_EQ(order_of({make("A.md", false, std::nullopt), make("a.md", false, std::nullopt)}),
              (std::vector<std::string>{"A.md", "a.md"}));
    EXPECT_EQ(order_of({make("a.md", false, std::nullopt), make("A.md", false, std::nullopt)}),
              (std::vector<std::string>{"a.md", "A.md"}));
}

TEST(FolderOrder, LowerCasedBytes) {
    EXPECT_TRUE(dir_name_less("alpha", "Zeta"));
    EXPECT_FALSE(dir_name_less("Zeta", "alpha"));
    // In UTF-8 "Ä" starts with byte 0xC3, above 'z' (0x7A), so it sorts last. Comparing as signed
    // char would make that byte negative and put it first.
    EXPECT_TRUE(dir_name_less("zoo", "Ärzte"));
    EXPECT_FALSE(dir_name_less("B", "b"));
    EXPECT_FALSE(dir_name_less("b", "B"));
    EXPECT_TRUE(dir_name_less("ab", "abc"));
    // "b" and "B" are equal to the comparison, so the result keeps "b" first only because the
    // input has it first. This needs a stable sort.
    std::vector<std::string> names = {"b", "Zeta", "B", "alpha", "Ärzte", "zoo"};
    sort_dir_entries(names);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "b", "B", "Zeta", "zoo", "Ärzte"}));
}

}  // namespace
}  // namespace bw
