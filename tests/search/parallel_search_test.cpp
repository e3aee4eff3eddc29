// Matching on several threads gives exactly what one thread gives: the same
// hits with the same snippets, ranges and scores, in the same order.
#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <vector>

#include "note_fixture.h"
#include "i18n/unicode.h"
#include "search/search.h"

namespace bw {
namespace {

// Many ties (equal scores, equal or missing times), so the order after the
// stable sort depends on the order the hits were collected in.
std::vector<Note> tied_notes(std::size_t count) {
    static const char* const WORDS[] = {"garden", "plan", "budget", "Ärger", "日本語", "zebra"};
    std::vector<Note> notes;
    for (std::size_t i = 0; i < count; ++i) {
        std::string body;
        for (std::size_t w = 0; w < 1 + i % 5; ++w) body += std::string(WORDS[(i + w) % 6]) + " text ";
        testing::NoteFields f{"Note " + std::to_string(i % 7), "d" + std::to_string(i % 3) + "/n" + std::to_string(i) + ".md",
                              body};
        f.tags = {i % 4 == 0 ? "work" : "home"};
        f.pinned = i % 11 == 0;
        f.modified_days_ago = i % 13 == 0 ? std::nullopt : std::optional<int>(int(i % 4));
        notes.push_back(testing::make_note(f));
    }
    return notes;
}

void expect_same(const SearchResults& a, const SearchResults& b) {
    ASSERT_EQ(a.hits.size(), b.hits.size());
    EXPECT_EQ(a.highlight_terms, b.highlight_terms);
    for (std::size_t i = 0; i < a.hits.size(); ++i) {
        const SearchHit &x = a.hits[i], &y = b.hits[i];
        EXPECT_EQ(x.note, y.note) << i;
        EXPECT_EQ(x.score, y.score) << i;
        EXPECT_EQ(x.snippet, y.snippet) << i;
        EXPECT_EQ(x.hits, y.hits) << i;
        EXPECT_EQ(x.title_match, y.title_match) << i;
        EXPECT_EQ(x.path_match, y.path_match) << i;
        EXPECT_EQ(x.ranges, y.ranges) << i;
    }
}

TEST(ParallelSearch, EveryThreadCountGivesTheSingleThreadedResult) {
    const std::vector<Note> notes = tied_notes(2503);  // not a multiple of any thread count
    for (const char* query : {"garden", "text", "plan -budget", "tag:work", "\"garden text\"", "日本語", "ärger",
                              "title:note path:d1", "zebra garden", "nothing-here"}) {
        const SearchResults one = run_search(query, notes, 1);
        for (unsigned threads : {2u, 3u, 8u, 64u}) {
            SCOPED_TRACE(std::string(query) + " on " + std::to_string(threads) + " threads");
            expect_same(one, run_search(query, notes, threads));
        }
        expect_same(one, run_search(query, notes));
    }
}

// Notes whose lower case differs only in A-Z keep no lower-case copy and are
// matched with those letters folded: every query gives exactly the results
// of the same notes with their lower-case copies kept.
TEST(ParallelSearch, NotesWithoutALowerCaseCopyGiveTheSameResults) {
    const std::vector<Note> kept = tied_notes(2503);
    std::vector<Note> folded = kept;
    std::size_t without_copy = 0;
    for (Note& n : folded) {
        for (char& c : n.body)  // more capitals, so the folding matters
            if (c == 'g' || c == 't') c = static_cast<char>(c - 'a' + 'A');
        refresh_body_lower(n);
        without_copy += n.body_folds_ascii && n.body_lower.empty();
    }
    std::vector<Note> reference = folded;
    for (Note& n : reference) {
        n.body_lower = text::to_lower(n.body);
        n.body_folds_ascii = false;
    }
    ASSERT_GT(without_copy, folded.size() / 2);
    ASSERT_LT(without_copy, folded.size()) << "the notes with \"Ärger\" keep their copy";
    for (const char* query : {"garden", "GARDEN", "t", "text -plan", "\"garden text\"", "ärger", "日本語 text",
                              "title:note path:d1", "n te", "nothing-here", "garden text plan budget zebra text garden"}) {
        SCOPED_TRACE(query);
        expect_same(run_search(query, reference, 1), run_search(query, folded, 1));
        expect_same(run_search(query, reference), run_search(query, folded));
    }
}

TEST(ParallelSearch, MoreThreadsThanNotesAndNoNotes) {
    const std::vector<Note> notes = tied_notes(3);
    expect_same(run_search("text", notes, 1), run_search("text", notes, 16));
    EXPECT_TRUE(run_search("text", std::span<const Note>{}, 8).hits.empty());
}

TEST(ParallelSearch, SmallListsStayOnOneThread) {
    EXPECT_EQ(default_search_threads(PARALLEL_SEARCH_MIN_NOTES - 1), 1u);
    EXPECT_GE(default_search_threads(20000), 1u);
    EXPECT_LE(default_search_threads(20000), MAX_SEARCH_THREADS);
}

// A process pinned to two cores (taskset, a container's cpuset) has two
// cores to run on, whatever the machine has: more threads only queue up.
TEST(ParallelSearch, ThreadCountFollowsTheCoresThisThreadMayRunOn) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    if (CPU_COUNT(&before) < 3) GTEST_SKIP() << "needs at least 3 usable cores";
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, kept = 0; cpu < CPU_SETSIZE && kept < 2; ++cpu)
        if (CPU_ISSET(cpu, &before)) CPU_SET(cpu, &two), ++kept;
    ASSERT_EQ(sched_setaffinity(0, sizeof two, &two), 0);
    const unsigned threads = default_search_threads(20000);
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
    EXPECT_EQ(threads, 2u);
}

}  // namespace
}  // namespace bw
