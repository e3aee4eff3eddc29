#pragma once
// Measured heights of the cards of a long list (the grid's note cards, the
// search hits), so that a frame lays out and draws only the cards in view and
// steps over the others by their remembered height.
//
//   HeightCache& cache = screen_caches().cards;
//   cache.begin_frame(style_key);                      // font size, theme, language
//   CachedCard& c = cache.entry(i, note, width);       // fresh when the note or width changed
//   float h = c.measured ? c.height : estimate;
//   … draw the visible card … c.height = drawn; c.measured = true;
//
// An entry is tied to a note by its path and a stamp of what changes its
// height (modification time, sizes, tags, pin), and to the card width; a
// change of the style key drops every measurement.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/note.h"

namespace bw {

struct CachedCard {
    std::string path;          // the note's path (native form)
    std::uint64_t stamp = 0;   // note_stamp when filled
    float width = -1;          // card width it was measured at
    float height = 0;
    bool measured = false;
    // Per-note texts worked out once (the card preview, the date).
    bool texts_ready = false;
    std::string preview, date;
};

// What changes a card's content: an edit is saved with a new modification
// time and size; tags, pin and title are folded in too.
std::uint64_t note_stamp(const Note& note);

class HeightCache {
public:
    void begin_frame(std::uint64_t style_key);
    // The entry for position `index` of the list; reset when it held another
    // note, an older version of it or another width.
    CachedCard& entry(std::size_t index, const Note& note, float width);
    std::size_t size() const { return entries_.size(); }

    // Cards drawn (laid out) in the last frame; for benchmarks and tests.
    std::size_t drawn = 0;

private:
    std::vector<CachedCard> entries_;
    std::uint64_t style_key_ = 0;
};

struct ScreenCaches {
    HeightCache cards;  // the grid, by position in the note list
    HeightCache hits;   // the search results, by rank
};

// The caches of the current ImGui context, made on first use and freed when
// the context is destroyed.
ScreenCaches& screen_caches();

}  // namespace bw
