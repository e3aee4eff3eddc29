// Every view that draws a note's text, in the real frame with the fonts the
// program installs: numbers separated by spaces in right-to-left lines
// stand where ICU's bidi levels put them, hover texts are drawn from the
// text in reading order like every other label, and a word cut because it
// is wider than its line is cut between clusters.
#include <gtest/gtest.h>

#include <unicode/ubidi.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "support/missing_glyphs.h"
#include "text_flow/unicode_text.h"
#include "translated_app_fixture.h"

namespace bw::test {
namespace {

// The runs of ASCII digits of `text`, in order.
std::vector<std::string> numbers_in(std::string_view text) {
    std::vector<std::string> out;
    std::string run;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            run += c;
        } else if (!run.empty()) {
            out.push_back(run);
            run.clear();
        }
    }
    if (!run.empty()) out.push_back(run);
    return out;
}

// The numbers of a one-line paragraph from the left, in the order ICU's
// levels give the line (paragraph direction from its first strong letter).
std::vector<std::string> icu_numbers_from_left(std::string_view line) {
    UErrorCode err = U_ZERO_ERROR;
    std::u16string units(line.size() + 1, u'\0');
    int32_t n = 0;
    u_strFromUTF8(units.data(), static_cast<int32_t>(units.size()), &n, line.data(), static_cast<int32_t>(line.size()),
                  &err);
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, units.data(), n, UBIDI_DEFAULT_LTR, nullptr, &err);
    std::vector<int32_t> map(static_cast<std::size_t>(n));
    ubidi_getVisualMap(bidi, map.data(), &err);
    ubidi_close(bidi);
    EXPECT_TRUE(U_SUCCESS(err)) << u_errorName(err);
    // Each visual slot's character; digits are ASCII, one unit each.
    std::string visual;
    for (const int32_t logical : map) {
        const char16_t u = units[static_cast<std::size_t>(logical)];
        visual += u >= u'0' && u <= u'9' ? static_cast<char>(u) : ' ';
    }
    return numbers_in(visual);
}

struct Line {
    const char* name;
    const char* text;  // a title, and the body's one line
};
const Line LINES[] = {
    {"phone", "اتصل على +1 555 0100 الآن"},
    {"prices", "המחירים 10 20 30 שקל"},
    {"date", "التاريخ 17 04 2026 اليوم"},
    {"phone, Hebrew", "התקשרו 03 6123 4567 עכשיו"},
    {"amounts", "المبلغ 99 250 ريال"},
};

class TextOrderViews : public TranslatedApp {
protected:
    std::uint8_t row() const override { return ENGLISH_ROW; }

    void SetUp() override {
        TranslatedApp::SetUp();
        for (std::size_t i = 0; i < std::size(LINES); ++i)
            write_file(fx.workspace() / ("n" + std::to_string(i) + ".md"),
                       std::string("---\ntitle: ") + LINES[i].text + "\n---\n" + LINES[i].text + "\n");
        start_app();
        settle("the grid");
    }

    void open(const std::string& file, Pane pane) {
        const auto i = find_note_index(*app, fx.workspace() / file);
        ASSERT_TRUE(i.has_value()) << file;
        ASSERT_TRUE(open_note(*app, app->notes[*i], pane));
        settle(file.c_str());
    }

    // The rows of drawn text (window, y) outside hover texts, each read from
    // the left: the numbers it shows.
    std::map<std::pair<std::string, int>, std::vector<std::string>> rows() const {
        std::map<std::pair<std::string, int>, std::vector<DrawnText>> by_row;
        for (const DrawnText& t : ui.drawn_texts())
            if (!t.in_tooltip) by_row[{t.window, static_cast<int>(std::lround(t.pos.y))}].push_back(t);
        std::map<std::pair<std::string, int>, std::vector<std::string>> out;
        for (auto& [key, texts] : by_row) {
            std::sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
            std::string joined;
            for (const DrawnText& t : texts) joined += t.text + " ";
            out[key] = numbers_in(joined);
        }
        return out;
    }

    // Checks every row showing all the numbers of one of LINES (in any
    // order) against ICU's order; `windows` names the views checked, each of
    // which must show one of them somewhere.
    void check_rows(const char* step, const std::vector<std::string>& windows) {
        SCOPED_TRACE(step);
        std::map<std::string, int> seen;  // window → lines found
        for (const auto& [key, numbers] : rows()) {
            for (const Line& line : LINES) {
                const std::vector<std::string> want = icu_numbers_from_left(line.text);
                std::vector<std::string> a = numbers, b = want;
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                if (a != b) continue;
                EXPECT_EQ(numbers, want) << line.name << " in " << key.first << " at y " << key.second;
                for (const std::string& w : windows)
                    if (key.first.find(w) != std::string::npos) ++seen[w];
            }
        }
        std::string drawn_in;
        for (const auto& [key, numbers] : rows())
            if (!numbers.empty()) drawn_in += key.first + " ";
        for (const std::string& w : windows)
            EXPECT_GT(seen[w], 0) << "no line found drawn in " << w << "; numbers drawn in " << drawn_in;
    }
};

TEST_F(TextOrderViews, NumbersInRightToLeftLinesStandWhereTheBidiLevelsPutThem) {
    // The grid: card titles and bodies; the sidebar's rows.
    app->expanded_folders.insert("");
    settle("the grid");
    check_rows("grid", {"grid", "sidebar"});
    // The viewer and the note's header.
    for (std::size_t i = 0; i < std::size(LINES); ++i) {
        open("n" + std::to_string(i) + ".md", Pane::Preview);
        check_rows(LINES[i].name, {"viewer", "###bw-central"});
    }
    // Search results: titles and snippets.
    app->note_view_shown = false;
    app->actions.push_back(act::SetQuery{"0100"});
    settle("search");
    check_rows("search 0100", {"bw-results"});
    app->actions.push_back(act::SetQuery{"2026"});
    settle("search");
    check_rows("search 2026", {"bw-results"});
}

