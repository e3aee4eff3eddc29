#pragma once
// The note search: a pure function of the query text and the note list. The
// application core keeps the three lists it returns (terms, highlight terms,
// hits) and calls it again whenever the query or the notes change.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "search/query.h"
#include "search/snippet.h"
#include "storage/note.h"

namespace bw {

struct SearchHit {
    std::string snippet;            // collapsed body text, "…" at the cuts
    std::vector<ByteRange> ranges;  // into `snippet`: sorted, merged, on character boundaries
    std::size_t note = 0;           // index into the note list that was searched
    int64_t score = 0;              // higher first
    std::size_t hits = 0;           // body occurrences of the positive terms, each capped
    bool title_match = false;       // some positive term is in the title
    bool path_match = false;        // some positive term is in the relative path
};

struct SearchResults {
    std::vector<SearchTerm> terms;
    std::vector<std::string> highlight_terms;
    std::vector<SearchHit> hits;  // best first
};

// Score bonuses, per positive term.
inline constexpr int64_t SCORE_TITLE_START = 140;
inline constexpr int64_t SCORE_TITLE = 100;
inline constexpr int64_t SCORE_TAG = 60;
inline constexpr int64_t SCORE_PATH = 25;
inline constexpr int64_t SCORE_PER_BODY_HIT = 5;
inline constexpr std::size_t SCORED_BODY_HITS = 20;
inline constexpr int64_t SCORE_PINNED = 30;

// Never fails. A blank query gives three empty lists; a query with no usable
// term gives no hits. Large lists are matched on several threads
// (default_search_threads); the result is the same as on one.
SearchResults run_search(std::string_view query, std::span<const Note> notes);

// The same on exactly `threads` threads (at least one). Every thread count
// gives byte-identical results.
SearchResults run_search(std::string_view query, std::span<const Note> notes, unsigned threads);

// Below this many notes one thread is quicker than starting others.
inline constexpr std::size_t PARALLEL_SEARCH_MIN_NOTES = 2000;
inline constexpr unsigned MAX_SEARCH_THREADS = 8;

// 1 for a small list, else the cores this thread may run on (at most
// MAX_SEARCH_THREADS).
unsigned default_search_threads(std::size_t note_count);

// How hits are ordered: higher score, then later modification time (a note
// without one after every note with one). Stable: ties keep note order.
void sort_hits(std::vector<SearchHit>& hits, std::span<const Note> notes);

}  // namespace bw
