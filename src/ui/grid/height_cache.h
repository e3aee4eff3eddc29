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
//   float planned = cache.known_height(i, note, width).value_or(estimate);  // planning, no entry made
//
// An entry is tied to a note by its path and a stamp of what changes its
// height (modification time, sizes, tags, pin), and to the card width; a
// change of the style key drops every measurement.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "storage/note.h"
#include "ui/grid/card_stack.h"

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

// The style key of the card lists: what their heights depend on besides the
// note and the width (font size, theme, font pairing, interface language).
std::uint64_t card_style_key(const Config& config);

class HeightCache {
public:
    void begin_frame(std::uint64_t style_key);
    // The entry for position `index` of the list; reset when it held another
    // note, an older version of it or another width.
    CachedCard& entry(std::size_t index, const Note& note, float width);
    // The height the entry at `index` remembers for this version of `note`
    // (measured, or measured at another width), without making or resetting
    // an entry: planning a long list touches nothing for cards never drawn.
    std::optional<float> known_height(std::size_t index, const Note& note, float width) const;
    std::size_t size() const { return entries_.size(); }

    // Cards drawn (laid out) in the last frame; for benchmarks and tests.
    std::size_t drawn = 0;

private:
    std::vector<CachedCard> entries_;
    std::uint64_t style_key_ = 0;
};

// The grid's columns as last laid out, kept while the notes, the folder, the
// column count, the card width and the style stay the same.
struct GridPlan {
    bool valid = false;
    std::uint64_t notes_revision = 0, style = 0;
    std::optional<std::string> folder;
    std::size_t columns = 0;
    float card_width = 0;
    std::size_t count = 0;  // notes shown
    std::vector<CardStack> pinned, others;
};

// The hit cards as last laid out, one column 8 points apart.
struct ResultsPlan {
    bool valid = false;
    std::uint64_t results_revision = 0, notes_revision = 0, style = 0;
    float width = 0;
    CardStack stack{8.0f};
};

struct ScreenCaches {
    HeightCache cards;  // the grid, by position in the note list
    HeightCache hits;   // the search results, by rank
    GridPlan grid;
    ResultsPlan results;
    // The sidebar's note rows per folder key, for one notes revision.
    std::uint64_t folder_rows_revision = ~std::uint64_t{0};
    std::map<std::string, std::vector<std::size_t>, std::less<>> folder_rows;
};

// The caches of the current ImGui context, made on first use and freed when
// the context is destroyed.
ScreenCaches& screen_caches();

}  // namespace bw