// The hover texts of sidebar rows and cards, drawn from the text in reading
// order like every other label: in display order (each right-to-left word
// shaped, the words from the right), every glyph baked. Before, the sidebar
// handed ImGui the shaped glyphs, which it drew without asking the fonts for
// them (most showed as the fallback), and the card its path in stored order.
TEST_F(TextOrderViews, HoverTextsReadAsTheirLabelsDo) {
    struct Note {
        const char* file;
        const char* title;
    };
    const Note notes[] = {
        {"projects/פרויקט.md", "רשימת משימות לשבוע"},
        {"projects/مشروع.md", "قائمة المهام الأسبوعية"},
        {"projects/hi.md", "साप्ताहिक कार्य सूची"},
        {"projects/th.md", "รายการงานประจำสัปดาห์"},
        {"projects/my.md", "အပတ်စဉ် လုပ်ငန်းစာရင်း"},
        {"projects/ta.md", "வாராந்திர பணிகள்"},
    };
    for (const Note& n : notes)
        write_file(fx.workspace() / n.file, std::string("---\ntitle: ") + n.title + "\n---\nbody\n");
    static ImFontGlyph marker;
    marker = missing_glyph_marker();
    after_rebuild = [] { point_fallbacks_at(ImGui::GetIO().Fonts, marker); };
    start_app();
    app->expanded_folders.insert("projects");
    settle("the grid");

    // The hover text's pieces from the left, a space where a gap stands, and
    // the fallback glyphs in its window.
    auto hover = [&](const std::string& label) -> std::pair<std::string, int> {
        if (!ui.hover(label)) return {"(no " + label + ")", -1};
        ui.advance(1.0f);
        settle(label.c_str());
        std::vector<DrawnText> tips;
        for (const DrawnText& t : ui.drawn_texts())
            if (t.in_tooltip) tips.push_back(t);
        std::sort(tips.begin(), tips.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
        std::string joined;
        for (std::size_t i = 0; i < tips.size(); ++i) {
            if (i && tips[i].pos.x > tips[i - 1].pos.x + tips[i - 1].width + 0.5f) joined += " ";
            joined += tips[i].text;
        }
        int missing = 0;
        for (const ImDrawList* list : ImGui::GetDrawData()->CmdLists) {
            if (!list->_OwnerName || std::string_view(list->_OwnerName).find("Tooltip") == std::string_view::npos)
                continue;
            for (int v = 0; v < list->VtxBuffer.Size; ++v) missing += is_missing_glyph_vertex(list->VtxBuffer[v]);
        }
        return {joined, missing / 4};
    };
    for (const Note& n : notes) {
        SCOPED_TRACE(n.file);
        const std::string rel = n.file;
        const auto [row_tip, row_missing] = hover("note:" + rel);
        EXPECT_EQ(row_tip, shape_text(n.title, false)) << "the sidebar row's hover text";
        EXPECT_EQ(row_missing, 0) << "glyphs of the sidebar row's hover text drawn as the fallback";
        const auto [card_tip, card_missing] = hover("card:" + rel);
        EXPECT_EQ(card_tip, shape_text(rel, false)) << "the card's hover text";
        EXPECT_EQ(card_missing, 0) << "glyphs of the card's hover text drawn as the fallback";
    }
}

// A hover text made of a stored name and an interface text, in an interface
// that shapes its own texts: each line reads as it would as a label. The
// workspace button's hover text shows the folder's path above "Open in file
// manager"; the path was drawn as stored (Arabic letters apart, in reading
// order), and the shaped interface line with its words in reverse.
class RightToLeftInterfaceHover : public TranslatedApp {
protected:
    std::uint8_t row() const override { return 2; }  // Arabic
};

TEST_F(RightToLeftInterfaceHover, WorkspaceHoverTextReadsLineByLine) {
    const std::filesystem::path workspaces[] = {fx.workspace() / "مشروع جديد", fx.workspace() / "פרויקט 2026"};
    for (const std::filesystem::path& ws : workspaces) {
        SCOPED_TRACE(ws.filename().string());
        std::filesystem::create_directories(ws);
        write_file(ws / "a.md", "---\ntitle: a\n---\nbody\n");
        fx.write_settings([&](Config& c) {
            c.language = LanguageChoice::fixed(row());
            c.pane = Pane::Split;
            c.workspace = ws;
        });
        start_app();
        settle("the grid");
        ASSERT_TRUE(ui.hover("###bw-status-workspace"));
        ui.advance(1.0f);
        settle("the workspace button's hover text");
        // The hover text's lines from the top, each's pieces from the left.
        std::map<int, std::vector<DrawnText>> by_line;
        for (const DrawnText& t : ui.drawn_texts())
            if (t.in_tooltip) by_line[static_cast<int>(std::lround(t.pos.y))].push_back(t);
        std::vector<std::string> lines;
        for (auto& [y, pieces] : by_line) {
            std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) { return a.pos.x < b.pos.x; });
            std::string line;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                if (i && pieces[i].pos.x > pieces[i - 1].pos.x + pieces[i - 1].width + 0.5f) line += " ";
                line += pieces[i].text;
            }
            lines.push_back(line);
        }
        const std::vector<std::string> want = {shape_text(ws.string(), false),
                                               std::string(tr("ファイルマネージャーで開く", "Open in file manager"))};
        EXPECT_EQ(lines, want);
    }
}

}  // namespace
}  // namespace bw::test
