#pragma once
// The counts a note's text is described by, in the interface language, each
// in the singular for one ("1 line", "12 lines"):
//
//   label(text_size_line(stats.chars, stats.words, stats.lines, stats.tokens));  // "5 chars / 1 word / …"
//   label(chars_and_tokens_text(chars, tokens));                                // "5 chars (~2 tokens)"
#include <cstddef>
#include <string>

namespace bw {

std::string chars_text(std::size_t chars);
std::string words_text(std::size_t words);
std::string lines_text(std::size_t lines);
std::string tokens_text(std::size_t tokens);  // "~{count} tokens": an estimate

// "{chars} / {words} / {lines} / {tokens}" for the status bar.
std::string text_size_line(std::size_t chars, std::size_t words, std::size_t lines, std::size_t tokens);
// "{chars} ({tokens})" for the size of what the assistant gets.
std::string chars_and_tokens_text(std::size_t chars, std::size_t tokens);

}  // namespace bw
