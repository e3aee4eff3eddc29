#pragma once
// Parsed Markdown (markdown/document.h) drawn with Dear ImGui into the
// current window, every frame. The renderer keeps no state and never edits
// the note: a ticked task box calls the TaskToggle, a click on a safe link
// calls the LinkOpener with the checked URL, the code copy button writes the
// clipboard.
//
//   // the viewer (cached heights, only visible blocks drawn):
//   static MarkdownViewCache cache;
//   MarkdownCallbacks cb;
//   cb.on_task = [&](std::string_view text, bool done, std::uint32_t line) { toggles.push_back(…); };
//   cb.open_link = [](std::string_view url) { open_url(url); };   // the platform opener (xdg-open)
//   ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {8, 6});
//   render_markdown_view(cache, revision, blocks, palette, cb, font_size + 0.5f, font_size - 0.5f);
//   // the help window or the assistant result, block by block:
//   for (const Block& b : blocks) render_block(b, palette, cb, size, code_size);
//
// Sizes are points. Text needing it goes through shape_text; a line whose
// first strong character is Arabic or Hebrew is laid out right to left.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/document.h"
#include "theme/palette.h"

namespace bw {

// A task box was clicked: the item's plain text, the state after the click
// and the item's line in the parsed text (so that the caller rewrites that
// line even when several tasks read the same).
using TaskToggle = std::function<void(std::string_view item_text, bool done, std::uint32_t source_line)>;
// A link was clicked whose target passed safe_link_url: the trimmed URL.
using LinkOpener = std::function<void(std::string_view url)>;

struct MarkdownCallbacks {
    TaskToggle on_task;
    LinkOpener open_link;
};

// One block at the cursor, as wide as the available width.
void render_block(const Block& block, const Palette& palette, const MarkdownCallbacks& callbacks, float size,
                  float code_size);
// One list row (what render_block draws for each item of a list).
void render_list_item(const ListItem& item, const Palette& palette, const MarkdownCallbacks& callbacks, float size,
                      float code_size);
// One line of spans: a wrapping left-to-right row, or right to left when the
// line's first strong character is Arabic or Hebrew.
void render_inline_line(const std::vector<Span>& spans, const Palette& palette, const MarkdownCallbacks& callbacks,
                        bool bold, bool strike, float size, float code_size);

// The hover text of a link or image label: the URL, and for a URL that
// won't be opened the reason.
std::string link_hover_text(std::string_view url);
// Opens the URL through `open_link` when safe_link_url accepts it (checked
// again at every click); true when it was handed on.
bool open_link(const LinkOpener& open_link, std::string_view url);

// Column widths of a table: natural widths (widest cell + 24, at least
// MIN_COLUMN_WIDTH) fitted to the available width. `unbreakable` (optional,
// per column) is the widest piece that cannot wrap, such as a code token:
// when the table must shrink, a column keeps that much while the others
// give way, as long as all of them can.
inline constexpr float MIN_COLUMN_WIDTH = 56.0f;
std::vector<float> table_column_widths(std::span<const float> natural, float available,
                                       std::span<const float> unbreakable = {});

// The viewer's document: blocks one under another with `gap` points between
// them. Only the blocks in the window's visible area are laid out; the
// others stand in with a height: the one measured when last drawn, else a
// guess from their text (height_estimate.h), replaced when they come into
// view. Change `revision` whenever the blocks change. A new width, new sizes,
// new font metrics (FontBank::metrics_generation) or new spacing turn the
// measured heights into guesses for the new layout, so switching views or
// resizing a long note lays out one screen, not the note. While guesses are
// replaced the view stays put: the block at the top of the window keeps its
// place on screen (the scroll position follows), so text in view never
// jumps.
struct MarkdownViewCache {
    std::uint64_t revision = 0;
    float width = -1, size = 0, code_size = 0;
    int font_metrics = -1;  // the font bank's metrics generation when measured
    float item_spacing = -1, frame_padding = -1;  // the style's vertical ones
    std::vector<float> heights;    // measured in this layout; < 0: not measured yet
    std::size_t unmeasured = 0;    // heights still < 0
    std::vector<float> estimates;  // stand-ins for the unmeasured; < 0: to be guessed from the text
    std::vector<std::uint8_t> guessed;  // the estimate came from the text
    // The text's guesses against what the blocks measured: the fonts' line
    // heights and letter widths, learnt from the blocks drawn.
    double guess_text = 0, guess_measured = 0;
    float guess_scale = 1;
    bool guess_scale_changed = false;
    std::vector<float> tops;       // prefix sums of the heights in use (measured, else estimated)
    bool tops_valid = false;
    std::size_t drawn = 0;         // blocks drawn in the last frame
    float scroll_moved = 0;        // the last frame's scroll correction that kept the view in place
    // Where the view was last drawn: the window, and its top in points
    // from the document's top. A view drawn in another window (another
    // layout of the screen) starts where the last one was.
    std::uint32_t window = 0;
    float view_top = 0;
    // The block at the view's top when blocks were replaced (renumbered
    // into the new blocks) and its top's place below the view's: an edit
    // above it turns a measured height into a guess, which must not move
    // the text in view. Taken by the next render.
    bool keep_pending = false;
    std::size_t kept_block = 0;
    float kept_at = 0;
};
void render_markdown_view(MarkdownViewCache& cache, std::uint64_t revision, std::span<const Block> blocks,
                          const Palette& palette, const MarkdownCallbacks& callbacks, float size, float code_size,
                          float gap = 4.0f);

// After an edit most blocks of a long note are the blocks they were: the
// leading and trailing ones that draw the same (their source line numbers
// aside) keep their measured heights, so only the edited middle is measured
// again instead of the whole note.
//
//   UnchangedEnds same = unchanged_ends(old_blocks, new_blocks);
//   markdown_view_replace(cache, ++revision, new_blocks.size(), same);
struct UnchangedEnds {
    std::size_t front = 0, back = 0;  // front + back <= the smaller count
};
UnchangedEnds unchanged_ends(std::span<const Block> before, std::span<const Block> after);
// The cache's blocks were replaced by `count` blocks of which `same` are
// unchanged at the ends (measured against the blocks the cache held);
// `revision` becomes the cache's, so the next render keeps those heights.
void markdown_view_replace(MarkdownViewCache& cache, std::uint64_t revision, std::size_t count, UnchangedEnds same);

}  // namespace bw
