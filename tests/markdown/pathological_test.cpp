// Hostile inputs: the parser's work is counted in units (lines looked at by
// the block loops plus inline budget spent), never timed, and must grow
// linearly with the input and stay within the depth limits.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "markdown/block_parser.h"
#include "markdown/html_writer.h"
#include "support/repeat.h"

namespace bw {
namespace {

using test::repeat;

struct Hostile {
    const char* name;
    std::function<std::string(std::size_t bytes)> make;
};

const std::vector<Hostile>& hostile_inputs() {
    static const std::vector<Hostile> inputs = {
        {"quote markers on one line", [](std::size_t n) { return repeat("> ", n); }},
        {"quote staircase", [](std::size_t n) {
             std::string out, prefix;
             while (out.size() < n) {
                 prefix += "> ";
                 if (prefix.size() > 400) prefix = "> ";
                 out += prefix + "x\n";
             }
             return out;
         }},
        {"list indentation staircase", [](std::size_t n) {
             std::string out;
             for (std::size_t k = 0; out.size() < n; ++k) out += std::string(k % 300, ' ') + "- [ ] x\n";
             return out;
         }},
        {"list markers on one line", [](std::size_t n) { return repeat("- ", n); }},
        {"unclosed stars", [](std::size_t n) { return repeat("*a ", n); }},
        {"unclosed double stars", [](std::size_t n) { return repeat("**a ", n); }},
        {"nested emphasis openers", [](std::size_t n) { return repeat("*_~~==**[", n); }},
        {"unclosed backquotes", [](std::size_t n) { return repeat("`a ", n); }},
        {"backquote runs", [](std::size_t n) { return repeat("````````x", n); }},
        {"unclosed brackets", [](std::size_t n) { return std::string(n, '['); }},
        {"unclosed links", [](std::size_t n) { return repeat("[a](", n); }},
        {"unclosed images", [](std::size_t n) { return repeat("![a](b", n); }},
        {"unclosed angle links", [](std::size_t n) { return repeat("<http://a ", n); }},
        {"bare addresses", [](std::size_t n) { return repeat("http://a.bc.", n); }},
        {"bar run over bar run", [](std::size_t n) {
             std::string row(n / 4, '|');
             return row + "\n" + row + "\n" + row + "\n" + row;
         }},
        {"many bar rows", [](std::size_t n) { return "a|b|c\n-|-|-\n" + repeat("|\n", n); }},
        {"one line of text", [](std::size_t n) { return repeat("word *em* `c` [l](u) ", n); }},
        {"fence openers", [](std::size_t n) { return repeat("```\n~~~\n", n); }},
        {"front matter fences", [](std::size_t n) { return repeat("---\n", n); }},
        {"invalid utf-8", [](std::size_t n) {
             std::mt19937 rng(7);
             std::string out(n, '\0');
             for (char& c : out) c = static_cast<char>(0x80 + rng() % 0x80);
             return out;
         }},
        {"nul bytes", [](std::size_t n) { return repeat(std::string("*\0[\0`\0\n", 7), n); }},
    };
    return inputs;
}

struct Measured {
    std::size_t bytes;
    std::uint64_t units;
    ParseWork work;
    std::size_t html_bytes;
};

Measured measure(const Hostile& h, std::size_t n) {
    std::string text = h.make(n);
    ParseWork work;
    auto blocks = parse_markdown_counted(text, work);
    std::string html;
    for (const Block& b : blocks) write_block_html(html, b);
    return {text.size(), work.line_steps + work.inline_spent, work, html.size()};
}

TEST(Pathological, WorkIsLinearAndDepthIsBounded) {
    constexpr std::size_t SMALL = 64 * 1024;
    for (const Hostile& h : hostile_inputs()) {
        Measured a = measure(h, SMALL);
        Measured b = measure(h, 2 * SMALL);
        double per_byte_a = double(a.units) / double(a.bytes);
        double per_byte_b = double(b.units) / double(b.bytes);
        // At most the inline budget (24 per byte) plus one line step per byte
        // at each quote depth.
        EXPECT_LE(per_byte_b, 24.0 + MAX_MARKDOWN_DEPTH + 1) << h.name;
        // Twice the input costs about twice the work, not four times.
        EXPECT_LE(per_byte_b, per_byte_a * 1.25 + 0.5) << h.name << ": " << a.units << " → " << b.units;
        EXPECT_LE(b.work.max_block_depth, MAX_MARKDOWN_DEPTH) << h.name;
        EXPECT_LT(b.work.max_inline_depth, MAX_MARKDOWN_DEPTH) << h.name;
        EXPECT_LE(b.work.inline_spent, b.work.inline_budget) << h.name;
        // The fragment written from it stays proportional too.
        EXPECT_LE(b.html_bytes, 200 * b.bytes + 4096) << h.name;
    }
}

TEST(Pathological, OneMegabyteLine) {
    std::string line = repeat("[*`<http://a ", 1 << 20);
    ParseWork work;
    auto blocks = parse_markdown_counted(line, work);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(work.inline_texts, 1u);
    EXPECT_LE(work.inline_spent, 24u * line.size());
    EXPECT_LE(work.line_steps, 2u);
}

TEST(Pathological, WideHeaderOverManyShortRowsStaysProportional) {
    // A header of 20 000 cells over 20 000 one-cell rows would be 400 million
    // padding cells if every row were completed to the header's width.
    std::string text = repeat("a|", 40000) + "\n" + repeat("-|", 40000) + "\n" + repeat("|\n", 40000);
    std::string html;
    for (const Block& b : parse_markdown(text)) write_block_html(html, b);
    EXPECT_LE(html.size(), 300u * text.size());  // uncapped: about 50 GB
}

}  // namespace
}  // namespace bw
