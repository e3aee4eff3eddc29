/*
 * Decides from two or three neighbouring characters whether a line may break between them, with
 * the forbidden starts and ends overruling both the hyphen rule and the CJK rule.
 */
#include "text_flow/line_breaks.h"

#include "i18n/unicode.h"

namespace bw::flow {

bool is_cjk_char(char32_t c) {
    if (c < 0x2E80) return false;  // below the CJK radicals: Latin, Arabic, Indic, symbols…
    if (c >= 0xF0000) return false;  // private-use glyphs of shaped scripts
    return text::is_cjk(c);
}

bool forbidden_line_start(char32_t c) {
    switch (c) {
    case U'、': case U'。': case U'，': case U'．': case U'・': case U'：': case U'；': case U'？': case U'！':
    case U'」': case U'』': case U'）': case U'］': case U'｝': case U'】': case U'〕': case U'〉': case U'》':
    case U'〙': case U'〗': case U'ー': case U'ぁ': case U'ぃ': case U'ぅ': case U'ぇ': case U'ぉ': case U'っ':
    case U'ゃ': case U'ゅ': case U'ょ': case U'ゎ': case U'ァ': case U'ィ': case U'ゥ': case U'ェ': case U'ォ':
    case U'ッ': case U'ャ': case U'ュ': case U'ョ': case U'ヮ': case U'ヵ': case U'ヶ': case U'々': case U'〻':
    case U'ゝ': case U'ゞ': case U'ヽ': case U'ヾ': case U'…': case U'‥': case U'〜': case U'～':
    case U')': case U']': case U'}': case U',': case U'.': case U':': case U';': case U'!': case U'?':
    case U'%': case U'”': case U'’':
        return true;
    default:
        return false;
    }
}

bool forbidden_line_end(char32_t c) {
    switch (c) {
    case U'「': case U'『': case U'（': case U'［': case U'｛': case U'【': case U'〔': case U'〈': case U'《':
    case U'〘': case U'〖': case U'(': case U'[': case U'{': case U'“': case U'‘':
        return true;
    default:
        return false;
    }
}

// Passing a letter as the character before means a hyphen in prev counts as standing inside a
// word, so '-' then 'x' may break here, while the longer form given 0 refuses it.
bool break_between(char32_t prev, char32_t next) { return break_between(U'a', prev, next); }

bool break_between(char32_t before_prev, char32_t prev, char32_t next) {
    if (forbidden_line_start(next) || forbidden_line_end(prev)) return false;
    // In "a-b" the break after the hyphen is allowed; in "a-1" the digit prevents it, and in "-b"
    // before_prev is 0.
    if (prev == U'-') return before_prev != 0 && !(next >= U'0' && next <= U'9');
    // Both sides must be CJK, so a Latin letter beside a Han character gives no break.
    return is_cjk_char(prev) && is_cjk_char(next);
}

}  // namespace bw::flow
