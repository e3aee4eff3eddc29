#pragma once
// Where a line of text may break, character by character: after white
// space, after "-", and between two CJK characters unless the second may not
// start a line ("、", "。", "）", small kana, …) or the first may not end one
// ("「", "（", …).
namespace bw::flow {

bool is_cjk_char(char32_t c);               // Han, kana, Hangul, CJK punctuation (fast for ASCII)
bool forbidden_line_start(char32_t c);      // closing brackets, stops, small kana, prolonged sound mark
bool forbidden_line_end(char32_t c);        // opening brackets

// May a line break between `prev` and `next` (neither of them white space)?
bool break_between(char32_t prev, char32_t next);
// The same knowing the character before `prev` (0: none in the word). A
// hyphen that starts a word ("-5", "-x") or stands before a digit keeps its
// neighbours.
bool break_between(char32_t before_prev, char32_t prev, char32_t next);

}  // namespace bw::flow
