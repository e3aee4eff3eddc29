#include "ui/widgets/fit_line.h"

#include <algorithm>
#include <vector>

#include "i18n/unicode.h"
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

// The boundaries strictly inside the text, in order.
std::vector<Boundary> inner_boundaries(std::string_view text) {
    const std::u32string chars = text::to_u32(text);
    std::vector<Boundary> out;
    std::size_t byte = 0;
    for (std::size_t i = 0; i < chars.size();) {
        const std::size_t next = next_cluster_boundary(chars, i);
        for (std::size_t k = i; k < next; ++k) byte += text::to_utf8(std::u32string_view(&chars[k], 1)).size();
        if (next < chars.size()) out.push_back({byte, chars[next - 1] == U' ' || chars[next] == U' '});
        i = next;
    }
    return out;
}

std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string fit_line(std::string_view text, float max_width, bool right_to_left, const TextWidth& width) {
    if (width(text) <= max_width) return std::string(text);
    std::vector<Boundary> bounds = inner_boundaries(text);
    // Left to right keeps a growing start; right to left a growing end.
    if (right_to_left) std::reverse(bounds.begin(), bounds.end());
    auto piece = [&](std::size_t at) {
        const std::string_view kept = trim_spaces(right_to_left ? text.substr(at) : text.substr(0, at));
        return right_to_left ? std::string(ELLIPSIS) + std::string(kept) : std::string(kept) + std::string(ELLIPSIS);
    };
    std::string by_char(ELLIPSIS), by_word;
    float by_word_width = 0.0f;
    for (const Boundary& b : bounds) {
        const std::string candidate = piece(b.byte);
        const float w = width(candidate);
        if (w > max_width) break;
        by_char = candidate;
        if (b.by_space) {
            by_word = candidate;
            by_word_width = w;
        }
    }
    return !by_word.empty() && by_word_width >= max_width * 0.6f ? by_word : by_char;
}

}  // namespace bw
