#include "ui/widgets/fit_line.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "i18n/unicode.h"
#include "text_flow/unicode_text.h"
#include "ui/widgets/text_units.h"

namespace bw {
namespace {

constexpr std::string_view ELLIPSIS = "…";

// A place the line may be cut: a byte offset between character clusters,
// and whether a space stands on either side of it.
struct Boundary {
    std::size_t byte;
    bool by_space;
};

// The boundaries strictly inside the text, in order. Offsets come from the
// bytes themselves, so a stray byte (one replacement character) moves them
// by one byte, not by the three its replacement would take.
std::vector<Boundary> inner_boundaries(std::string_view text) {
    std::u32string chars;
    std::vector<std::size_t> starts;  // byte offset of each character
    for (std::size_t pos = 0; pos < text.size();) {
        starts.push_back(pos);
        chars.push_back(text::decode_next(text, pos));
    }
    std::vector<Boundary> out;
    for (std::size_t i = 0; i < chars.size();) {
        const std::size_t next = next_cluster_boundary(chars, i);
        if (next < chars.size()) out.push_back({starts[next], chars[next - 1] == U' ' || chars[next] == U' '});
        i = next;
    }
    return out;
}

std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// The longest piece that fits: `bounds` are the cuts, shortest piece
// first; `piece` makes the text shown for a cut.
std::string longest_piece(const std::vector<Boundary>& bounds, float max_width,
                          const std::function<std::string(std::size_t)>& piece, const TextWidth& width) {
    struct Fit {
        std::size_t cut;  // index into `bounds`
        std::string text;
        float width = 0.0f;
    };
    // The longest of `cuts` (boundary indices, shortest piece first) whose
    // piece fits, searched by halving: this runs every frame, and a longer
    // piece is never narrower for real text. Whatever it returns was
    // measured and fits, even for a measure that is not monotone.
    auto longest_fitting = [&](const std::vector<std::size_t>& cuts) {
        std::optional<Fit> best;
        std::size_t lo = 0, hi = cuts.size();
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            std::string candidate = piece(bounds[cuts[mid]].byte);
            const float w = width(candidate);
            if (w <= max_width) {  // false for a NaN room: nothing fits
                best = Fit{cuts[mid], std::move(candidate), w};
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        return best;
    };
    std::vector<std::size_t> all(bounds.size()), by_space;
    for (std::size_t i = 0; i < bounds.size(); ++i) all[i] = i;
    const std::optional<Fit> by_char = longest_fitting(all);
    if (!by_char) return std::string(ELLIPSIS);
    for (std::size_t i = 0; i <= by_char->cut; ++i)
        if (bounds[i].by_space) by_space.push_back(i);
    const std::optional<Fit> by_word = longest_fitting(by_space);
    return by_word && by_word->width >= max_width * 0.6f ? by_word->text : by_char->text;
}

}  // namespace

std::string fit_line(std::string_view text, float max_width, bool right_to_left, const TextWidth& width) {
    if (text.empty()) return {};
    if (width(text) <= max_width) return std::string(text);
    std::vector<Boundary> bounds = inner_boundaries(text);
    // Left to right keeps a growing start; right to left a growing end.
    if (right_to_left) std::reverse(bounds.begin(), bounds.end());
    auto piece = [&](std::size_t at) {
        const std::string_view kept = trim_spaces(right_to_left ? text.substr(at) : text.substr(0, at));
        return right_to_left ? std::string(ELLIPSIS) + std::string(kept) : std::string(kept) + std::string(ELLIPSIS);
    };
    return longest_piece(bounds, max_width, piece, width);
}

std::string fit_logical_line(std::string_view logical, float max_width, const DisplayForm& display,
                             const TextWidth& width) {
    if (logical.empty()) return {};
    std::string whole = display(logical);
    if (width(whole) <= max_width) return whole;
    std::vector<Boundary> bounds;
    for (const std::uint32_t b : flow::grapheme_boundaries(logical))
        bounds.push_back({b, logical[b - 1] == ' ' || logical[b] == ' '});
    auto piece = [&](std::size_t at) {
        return display(std::string(trim_spaces(logical.substr(0, at))) + std::string(ELLIPSIS));
    };
    return longest_piece(bounds, max_width, piece, width);
}

}  // namespace bw
