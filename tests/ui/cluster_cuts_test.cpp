// Texts cut by a count or to a width end between grapheme clusters (ICU's),
// in every script whose letters are several characters: the card preview
// at its character limit, a row cut with "…" to its room, and a word wider
// than its line cut between lines, also where the shaper draws a cluster's
// glyphs in another order than its characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "i18n/unicode.h"
#include "search/snippet.h"
#include "text_flow/paragraph.h"
#include "text_flow/unicode_text.h"
#include "ui/grid/card_content.h"
#include "ui/widgets/fit_line.h"

namespace bw {
namespace {

struct Cluster {
    const char* script;
    const char* text;  // one grapheme cluster of several characters
};
const Cluster CLUSTERS[] = {
    {"Myanmar", "မို"},
    {"Myanmar, vowel drawn first", "မေ"},
    {"Tamil", "ணை"},
    {"Devanagari", "कि"},
    {"Devanagari conjunct", "क्ष"},
    {"Thai", "กำ"},
    {"Bengali", "কো"},
    {"emoji family", "👩‍👩‍👧"},
    {"emoji skin tone", "👍🏽"},
    {"flag", "🇯🇵"},
    {"combining marks", "e\u0301\u0323"},
    {"Hangul jamo", "\u1100\u1161\u11A8"},
};

std::size_t chars(std::string_view s) { return text::to_u32(s).size(); }

bool is_cluster_boundary(std::string_view text, std::size_t at) {
    if (at == 0 || at == text.size()) return true;
    const std::vector<std::uint32_t> b = flow::grapheme_boundaries(text);
    return std::binary_search(b.begin(), b.end(), static_cast<std::uint32_t>(at));
}

TEST(ClusterCuts, TheTableIsOfClustersOfSeveralCharacters) {
    for (const Cluster& c : CLUSTERS) {
        EXPECT_GE(chars(c.text), 2u) << c.script;
        EXPECT_TRUE(flow::grapheme_boundaries(c.text).empty()) << c.script << " is more than one cluster to ICU";
    }
}

// The preview's limit falling on each character inside the cluster: the
// cluster goes whole, never its first characters alone (a vowel sign with
// no letter, half a family).
TEST(ClusterCuts, TheCardPreviewEndsBetweenClusters) {
    for (const Cluster& c : CLUSTERS) {
        const std::size_t n = chars(c.text);
        for (std::size_t inside = 1; inside < n; ++inside) {
            SCOPED_TRACE(std::string(c.script) + ", limit after character " + std::to_string(inside));
            const std::string before(MAX_CARD_PREVIEW_CHARS - inside, 'a');
            const std::string body = before + c.text + " and more";
            EXPECT_EQ(card_preview_text("Title", body), before + "…");
        }
        // A cluster ending right at the limit stays.
        const std::string before(MAX_CARD_PREVIEW_CHARS - n, 'a');
        EXPECT_EQ(card_preview_text("Title", before + c.text + " and more"), before + c.text + "…") << c.script;
    }
}

// A line cut with "…" at every width keeps its start up to a cluster
// boundary of the text as read.
TEST(ClusterCuts, ALineCutToItsRoomEndsBetweenClusters) {
    const auto width = [](std::string_view s) { return static_cast<float>(chars(s)); };
    const auto as_is = [](std::string_view s) { return std::string(s); };
    for (const Cluster& c : CLUSTERS) {
        const std::string logical = std::string("ab ") + c.text + c.text + c.text;
        for (float room = 1; room < static_cast<float>(chars(logical)); ++room) {
            SCOPED_TRACE(std::string(c.script) + ", room " + std::to_string(room));
            const std::string shown = fit_logical_line(logical, room, as_is, width);
            ASSERT_TRUE(shown.ends_with("…")) << shown;
            EXPECT_LE(width(shown), room);
            const std::string kept = shown.substr(0, shown.size() - std::string_view("…").size());
            ASSERT_TRUE(logical.starts_with(kept)) << kept;
            EXPECT_TRUE(is_cluster_boundary(logical, kept.size())) << "cut inside a cluster: " << kept;
        }
        EXPECT_EQ(fit_logical_line(logical, 100, as_is, width), logical) << "a line that fits is cut";
    }
}

// A search snippet's two cuts (a count of characters before the match, a
// count of bytes after its start) falling inside a cluster: the cluster is
// kept whole or left out, never shown as a mark or half a family next to
// the "…".
TEST(ClusterCuts, ASearchSnippetIsCutBetweenClusters) {
    const std::string ellipsis(ELLIPSIS);
    for (const Cluster& c : CLUSTERS) {
        const std::u32string units = text::to_u32(c.text);
        std::size_t inside_bytes = 0;
        for (std::size_t inside = 1; inside < units.size(); ++inside) {
            std::string head;
            text::append_utf8(head, units[inside - 1]);
            inside_bytes += head.size();
            SCOPED_TRACE(std::string(c.script) + ", cut after character " + std::to_string(inside));
            // The start: SNIPPET_CHARS_BEFORE characters before the match.
            {
                const std::string after(SNIPPET_CHARS_BEFORE - (units.size() - inside), 'a');
                const std::string body = std::string("bb") + c.text + after + std::string(300, 'z');
                std::string shown = make_snippet(body, body.find('z'));
                ASSERT_TRUE(shown.starts_with(ellipsis)) << shown;
                shown.erase(0, ellipsis.size());
                if (shown.ends_with(ellipsis)) shown.resize(shown.size() - ellipsis.size());
                const std::size_t at = body.find(shown);
                ASSERT_NE(at, std::string::npos) << shown;
                EXPECT_TRUE(is_cluster_boundary(body, at)) << "starts inside a cluster: " << shown.substr(0, 12);
            }
            // The end: SNIPPET_BYTES bytes after the start.
            {
                const std::string before(SNIPPET_BYTES - inside_bytes, 'a');
                const std::string body = before + c.text + std::string(300, 'z');
                std::string shown = make_snippet(body, 0);
                ASSERT_TRUE(shown.ends_with(ellipsis)) << shown;
                shown.resize(shown.size() - ellipsis.size());
                ASSERT_TRUE(body.starts_with(shown));
                EXPECT_TRUE(is_cluster_boundary(body, shown.size()))
                    << "ends inside a cluster: " << shown.substr(before.size());
            }
        }
    }
}

class FixedMetrics : public FlowMetrics {
public:
    float advance(const FlowStyle&, char32_t c) const override { return c == U' ' ? 5 : 10; }
    float line_height(const FlowStyle&) const override { return 20; }
};

// A shaper that draws every cluster of several characters in reverse (as a
// vowel sign drawn before its letter is) and says so.
std::string reversing_shaper(std::string_view logical, bool, FlowClusters& clusters) {
    std::vector<std::uint32_t> cuts = flow::grapheme_boundaries(logical);
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(static_cast<std::uint32_t>(logical.size()));
    std::string out;
    for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
        const std::u32string cluster = text::to_u32(logical.substr(cuts[k], cuts[k + 1] - cuts[k]));
        const auto at = static_cast<std::uint32_t>(out.size());
        for (auto it = cluster.rbegin(); it != cluster.rend(); ++it) text::append_utf8(out, *it);
        if (cluster.size() > 1) clusters.emplace_back(at, static_cast<std::uint32_t>(out.size()));
    }
    return out;
}

// A word of three clusters on lines one cluster wide: each line holds one
// whole cluster as the shaper drew it.
TEST(ClusterCuts, AWordWiderThanItsLineIsCutBetweenShapedClusters) {
    const FixedMetrics metrics;
    for (const Cluster& c : CLUSTERS) {
        SCOPED_TRACE(c.script);
        const std::string word = std::string(c.text) + c.text + c.text;
        const FlowRun run{word, {}, false};
        const FlowParagraph para = prepare_paragraph(std::span<const FlowRun>(&run, 1), flow::BaseDirection::LeftToRight,
                                                     reversing_shaper);
        FlowOptions opt;
        opt.wrap_width = 10.0f * static_cast<float>(chars(c.text)) + 5.0f;
        const FlowLayout layout = layout_flow(para.runs, metrics, opt);
        FlowClusters unused;
        const std::string drawn_cluster = reversing_shaper(c.text, false, unused);
        std::string all;
        for (const FlowLine& line : layout.lines) {
            for (std::uint32_t f = line.first; f < line.first + line.count; ++f)
                all += std::string(fragment_text(layout.fragments[f], para.runs)) + "|";
            all += "/";
        }
        ASSERT_EQ(layout.lines.size(), 3u) << all;
        for (const FlowLine& line : layout.lines) {
            std::string shown;
            for (std::uint32_t f = line.first; f < line.first + line.count; ++f)
                shown += fragment_text(layout.fragments[f], para.runs);
            EXPECT_EQ(shown, drawn_cluster);
        }
    }
}

}  // namespace
}  // namespace bw
