#include "ui/widgets/soft_wrap.h"

#include "i18n/unicode.h"
#include "ui/widgets/text_units.h"

namespace bw {

namespace {

bool is_space(char32_t c) {
    if (c < 0x80) return c == ' ' || c == '\t';
    return c == 0x3000 || (c != 0xA0 && c != 0x202F && c != 0x2007 && text::is_whitespace(c));
}

bool is_cjk_fast(char32_t c) { return c >= 0x2E80 && text::is_cjk(c); }

// Characters a line should not start with in Japanese and Chinese text.
bool no_break_before(char32_t c) {
    static constexpr char32_t LIST[] = {
        U'、', U'。', U'，', U'．', U'・', U'：', U'；', U'？', U'！', U'ー', U'）', U'」', U'』', U'】', U'〕',
        U'〉', U'》', U'］', U'｝', U'ぁ', U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ', U'ゎ', U'ァ',
        U'ィ', U'ゥ', U'ェ', U'ォ', U'ッ', U'ャ', U'ュ', U'ョ', U'ヮ', U'ヵ', U'ヶ', U'々', U'〜', U'…', U'‥',
        U',', U'.', U')', U']', U'}', U'!', U'?', U':', U';'};
    for (char32_t x : LIST)
        if (x == c) return true;
    return false;
}

// Characters a line should not end with.
bool no_break_after(char32_t c) {
    static constexpr char32_t LIST[] = {U'（', U'「', U'『', U'【', U'〔', U'〈', U'《', U'［', U'｛', U'(', U'[', U'{'};
    for (char32_t x : LIST)
        if (x == c) return true;
    return false;
}

}  // namespace

void soft_wrap(std::string_view paragraph, float width, GlyphAdvance advance, std::vector<LineStart>& out) {
    std::size_t pos = 0;
    std::uint32_t index = 0;
    std::uint32_t line_start = 0;
    float line_w = 0;
    // Last place a line may begin, and the width of the text since it.
    bool have_break = false;
    LineStart brk;
    float since_break = 0;
    char32_t prev = 0;
    bool prev_cjk = false;
    std::size_t flag_run = 0;  // regional indicators just before c; a flag is two

    while (pos < paragraph.size()) {
        std::size_t byte = pos;
        char32_t c;
        if (static_cast<unsigned char>(paragraph[pos]) < 0x80) {
            c = static_cast<unsigned char>(paragraph[pos]);
            ++pos;
        } else {
            c = text::decode_next(paragraph, pos);
        }
        const bool space = is_space(c);
        const bool regional = c >= 0x1F1E6 && c <= 0x1F1FF;
        const bool extender = is_cluster_extender(c) || (regional && flag_run % 2 == 1);
        flag_run = regional ? flag_run + 1 : 0;
        const bool cjk = is_cjk_fast(c);

        if (index > line_start && !extender && !space) {
            bool opportunity = is_space(prev) || ((cjk || prev_cjk) && !no_break_before(c) && !no_break_after(prev));
            if (opportunity && prev != 0x200D) {
                have_break = true;
                brk = {index, static_cast<std::uint32_t>(byte)};
                since_break = 0;
            }
        }
        const float adv = advance(c);
        // A character without width (the CR of a CRLF line end) never
        // overflows a line, even one that hanging spaces made too wide.
        if (!space && adv > 0 && index > line_start && line_w + adv > width) {
            if (have_break && brk.chr > line_start) {
                out.push_back(brk);
                line_start = brk.chr;
                line_w = since_break;
            } else if (!extender && prev != 0x200D) {
                out.push_back({index, static_cast<std::uint32_t>(byte)});
                line_start = index;
                line_w = 0;
            }
            have_break = false;
            since_break = 0;
        }
        line_w += adv;
        since_break += adv;
        prev = c;
        prev_cjk = cjk;
        ++index;
    }
}

}  // namespace bw
