// The HTML written for a fixed set of generated documents, pinned by a hash.
// The parser, lexer and writer are tuned for speed again and again; any such
// change must leave every byte of the output as it was. The documents mix
// every block and inline rule with Latin, Japanese and Arabic text, and half
// of them are then damaged at random (stray delimiters, cut lines, invalid
// UTF-8, controls), the inputs where a faster path most easily goes astray.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "markdown/block_parser.h"
#include "markdown/html_writer.h"

namespace bw {
namespace {

struct Rng {
    std::uint64_t state;
    std::uint32_t next() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state >> 33);
    }
    std::size_t below(std::size_t n) { return next() % n; }
};

constexpr std::array<std::string_view, 12> WORDS = {"note", "plan",   "draft",  "budget", "kernel", "sync",
                                                    "会議", "資料です", "予算。", "ملاحظة", "الفريق", "x_y"};

std::string words(Rng& r, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += WORDS[r.below(WORDS.size())];
    }
    return out;
}

std::string inline_text(Rng& r) {
    std::string out = words(r, 1 + r.below(4));
    for (std::size_t k = r.below(4); k > 0; --k) {
        out += ' ';
        switch (r.below(12)) {
            case 0: out += "**" + words(r, 2) + "**"; break;
            case 1: out += "*" + words(r, 1) + "*"; break;
            case 2: out += "_" + words(r, 1) + "_"; break;
            case 3: out += "`code " + words(r, 1) + "`"; break;
            case 4: out += "[" + words(r, 2) + "](https://example.com/" + words(r, 1) + " \"t\")"; break;
            case 5: out += "see https://example.org/" + words(r, 1) + "."; break;
            case 6: out += "~~" + words(r, 1) + "~~ ==" + words(r, 1) + "=="; break;
            case 7: out += "![" + words(r, 1) + "](i.png) <https://a.example>"; break;
            case 8: out += "\\*lit\\* a&b <i> \"q\" 'a'"; break;
            case 9: out += "***" + words(r, 1) + "***"; break;
            case 10: out += "[#" + words(r, 1) + "](#anchor) [x](javascript:y)"; break;
            default: out += "http://a.bc/" + words(r, 1) + "、"; break;
        }
    }
    return out + ' ' + words(r, r.below(3));
}

std::string document(Rng& r) {
    std::string out;
    if (r.below(4) == 0) out += "---\ntitle: " + words(r, 2) + "\n---\n";
    for (std::size_t b = 3 + r.below(12); b > 0; --b) {
        switch (r.below(11)) {
            case 0: out += std::string(1 + r.below(6), '#') + " " + inline_text(r) + "\n"; break;
            case 1: out += inline_text(r) + "\n" + inline_text(r) + "\n"; break;
            case 2: out += "```" + words(r, r.below(2)) + "\n  " + words(r, 3) + " <&>\n```\n"; break;
            case 3: out += "> " + inline_text(r) + "\n> > " + inline_text(r) + "\nlazy " + words(r, 1) + "\n"; break;
            case 4:
                for (std::size_t i = 0; i < 4; ++i)
                    out += std::string(2 * r.below(4), ' ') + (i % 2 ? "1) " : "- ") + inline_text(r) + "\n";
                out += "- [x] " + words(r, 2) + "\n   continued " + words(r, 1) + "\n\n3. " + words(r, 1) + "\n";
                break;
            case 5:
                out += "| a | " + inline_text(r) + " |\n|:--|--:|:-:|\n| 1 \\| 2 | " + words(r, 2) + " |\n| x |\n";
                break;
            case 6: out += words(r, 2) + "\n" + (r.below(2) ? "===" : "---") + "\n"; break;
            case 7: out += (r.below(2) ? "***" : "- - -") + std::string("\n"); break;
            case 8: out += "\t" + inline_text(r) + "  \r\n"; break;
            case 9: out += "1234567890. " + words(r, 1) + "\n"; break;
            default: out += inline_text(r) + "\n"; break;
        }
        out += r.below(3) ? "\n" : "";
    }
    return out;
}

void damage(Rng& r, std::string& s) {
    static constexpr std::array<std::string_view, 20> BITS = {
        "*", "**", "_", "`", "```", "~~", "==", "[", "](", ")", "![", "<", "\\", "|", "\n", "> ", "- ", "\xff",
        "\xe3\x81", "\x01\x7f\xc2\x85"};
    for (std::size_t k = 1 + r.below(8); k > 0 && !s.empty(); --k) {
        const std::size_t at = r.below(s.size() + 1);
        if (r.below(4) == 0)
            s.erase(at, r.below(12));
        else
            s.insert(at, BITS[r.below(BITS.size())]);
    }
}

std::uint64_t fnv1a(std::uint64_t h, std::string_view bytes) {
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

TEST(HtmlOutput, GeneratedAndDamagedDocumentsKeepTheirHtml) {
    Rng r{2026};
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::size_t bytes = 0;
    for (int i = 0; i < 400; ++i) {
        std::string text = document(r);
        if (i % 2) damage(r, text);
        std::string html;
        for (const Block& b : parse_markdown(text)) write_block_html(html, b);
        hash = fnv1a(hash, html);
        hash = fnv1a(hash, "\x1e");  // keeps the documents apart
        bytes += html.size();
    }
    // Recompute only for a deliberate change of the written HTML.
    EXPECT_EQ(bytes, 915280u);
    EXPECT_EQ(hash, 0x9f853eba34295852ULL);
}

}  // namespace
}  // namespace bw
