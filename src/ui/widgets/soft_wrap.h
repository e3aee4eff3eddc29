#pragma once
// Soft wrapping of one paragraph into visual lines, independent of any GUI
// toolkit: the caller supplies the advance width of each character.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bw {

// Advance width of one character; a plain function pointer plus context so
// the hot loop makes no allocation and no virtual call.
struct GlyphAdvance {
    float (*fn)(const void* ctx, char32_t c) = nullptr;
    const void* ctx = nullptr;
    float operator()(char32_t c) const { return fn(ctx, c); }
};

// Where one visual line starts inside its paragraph.
struct LineStart {
    std::uint32_t chr = 0;
    std::uint32_t byte = 0;
};

// Breaks a paragraph (no line feeds) into lines no wider than width:
// after spaces (which may hang past the edge), before and after CJK
// characters (not before closing punctuation or small kana, not after
// opening brackets), and, for a word longer than the line, between
// characters — never inside a combining sequence or a flag. Appends the
// start of every line but the first (which starts at 0) to out.
void soft_wrap(std::string_view paragraph, float width, GlyphAdvance advance, std::vector<LineStart>& out);

}  // namespace bw
