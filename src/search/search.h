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
// term gives no hits.
SearchResults run_search(std::string_view query, std::span<const Note> notes);

// How hits are ordered: higher score, then later modification time (a note
// without one after every note with one). Stable: ties keep note order.
void sort_hits(std::vector<SearchHit>& hits, std::span<const Note> notes);

}  // namespace bw
