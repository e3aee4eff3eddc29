/*
 * Builds the count texts in two layers: the part helpers fetch an unshaped phrase for one number,
 * and the public functions shape the finished string exactly once, whether it holds one part or
 * several. A new combined text should therefore be built from the part helpers, not from the
 * public functions, whose results are already shaped.
 */
#include "ui/widgets/count_texts.h"

#include "i18n/languages.h"
#include "shape/display_text.h"

namespace bw {

namespace {

// The parts stay unshaped until the whole line is put together, so that a
// right-to-left line keeps its parts in reading order.
std::string chars_part(std::size_t chars) {
    // The first pair holds the singular wording and the second the plural. The Japanese texts are
    // equal in both, so only the English changes with the number.
    return lookup_count("count", chars, TextPair{"{count} 文字", "{count} char"}, TextPair{"{count} 文字", "{count} chars"});
}

std::string words_part(std::size_t words) {
    return lookup_count("count", words, TextPair{"{count} 語", "{count} word"}, TextPair{"{count} 語", "{count} words"});
}

std::string lines_part(std::size_t lines) {
    return lookup_count("count", lines, TextPair{"{count} 行", "{count} line"}, TextPair{"{count} 行", "{count} lines"});
}

std::string tokens_part(std::size_t tokens) {
    return lookup_count("count", tokens, TextPair{"約 {count} トークン", "~{count} token"},
                        TextPair{"約 {count} トークン", "~{count} tokens"});
}

}  // namespace

std::string chars_text(std::size_t chars) { return shape_for_display(chars_part(chars)); }
std::string words_text(std::size_t words) { return shape_for_display(words_part(words)); }
std::string lines_text(std::size_t lines) { return shape_for_display(lines_part(lines)); }
std::string tokens_text(std::size_t tokens) { return shape_for_display(tokens_part(tokens)); }

std::string text_size_line(std::size_t chars, std::size_t words, std::size_t lines, std::size_t tokens) {
    return shape_for_display(chars_part(chars) + " / " + words_part(words) + " / " + lines_part(lines) + " / " +
                             tokens_part(tokens));
}

std::string chars_and_tokens_text(std::size_t chars, std::size_t tokens) {
    // The pattern is looked up as well, so that each language brings its own brackets and spacing
    // around the two parts.
    const std::string_view pattern = lookup_translation(ui_language_row(), "{chars}（{tokens}）", "{chars} ({tokens})");
    return shape_for_display(fill_placeholders(pattern, {{"chars", chars_part(chars)}, {"tokens", tokens_part(tokens)}}));
}

}  // namespace bw
