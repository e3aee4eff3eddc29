#include "search/search.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <thread>

#include "i18n/unicode.h"
#include "platform/threads.h"
#include "search/matcher.h"

namespace bw {

namespace {

constexpr std::size_t NOT_FOUND = std::string_view::npos;
constexpr std::size_t UNKNOWN = NOT_FOUND - 1;

// The lower-cased tags of the note being looked at, made at most once per
// note and only when a term needs them. The buffers are reused across notes
// so a keystroke does not allocate per tag.
class TagCache {
public:
    void reset(const Note& note) {
        note_ = &note;
        ready_ = false;
    }
    bool any_contains(std::string_view term) {
        if (!ready_) fill();
        for (std::size_t i = 0; i < count_; ++i)
            if (contains_bytes(lower_[i], term)) return true;
        return false;
    }

private:
    void fill() {
        const auto& tags = note_->front_matter.tags;
        if (lower_.size() < tags.size()) lower_.resize(tags.size());
        for (std::size_t i = 0; i < tags.size(); ++i) lower_into(lower_[i], tags[i]);
        count_ = tags.size();
        ready_ = true;
    }
    static void lower_into(std::string& out, std::string_view s) {
        bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            out = text::to_lower(s);
            return;
        }
        out.assign(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }

    const Note* note_ = nullptr;
    std::vector<std::string> lower_;
    std::size_t count_ = 0;
    bool ready_ = false;
};

// The body's lower case is either kept beside it or, for most notes, read
// from the body itself with A–Z folded (see Note::body_folds_ascii).
std::size_t find_in_body(const Note& note, std::string_view term) {
    return note.body_folds_ascii ? find_bytes_folded(note.body, term) : find_bytes(note.body_lower, term);
}

OccurrenceCount count_in_body(const Note& note, std::string_view term, std::size_t first) {
    return note.body_folds_ascii ? count_occurrences_folded_from(note.body, term, first)
                                 : count_occurrences_from(note.body_lower, term, first);
}

// Whether `term` occurs where its kind says. Records the first body offset of
// an Any term (or NOT_FOUND) so scoring and the snippet need not search again.
bool occurs(const SearchTerm& term, const Note& note, TagCache& tags, std::size_t& body_first) {
    switch (term.kind) {
        case TermKind::Any:
            body_first = find_in_body(note, term.text);
            return body_first != NOT_FOUND || contains_bytes(note.title_lower, term.text) ||
                   contains_bytes(note.rel_path_lower, term.text) || tags.any_contains(term.text);
        case TermKind::Title:
            return contains_bytes(note.title_lower, term.text);
        case TermKind::Path:
            return contains_bytes(note.rel_path_lower, term.text);
        case TermKind::Tag:
            return tags.any_contains(term.text);
    }
    return false;
}

}  // namespace

void sort_hits(std::vector<SearchHit>& hits, std::span<const Note> notes) {
    std::stable_sort(hits.begin(), hits.end(), [&](const SearchHit& a, const SearchHit& b) {
        if (a.score != b.score) return a.score > b.score;
        const std::optional<NoteTime>& ma = notes[a.note].modified;
        const std::optional<NoteTime>& mb = notes[b.note].modified;
        if (ma && mb) return *ma > *mb;
        return ma.has_value() && !mb.has_value();
    });
}

namespace {

// What every note is matched against, made once per query.
struct PreparedQuery {
    const std::vector<SearchTerm>& terms;
    const std::vector<std::string>& highlight_terms;
    std::vector<int64_t> term_chars;
    std::vector<std::size_t> highlight_term_index;  // highlight term i is the i-th positive Any/Title term
};

// The hits among notes[begin, end), in note order. Each call has its own
// scratch state, so ranges can be matched on different threads.
std::vector<SearchHit> match_range(const PreparedQuery& q, std::span<const Note> notes, std::size_t begin,
                                   std::size_t end) {
    const std::vector<SearchTerm>& terms = q.terms;
    std::vector<SearchHit> out;
    TagCache tags;
    std::vector<std::size_t> body_first(terms.size());
    for (std::size_t n = begin; n < end; ++n) {
        const Note& note = notes[n];
        tags.reset(note);
        std::fill(body_first.begin(), body_first.end(), UNKNOWN);

        bool matches = true;
        for (std::size_t i = 0; i < terms.size() && matches; ++i)
            matches = occurs(terms[i], note, tags, body_first[i]) != terms[i].negated;
        if (!matches) continue;

        SearchHit hit;
        hit.note = n;
        for (std::size_t i = 0; i < terms.size(); ++i) {
            const SearchTerm& term = terms[i];
            if (term.negated) continue;
            std::size_t title_at = find_bytes(note.title_lower, term.text);
            if (title_at != NOT_FOUND) {
                hit.score += title_at == 0 ? SCORE_TITLE_START : SCORE_TITLE;
                hit.title_match = true;
            }
            if (tags.any_contains(term.text)) hit.score += SCORE_TAG;
            if (contains_bytes(note.rel_path_lower, term.text)) {
                hit.score += SCORE_PATH;
                hit.path_match = true;
            }
            if (body_first[i] == UNKNOWN) body_first[i] = find_in_body(note, term.text);
            OccurrenceCount count = count_in_body(note, term.text, body_first[i]);
            hit.hits += count.count;
            hit.score += SCORE_PER_BODY_HIT * static_cast<int64_t>(std::min(count.count, SCORED_BODY_HITS));
            hit.score += q.term_chars[i];
        }
        if (note.front_matter.pinned) hit.score += SCORE_PINNED;

        std::size_t p = NOT_FOUND;
        for (std::size_t i : q.highlight_term_index) {
            if (body_first[i] == UNKNOWN) body_first[i] = find_in_body(note, terms[i].text);
            p = std::min(p, body_first[i]);
        }
        hit.snippet = make_snippet(note.body, p == NOT_FOUND ? 0 : p);
        hit.ranges = highlight_ranges(hit.snippet, q.highlight_terms);
        out.push_back(std::move(hit));
    }
    return out;
}

}  // namespace

unsigned default_search_threads(std::size_t note_count) {
    if (note_count < PARALLEL_SEARCH_MIN_NOTES) return 1;
    return std::min(usable_cpu_count(), MAX_SEARCH_THREADS);
}

SearchResults run_search(std::string_view query, std::span<const Note> notes) {
    return run_search(query, notes, default_search_threads(notes.size()));
}

SearchResults run_search(std::string_view query, std::span<const Note> notes, unsigned threads) {
    SearchResults out;
    ParsedQuery parsed = parse_query(query);
    out.terms = std::move(parsed.terms);
    out.highlight_terms = std::move(parsed.highlight_terms);
    if (out.terms.empty()) return out;

    PreparedQuery q{out.terms, out.highlight_terms, {}, {}};
    for (const SearchTerm& t : out.terms) q.term_chars.push_back(static_cast<int64_t>(text::char_count(t.text)));
    for (std::size_t i = 0; i < out.terms.size(); ++i)
        if (!out.terms[i].negated && (out.terms[i].kind == TermKind::Any || out.terms[i].kind == TermKind::Title))
            q.highlight_term_index.push_back(i);

    // Contiguous ranges, joined in range order: the hits come out in note
    // order exactly as one pass would give them, before the stable sort.
    const std::size_t parts = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(1, notes.size()));
    if (parts == 1) {
        out.hits = match_range(q, notes, 0, notes.size());
    } else {
        std::vector<std::vector<SearchHit>> found(parts);
        {
            std::vector<std::jthread> workers;
            for (std::size_t t = 1; t < parts; ++t)
                workers.emplace_back([&, t] {
                    found[t] = match_range(q, notes, notes.size() * t / parts, notes.size() * (t + 1) / parts);
                });
            found[0] = match_range(q, notes, 0, notes.size() / parts);
        }
        std::size_t total = 0;
        for (const auto& f : found) total += f.size();
        out.hits.reserve(total);
        for (auto& f : found) std::move(f.begin(), f.end(), std::back_inserter(out.hits));
    }
    sort_hits(out.hits, notes);
    return out;
}

}  // namespace bw
