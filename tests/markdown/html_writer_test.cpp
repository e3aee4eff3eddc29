/*
 * Checks the HTML writer by comparing its output with exact expected strings, tags, attributes and
 * newlines included. Markdown takes two routes to the writer: through the block parser for whole
 * fragments, or through the inline lexer alone when only spans matter. A few blocks are filled in
 * by hand to reach states set up without the parser. The writer's functions append to a string the
 * caller owns, so each check starts from an empty one. The last test measures the process heap
 * instead of the text, and there the order of building, writing and measuring matters.
 */
#include "markdown/html_writer.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include "markdown/anchor.h"
#include "markdown/block_parser.h"
#include "markdown/inline_lexer.h"

namespace bw {
namespace {

// Blocks are appended one after another with nothing put between them, so each newline in an
// expected string comes from the writer itself.
std::string html_of(std::string_view markdown) {
    std::string out;
    for (const Block& b : parse_markdown(markdown)) write_block_html(out, b);
    return out;
}

std::string escaped(std::string_view text) {
    std::string out;
    escape_html(out, text);
    return out;
}

TEST(HtmlWriter, EscapesTextAndDropsControls) {
    EXPECT_EQ(escaped("a<b>&'\""), "a&lt;b&gt;&amp;&#39;&quot;");
    // The literal is split after \x07 because a hex escape takes as many hex digits as follow:
    // "\x07c" would be the single character 0x7c, a bar, and the test would no longer contain a
    // control.
    EXPECT_EQ(escaped("a\rb\x07" "c\td\ne"), "abc\td\ne");
    // The explicit length 5 keeps the NUL in the input. Built from the literal alone, the string
    // would end after "x".
    EXPECT_EQ(escaped(std::string("x\0y\x7f" "z", 5)), "xyz");
    // In UTF-8, U+0085 is C2 85 and NBSP is C2 A0, so the lead byte C2 does not settle the matter;
    // the byte after it decides between dropping and keeping.
    EXPECT_EQ(escaped("\u0085\u009f\u00a0é日本"), "\u00a0é日本");  // C1 controls dropped, NBSP kept
}

// Escaping skips many bytes at a time: each byte it must change is found
// wherever it sits in a long text, after ASCII or multi-byte characters.
TEST(HtmlWriter, EscapesEveryByteAtEveryPositionOfALongText) {
    // Each pair is the raw input and what must be written for it. The last four must come through
    // unchanged: tab and newline are controls that stay, NBSP shares its lead byte with the
    // dropped U+0085, and U+00C2 is C3 82, whose second byte looks like a C1 value when read
    // alone.
    const std::vector<std::pair<std::string, std::string>> bytes = {
        {"<", "&lt;"},  {">", "&gt;"},   {"&", "&amp;"},        {"'", "&#39;"},   {"\"", "&quot;"},
        {"\x01", ""},   {"\r", ""},     {"\x1f", ""},          {"\x7f", ""},     {"\u0085", ""},
        {"\t", "\t"},   {"\n", "\n"},   {"\u00a0", "\u00a0"}, {"\u00c2", "\u00c2"}};
    // The dash is E2 80 94 in UTF-8. Its last two bytes fall in 80 to 9F, so a check of single
    // bytes against the C1 range would damage the filler itself.
    for (const std::string filler : {"a", "—"}) {
        // There are always 40 fillers in total and only the split moves, so the byte under test
        // goes from the very start (before = 0) to the very end (before = 40). With "a" its offset
        // grows by 1, with the three-byte dash by 3, from 0 to 120, which reaches every remainder
        // modulo 16.
        for (std::size_t before = 0; before <= 40; ++before) {
            std::string pre, post;
            for (std::size_t k = 0; k < before; ++k) pre += filler;
            for (std::size_t k = before; k < 40; ++k) post += filler;
            for (const auto& [raw, written] : bytes)
                EXPECT_EQ(escaped(pre + raw + post), pre + written + post) << before << " " << filler;
        }
    }
}

TEST(HtmlWriter, SafeLinkUrl) {
    struct Case {
        std::string url;
        std::optional<std::string> accepted;
    };
    // An accepted address loses its outer spaces and is otherwise returned as written: the scheme
    // keeps its case and "&" stays raw, since escaping for the attribute happens when the link is
    // written. Rejection gives nullopt, as for a scheme with nothing after it, or for a space or
    // control inside, Unicode ones such as U+3000 included.
    for (const Case& c : std::vector<Case>{
             {"  https://a.b  ", "https://a.b"},
             {"HTTPS://A.B", "HTTPS://A.B"},
             {"Http://x", "Http://x"},
             {"mailto:a@b.c", "mailto:a@b.c"},
             {"MAILTO:a@b.c", "MAILTO:a@b.c"},
             {"https://a.b/?q=1&r=$(x);|`", "https://a.b/?q=1&r=$(x);|`"},
             {"https://", std::nullopt},
             {"mailto:", std::nullopt},
             {"", std::nullopt},
             {"   ", std::nullopt},
             {"https://a b", std::nullopt},
             {"https://a\u00a0b", std::nullopt},
             {"https://a\u3000b", std::nullopt},
             {"https://a\tb", std::nullopt},
             {"https://a\x01" "b", std::nullopt},
             {"https://a\x7f" "b", std::nullopt},
             {"https://a\u0085b", std::nullopt},
             {"https://a\u0090b", std::nullopt},
             {"javascript:x", std::nullopt},
             {"JavaScript:alert(1)", std::nullopt},
             {"data:text/html,x", std::nullopt},
             {"file:///etc/passwd", std::nullopt},
             {"./readme.md", std::nullopt},
             {"//evil.example", std::nullopt},
             {"&#104;ttps://a.b", std::nullopt},  // entities are not decoded
             {"#section", std::nullopt},          // in-page only, see below
             {"ftp://x", std::nullopt},
         }) {
        EXPECT_EQ(safe_link_url(c.url), c.accepted) << c.url;
    }
    // The same trimming applies here, but the result must start with "#", have something after it
    // and contain no space. Non-ASCII anchors are returned as they are, not percent-encoded, so
    // they can equal the heading ids.
    EXPECT_EQ(in_page_link_url(" #a-b "), std::optional<std::string>("#a-b"));
    EXPECT_EQ(in_page_link_url("#目次"), std::optional<std::string>("#目次"));
    EXPECT_EQ(in_page_link_url("#"), std::nullopt);
    EXPECT_EQ(in_page_link_url("#a b"), std::nullopt);
    EXPECT_EQ(in_page_link_url("https://a.b#x"), std::nullopt);
}

TEST(HtmlWriter, Blocks) {
    struct Case {
        const char* markdown;
        const char* html;
    };
    // Some results are easy to miss. A heading whose text yields an empty anchor has no id
    // attribute at all. List depth is the indent halved, so 12 spaces give d6, where the mark is
    // "•" again. A short table row is filled up to the header's two cells, while a surplus third
    // cell is kept and gets the class "al".
    for (const Case& c : std::vector<Case>{
             {"# A *b*", "<h1 dir=\"auto\" id=\"a-b\">A <em>b</em></h1>\n"},
             {"## !!!", "<h2 dir=\"auto\">!!!</h2>\n"},
             {"a\nb & c", "<p dir=\"auto\">a<br>\nb &amp; c</p>\n"},
             {"```js\nif (a < b) {}\n```", "<pre dir=\"ltr\"><span class=\"lang\">js</span><code>if (a &lt; b) {}</code></pre>\n"},
             {"```   \nx\n```", "<pre dir=\"ltr\"><code>x</code></pre>\n"},
             {"> q", "<blockquote>\n<p dir=\"auto\">q</p>\n</blockquote>\n"},
             {"---", "<hr>\n"},
             {"---\nk: <v>\n---", "<pre class=\"fm\" dir=\"ltr\"><code>k: &lt;v&gt;</code></pre>\n"},
             {"- a\n  - b\n    - c\n            - g",
              "<div class=\"list\" role=\"list\">\n"
              "<div class=\"li d0\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">•</span><span class=\"tx\">a</span></div>\n"
              "<div class=\"li d1\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">◦</span><span class=\"tx\">b</span></div>\n"
              "<div class=\"li d2\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">▪</span><span class=\"tx\">c</span></div>\n"
              "<div class=\"li d6\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">•</span><span class=\"tx\">g</span></div>\n"
              "</div>\n"},
             {"3) x\n- [x] done\n- [ ] open",
              "<div class=\"list\" role=\"list\">\n"
              "<div class=\"li d0\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">3.</span><span class=\"tx\">x</span></div>\n"
              "<div class=\"li d0 done\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">☑</span><span class=\"tx\">done</span></div>\n"
              "<div class=\"li d0\" role=\"listitem\" dir=\"auto\"><span class=\"mk\" aria-hidden=\"true\">☐</span><span class=\"tx\">open</span></div>\n"
              "</div>\n"},
             {"a|b\n:-:|\n1|\n1|2|3",
              "<table>\n<thead><tr><th class=\"ac\" dir=\"auto\">a</th><th class=\"al\" dir=\"auto\">b</th></tr></thead>\n<tbody>\n"
              "<tr><td class=\"ac\" dir=\"auto\">1</td><td class=\"al\" dir=\"auto\"></td></tr>\n"
              "<tr><td class=\"ac\" dir=\"auto\">1</td><td class=\"al\" dir=\"auto\">2</td><td class=\"al\" dir=\"auto\">3</td></tr>\n"
              "</tbody>\n</table>\n"},
         }) {
        EXPECT_EQ(html_of(c.markdown), c.html) << c.markdown;
    }
}

TEST(HtmlWriter, Inline) {
    struct Case {
        const char* markdown;
        const char* html;
    };
    // A link whose destination is refused becomes text: the label, then the destination in
    // parentheses, or the destination alone when the label is empty. For images a label of only
    // spaces counts as empty too, so "![ ](x.svg)" shows just x.svg.
    for (const Case& c : std::vector<Case>{
             {"**a** *b* ~~c~~ ==d== `<e>`",
              "<strong>a</strong> <em>b</em> <del>c</del> <mark>d</mark> <code>&lt;e&gt;</code>"},
             {"[docs](./readme.md)", "docs (./readme.md)"},
             {"[](javascript:x)", "javascript:x"},
             {"[*x*](javascript:alert(1))", "<em>x</em> (javascript:alert(1))"},
             {"see https://a.b/c", "see <a href=\"https://a.b/c\" class=\"bare\" rel=\"noopener noreferrer\">https://a.b/c</a>"},
             {"<https://a.b/c>", "<a href=\"https://a.b/c\" class=\"bare\" rel=\"noopener noreferrer\">https://a.b/c</a>"},
             {"[site](https://a.b?x=1&y=\"2\")",
              "<a href=\"https://a.b?x=1&amp;y=&quot;2&quot;\" class=\"ext\" rel=\"noopener noreferrer\">site</a>"},
             {"[](https://a.b)", "<a href=\"https://a.b\" class=\"bare\" rel=\"noopener noreferrer\">https://a.b</a>"},
             // A label that is the address itself is bare; the address inside it is a nested anchor.
             {"[https://a.b](https://a.b)",
              "<a href=\"https://a.b\" class=\"bare\" rel=\"noopener noreferrer\">"
              "<a href=\"https://a.b\" class=\"bare\" rel=\"noopener noreferrer\">https://a.b</a></a>"},
             // In-page links are not external: class "bare", so print shows no "(#setup)".
             {"[Setup](#setup)", "<a href=\"#setup\" class=\"bare\" rel=\"noopener noreferrer\">Setup</a>"},
             {"[x](# a)", "x (# a)"},
             {"![logo](x.svg)", "<span class=\"img\">🖼 logo (x.svg)</span>"},
             {"![ ](x.svg)", "<span class=\"img\">🖼 x.svg</span>"},
             {"![<a>](\"x\")", "<span class=\"img\">🖼 &lt;a&gt; (&quot;x&quot;)</span>"},
         }) {
        std::string out;
        // Lexing the text directly skips the block parser, so the expected strings have no
        // surrounding paragraph.
        render_inline_html(out, lex_inline_text(c.markdown));
        EXPECT_EQ(out, c.html) << c.markdown;
    }
}

TEST(HtmlWriter, TableOfContentsLinksReachTheirHeadings) {
    // The anchors the contents command writes are the ids of the headings.
    EXPECT_EQ(heading_anchor("Guide"), "guide");
    EXPECT_EQ(heading_anchor("Setup steps"), "setup-steps");
    // "&" is dropped while "_" becomes a hyphen.
    EXPECT_EQ(heading_anchor("Q&A_list"), "qa-list");
    // Nothing is trimmed or merged: space, hyphen, A, hyphen, space turn into "--a--", one
    // character for each.
    EXPECT_EQ(heading_anchor(" -A- "), "--a--");
    // Lowercasing covers all of Unicode and may lengthen the text: "İ" becomes "i" followed by a
    // combining dot above.
    EXPECT_EQ(heading_anchor("İstanbul 目次 Ⅻ"), "i̇stanbul-目次-ⅻ");
    std::string html = html_of("## Setup steps\n\n- [Setup steps](#setup-steps)");
    EXPECT_NE(html.find("<h2 dir=\"auto\" id=\"setup-steps\">Setup steps</h2>"), std::string::npos) << html;
    EXPECT_NE(html.find("<a href=\"#setup-steps\" class=\"bare\""), std::string::npos) << html;

    // The id comes from the heading as written, like the contents entry's
    // anchor, so markup in the title (underscores, link targets) counts alike.
    struct Case {
        const char* markdown;
        const char* open_tag;
    };
    for (const Case& c : std::vector<Case>{
             {"## _Note_ on [x](https://y.z)", "<h2 dir=\"auto\" id=\"-note--on-xhttpsyz\">"},
             {"# Title #", "<h1 dir=\"auto\" id=\"title-\">"},
             {"Setext `a_b`\n---", "<h2 dir=\"auto\" id=\"setext-a-b\">"},
             {"#", "<h1 dir=\"auto\">"},
         }) {
        // Only the opening tag is compared, as the id is the point here and the rest of the
        // heading is covered by other tests.
        EXPECT_TRUE(html_of(c.markdown).starts_with(c.open_tag)) << html_of(c.markdown);
    }
    // A heading built by hand, without its source text, takes its visible text.
    Block heading;
    heading.kind = BlockKind::Heading;
    heading.level = 3;
    // The visible text is "Big news", which gives the id big-news. The bare "#" above has no
    // visible text either, hence no id.
    heading.spans = lex_inline_text("**Big** news");
    std::string out;
    write_block_html(out, heading);
    EXPECT_EQ(out, "<h3 dir=\"auto\" id=\"big-news\"><strong>Big</strong> news</h3>\n");
}

TEST(HtmlWriter, WriteTag) {
    std::string out;
    // The tag name is passed without brackets; the call writes both the opening and the closing
    // tag and escapes the text between them.
    write_tag_html(out, "strong", lex_inline_text("a<"));
    EXPECT_EQ(out, "<strong>a&lt;</strong>");
}

// Bytes the heap hands out right now (small blocks and mapped ones).
std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    // Both counters are needed because the allocator may serve a large block either from its
    // arenas or from a mapping of its own. With one counter alone, a retained buffer of several
    // megabytes could go unnoticed.
    return m.uordblks + m.hblkhd;
}

TEST(HtmlWriter, AVeryLongHeadingOrLinkLabelLeavesNoMemoryBehind) {
    // 4 << 20 is 4,194,304 bytes, four times the growth tolerated below, so even one copy kept
    // after writing fails the test.
    const std::string huge(4 << 20, 'a');
    Block hand_built;  // no source text: the anchor comes from the visible text
    hand_built.kind = BlockKind::Heading;
    hand_built.level = 1;
    hand_built.spans = {Span{SpanKind::Text, huge, {}, {}}};
    struct Case {
        const char* name;
        std::vector<Block> blocks;
    };
    // All blocks are built before the first measurement and live until the test ends. Their memory
    // is therefore in both readings and cancels out, leaving only what writing adds.
    std::vector<Case> cases;
    cases.push_back({"heading", parse_markdown("# " + huge)});
    cases.push_back({"hand-built heading", {hand_built}});
    cases.push_back({"link label", parse_markdown("[" + huge + "](https://a.b)")});
    for (const Case& c : cases) {
        const std::size_t before = heap_in_use();
        {
            // The output must be destroyed before the second reading, or its own 4 MiB would count
            // as memory left behind.
            std::string out;
            for (const Block& b : c.blocks) write_block_html(out, b);
            // Shows that the long text really was written; a writer that skipped it would pass the
            // memory check without proving anything.
            ASSERT_GT(out.size(), huge.size()) << c.name;
        }
        // The 1 MiB allowance (1 << 20) lets small leftovers in the allocator pass.
        EXPECT_LT(heap_in_use(), before + (1 << 20)) << c.name;
    }
}

}  // namespace
}  // namespace bw
