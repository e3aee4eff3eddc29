/*
 * Builds a Markdown text of at least a given size that mixes many kinds of syntax with English,
 * Japanese and Arabic. One generator with a fixed seed is passed by reference through the helpers,
 * so each choice depends on the draws made before it. Adding, removing or moving a draw therefore
 * changes the text that follows, and figures measured on the old text no longer compare. Sections
 * of the same shape are appended until the size is reached.
 */
#include "corpus.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace bw::bench {

namespace {

// A 64-bit linear congruential generator whose arithmetic wraps by design. The shift by 33 keeps
// the top 31 bits, as the low ones are the least random.
struct Rng {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    // The result lies in 0 to n - 1, and n must not be zero. The slight bias of the modulo doesn't
    // matter for lists this short.
    std::size_t below(std::size_t n) { return next() % n; }
};

constexpr std::array<std::string_view, 16> WORDS = {"note",  "plan",   "draft", "meeting", "budget", "review",
                                                    "alpha", "garden", "rust",  "kernel",  "travel", "recipe",
                                                    "book",  "idea",   "sync",  "release"};
constexpr std::array<std::string_view, 6> JAPANESE = {"今日は会議の議事録をまとめました。", "次回までに資料を準備します。",
                                                      "東京と大阪の拠点で共有済みです。", "予算の見直しが必要です。",
                                                      "新しい企画について話し合いました。", "担当者は山田さんです。"};
constexpr std::array<std::string_view, 4> ARABIC = {"هذه ملاحظة قصيرة عن الاجتماع.", "سنراجع الميزانية في الأسبوع القادم.",
                                                    "تمت مشاركة المستند مع الفريق.", "الفكرة الجديدة تحتاج إلى مزيد من العمل."};

// Makes n draws and puts spaces between the words, not around them; n = 0 gives an empty string.
std::string words(Rng& r, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += WORDS[r.below(WORDS.size())];
    }
    return out;
}

// Appends one line with bold, italic and code spans, then one of five endings: a link, a bare URL,
// strike and highlight marks, an image with an autolink, or underscores and escaped asterisks that
// must not turn into emphasis.
void inline_line(Rng& r, std::string& out) {
    out += words(r, 4) + " **" + words(r, 2) + "** and *" + words(r, 1) + "* with `code_" + words(r, 1) + "` ";
    switch (r.below(5)) {
        case 0: out += "[" + words(r, 2) + "](https://example.com/" + words(r, 1) + ")"; break;
        case 1: out += "see https://example.org/docs/" + words(r, 1) + "."; break;
        case 2: out += "~~" + words(r, 2) + "~~ ==" + words(r, 1) + "=="; break;
        case 3: out += "![diagram](img/" + words(r, 1) + ".png) <https://example.net>"; break;
        default: out += "snake_case_" + words(r, 1) + " \\*literal\\*"; break;
    }
    out += " " + words(r, 5) + "\n";
}

}  // namespace

std::string make_markdown_corpus(std::size_t min_bytes) {
    Rng r{42};
    std::string out;
    // The spare 4096 bytes are for the last section, which may run past min_bytes, so that the
    // string need not grow again.
    out.reserve(min_bytes + 4096);
    out += "---\ntitle: Corpus\ntags: [bench]\n---\n\n";
    // The size is checked between sections, so no table or code fence is cut in half. With
    // min_bytes = 0 just the front matter is returned.
    for (std::size_t section = 0; out.size() < min_bytes; ++section) {
        out += "# " + words(r, 3) + " " + std::to_string(section) + "\n\n";
        for (int i = 0; i < 3; ++i) inline_line(r, out);
        out += "\n## " + words(r, 2) + "\n\n";
        for (int i = 0; i < 4; ++i) {
            // Indents of 0, 2, 4 and 0 spaces nest the list three levels deep and then return to
            // the top.
            out += std::string(2 * (i % 3), ' ') + "- " + words(r, 3) + " *" + words(r, 1) + "*\n";
        }
        out += "- [ ] " + words(r, 3) + "\n- [x] " + words(r, 2) + " **done**\n\n";
        for (int i = 1; i <= 3; ++i) out += std::to_string(i) + ". " + words(r, 4) + "\n";
        out += "\n| Name | Value | Note |\n|:-----|------:|:----:|\n";
        for (int i = 0; i < 4; ++i)
            out += "| " + words(r, 1) + " | " + std::to_string(r.below(1000)) + " | `" + words(r, 1) + "` |\n";
        out += "\n```cpp\nint " + words(r, 1) + "() {\n    return 42; // " + words(r, 3) + "\n}\n```\n\n";
        out += "> " + words(r, 6) + "\n> > " + words(r, 4) + " **nested**\n\n";
        // string_view has no operator+ with std::string in C++ before 26, hence the conversions.
        // The bold and code marks touch Japanese text with no spaces between, which tests how
        // delimiters are recognised there.
        out += std::string(JAPANESE[r.below(JAPANESE.size())]) + "**重要**な点は`設定`と" +
               std::string(JAPANESE[r.below(JAPANESE.size())]) + "\n" + std::string(JAPANESE[r.below(JAPANESE.size())]) +
               "詳細は https://example.jp/資料 を参照。\n\n";
        out += std::string(ARABIC[r.below(ARABIC.size())]) + " *" + std::string(ARABIC[r.below(ARABIC.size())]) +
               "*\n\n";
        // The dashes directly under the text make it a heading, while the asterisks after a blank
        // line make a rule.
        out += "Setext " + words(r, 2) + "\n---------\n\n***\n\n";
    }
    return out;
}

}  // namespace bw::bench
