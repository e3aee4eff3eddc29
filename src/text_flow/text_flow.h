#pragma once
// The rich-text layout core: runs of styled text (font, size, colours,
// decorations, link) laid out into lines of positioned fragments. Pure: the
// caller measures characters (the GUI through its font bank, tests with fixed
// advances) and draws the fragments.
//
//   std::vector<FlowRun> runs = {{"Hello ", body}, {"world", bold_body}};
//   FlowOptions opt;  opt.wrap_width = 300;  opt.line_gap = 2;
//   FlowLayout lay = layout_flow(runs, metrics, opt);
//   for (const FlowFragment& f : lay.fragments)
//       draw(fragment_text(f, runs), runs[f.run].style, origin + {f.x, f.y});
//   if (auto link = flow_link_at(lay, runs, mouse.x, mouse.y)) … open links[*link] …
//
// Lines break at white space (a run of it is one gap of a space's width,
// dropped at line ends), after "-", and between two CJK characters unless
// the second may not start a line or the first may not end one; "\n" is a
// hard break. A word wider than the line is cut between characters. A right-
// to-left flow fills lines in the same logical order and places each line's
// words from the right edge leftwards (a word's own runs keep their order).
//
// Mixed directions: runs come in reading (logical) order, each word already
// in display form (shaped on its own: Arabic letters join only inside a
// word). A run marked `depth` 1 reads against the flow (an English phrase in
// a right-to-left line, an Arabic one in an English line); lines are broken
// first, and only then are the words of each such stretch on a line put into
// their order, so a phrase that wraps keeps its start on its first line:
//
//   {"Start", {}}, {" "}, {shape("هذه"), {}, false, 1}, {" "}, {shape("جملة"), {}, false, 1}
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bw {

enum class FlowDirection : std::uint8_t { LeftToRight, RightToLeft };
enum class FlowAlign : std::uint8_t { Start, Center, End };  // Start: left (LTR) / right (RTL)
enum class FlowVAlign : std::uint8_t { Top, Center };        // fragments inside their line

struct FlowStyle {
    std::uint8_t font = 0;          // the caller's font family key
    float size = 16;                // the caller's text size
    std::uint32_t color = 0;        // the caller's packed colour
    std::uint32_t background = 0;   // 0: none
    bool bold = false;
    bool italic = false;
    bool strike = false;
    bool underline = false;
    std::int32_t link = -1;         // the caller's link index, -1: not a link

    bool operator==(const FlowStyle&) const = default;
};

struct FlowRun {
    std::string text;  // UTF-8
    FlowStyle style;
    bool keep_together = false;  // no break inside (unless wider than a line); white space kept as text
    // Levels of direction change below the flow's own (as bidi embedding
    // levels): 0 reads with the flow, 1 against it, 2 with it again inside
    // such a stretch (a number in an Arabic phrase of an English line). Text
    // at a right-to-left level is in display order, so a word wider than a
    // line is cut from its right end, where it starts.
    std::uint8_t depth = 0;
    // Runs made by prepare_paragraph (paragraph.h) say where lines may break
    // (the Unicode line breaking rules) instead of the flow's own rules:
    // before the run's first byte when `break_before`, and before each byte
    // offset in `breaks`. White space is then a gap only where a line may
    // break after it; elsewhere ("50 %", "word !") it is drawn as text.
    bool given_breaks = false;
    bool break_before = false;
    std::vector<std::uint32_t> breaks = {};
    // Byte ranges [first, second) of the text drawn as one cluster of
    // several shaped glyphs (a Tamil letter with its vowel sign drawn before
    // it): a word wider than a line is never cut inside one. Sorted.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> clusters = {};
};

class FlowMetrics {
public:
    virtual ~FlowMetrics() = default;
    virtual float advance(const FlowStyle& style, char32_t c) const = 0;
    virtual float line_height(const FlowStyle& style) const = 0;
};

inline constexpr std::string_view FLOW_ELLIPSIS = "\u2026";

struct FlowOptions {
    float wrap_width = 0;  // <= 0: no wrapping (lines end only at "\n")
    FlowDirection direction = FlowDirection::LeftToRight;
    FlowAlign align = FlowAlign::Start;
    FlowVAlign valign = FlowVAlign::Center;
    float line_gap = 0;    // between lines
    int max_lines = 0;     // 0: no limit
    bool ellipsis = false; // text cut at max_lines ends with "…" (in the last style)
};

struct FlowFragment {
    std::uint32_t run = 0;
    std::uint32_t begin = 0, end = 0;  // bytes of the run's text
    float x = 0, y = 0, width = 0, height = 0;
    bool ellipsis = false;             // draws FLOW_ELLIPSIS instead of text
};

struct FlowLine {
    float y = 0, height = 0, width = 0;
    std::uint32_t first = 0, count = 0;  // fragments of the line
};

struct FlowLayout {
    std::vector<FlowFragment> fragments;
    std::vector<FlowLine> lines;
    float width = 0;   // widest line (the wrap width when wrapping and aligned)
    float height = 0;
    bool truncated = false;  // text was left out at max_lines
};

// Runs with no text at all give one empty line as tall as the first run's
// style; no runs give an empty layout.
FlowLayout layout_flow(std::span<const FlowRun> runs, const FlowMetrics& metrics, const FlowOptions& options);

std::string_view fragment_text(const FlowFragment& fragment, std::span<const FlowRun> runs);

// The link index under a point (layout coordinates), if any.
std::optional<std::int32_t> flow_link_at(const FlowLayout& layout, std::span<const FlowRun> runs, float x, float y);

}  // namespace bw
