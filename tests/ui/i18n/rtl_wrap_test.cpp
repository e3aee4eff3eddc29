// Wrapped interface text in the real frame with the fonts the program
// installs: a right-to-left dialog sentence starts on its first line, and
// the lines of a Myanmar sentence leave room for their stacked marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/note_lifecycle.h"
#include "fonts/install/font_bank.h"
#include "imgui_internal.h"
#include "i18n/lookup.h"
#include "i18n/unicode.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "translated_app_fixture.h"
#include "ui/assistant_panel/raw_view.h"

namespace bw::test {
namespace {

constexpr std::string_view DELETE_JA =
    "ワークスペース内の .trash フォルダへ移動します。完全には削除されないので、あとから手動で戻せます。";
constexpr std::string_view DELETE_EN =
    "The note is moved to the .trash folder in your workspace. It isn't permanently deleted, so you can restore it "
    "by hand.";

class LanguageApp : public TranslatedApp, public ::testing::WithParamInterface<const char*> {
protected:
    std::uint8_t row() const override { return *language_row_by_code(GetParam()); }

    void open_delete_dialog() {
        app->dialog = dlg::Delete{fx.workspace() / "inbox.md", "Quick ideas"};
        settle("the delete dialog");
    }
};

// The drawn word `shown` whose row also holds `neighbour` (a word next to it
// in the sentence): a word of the sentence, not of the dialog's title.
std::optional<DrawnText> word_beside(const std::vector<DrawnText>& texts, const std::string& shown,
                                     const std::string& neighbour) {
    for (const DrawnText& t : texts) {
        if (t.text != shown) continue;
        for (const DrawnText& n : texts)
            if (n.text == neighbour && std::fabs(n.pos.y - t.pos.y) < 1.0f) return t;
    }
    return std::nullopt;
}

using RtlWrap = LanguageApp;

// The sentence wraps; read by the glyphs drawn, its first two words stand on
// the first of its rows at the right end, and its last two on the last row
// at the left end.
TEST_P(RtlWrap, DeleteDialogSentenceStartsOnItsFirstLine) {
    open_delete_dialog();
    const std::vector<std::string_view> words = text::space_separated_words(lookup_translation(row(), DELETE_JA, DELETE_EN));
    ASSERT_GE(words.size(), 8u);
    auto shaped = [](std::string_view w) { return shape_text(w, true); };
    const std::string first = shaped(words[0]), second = shaped(words[1]);
    const std::string last = shaped(words.back()), before_last = shaped(words[words.size() - 2]);
    const auto& texts = ui.drawn_texts();
    const auto start = word_beside(texts, first, second);
    const auto end = word_beside(texts, last, before_last);
    ASSERT_TRUE(start) << "the first two words are not drawn on one row";
    ASSERT_TRUE(end) << "the last two words are not drawn on one row";
    EXPECT_LT(start->pos.y, end->pos.y) << "the sentence's start is drawn below its end";
    for (const DrawnText& t : texts) {
        if (t.window != start->window) continue;
        if (std::fabs(t.pos.y - start->pos.y) < 1.0f) {
            EXPECT_LE(t.pos.x, start->pos.x) << "\"" << t.text << "\" right of the sentence's first word";
        }
        if (std::fabs(t.pos.y - end->pos.y) < 1.0f) {
            EXPECT_GE(t.pos.x, end->pos.x) << "\"" << t.text << "\" left of the sentence's last word";
        }
    }
}

// The dialog's title reads from the right, beside the close button, and the
// window has no scroll bar for contents that fit.
TEST_P(RtlWrap, DialogTitleStandsAtTheRight) {
    open_delete_dialog();
    const std::string title(tr("ノートを削除しますか？", "Delete this note?"));
    ImGuiWindow* dialog = nullptr;
    for (ImGuiWindow* w : ui.context()->Windows)
        if (std::string_view(w->Name).ends_with("###bw-dialog-delete")) dialog = w;
    ASSERT_NE(dialog, nullptr);
    std::optional<PaintedText> painted;
    for (const PaintedText& t : ui.painted_texts())
        if (t.text == title) painted = t;
    ASSERT_TRUE(painted) << "the title is not drawn";
    const float middle = dialog->Pos.x + dialog->Size.x * 0.5f;
    EXPECT_GT(painted->pos.x, middle) << "the title starts in the dialog's left half";
    EXPECT_LE(painted->pos.x + painted->width, dialog->Pos.x + dialog->Size.x - dialog->TitleBarHeight())
        << "the title runs under the close button";
    EXPECT_FALSE(dialog->ScrollbarY);
}

INSTANTIATE_TEST_SUITE_P(Languages, RtlWrap, ::testing::Values("he", "ar"),
                         [](const auto& info) { return std::string(info.param); });

// A path filled into right-to-left interface text ("Location: {path}")
// keeps its leading "/" at its start.
TEST_P(RtlWrap, APathInsideRightToLeftTextKeepsItsOrder) {
    app->actions.push_back(act::AskNewFolder{fx.workspace()});
    settle("the new folder dialog");
    const std::string path = fx.workspace().string();
    bool whole = false;
    for (const PaintedText& t : ui.painted_texts()) {
        if (t.window.find("bw-dialog-new-folder") == std::string::npos) continue;
        whole = whole || t.text.find(path) != std::string::npos;
        EXPECT_FALSE(t.text.ends_with(path.substr(1) + "/")) << "the path's \"/\" moved to its end: " << t.text;
    }
    EXPECT_TRUE(whole) << "the path " << path << " is not drawn in its own order";
}

using StoredNames = LanguageApp;

// A note's title and a folder's name, as stored, reach the dialogs that name
// them shaped (Arabic joined, Hebrew in reading order), whatever the
// interface language: the delete, print and move dialogs.
TEST_P(StoredNames, DialogsDrawThemShaped) {
    write_file(fx.workspace() / "עברית/פתק.md", "---\ntitle: פתק\n---\nטקסט\n");
    write_file(fx.workspace() / "mixed.md", "---\ntitle: ملاحظة طويلة עם עברית\n---\nنص\n");
    start_app();
    settle("the grid");
    // Painted in `window`: the stored word as it is stored, and its shaped form.
    auto painted = [&](std::string_view window, std::string_view word) {
        const std::string shaped = shape_text(word, false);
        std::pair<bool, bool> seen{false, false};
        for (const PaintedText& t : ui.painted_texts()) {
            if (t.window.find(window) == std::string::npos) continue;
            seen.first = seen.first || t.text.find(word) != std::string::npos;
            seen.second = seen.second || t.text.find(shaped) != std::string::npos;
        }
        return seen;
    };
    const struct {
        const char* window;
        const char* word;
        std::function<void()> open;
    } cases[] = {
        {"bw-dialog-delete", "ملاحظة", [&] { app->actions.push_back(act::AskDelete{fx.workspace() / "mixed.md"}); }},
        {"bw-dialog-print", "ملاحظة",
         [&] {
             const auto i = find_note_index(*app, fx.workspace() / "mixed.md");
             ASSERT_TRUE(i.has_value());
             ASSERT_TRUE(open_note(*app, app->notes[*i], Pane::Split));
             app->dialog = dlg::Print{};
         }},
        {"bw-dialog-move", "עברית", [&] { app->dialog = dlg::Move{""}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        c.open();
        settle(c.window);
        const auto [as_stored, shaped] = painted(c.window, c.word);
        EXPECT_FALSE(as_stored) << "drawn as stored, letters in stored order";
        EXPECT_TRUE(shaped) << "not drawn shaped";
        app->dialog = dlg::None{};
        settle("closed");
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StoredNames, ::testing::Values("en", "ar"),
                         [](const auto& info) { return std::string(info.param); });

using TallScript = LanguageApp;

// Wrapped lines of a sentence (drawn texts that are parts of `shown`, one per
// row) in the proportional font at `size`: the lowest ink of each row stays
// above the highest ink of the next.
void expect_rows_clear(const UiHarness& ui, std::string_view shown, float size) {
    std::map<float, std::string> rows;
    for (const DrawnText& t : ui.drawn_texts())
        if (t.text.size() > 3 && shown.find(t.text) != std::string_view::npos) rows[t.pos.y] = t.text;
    ASSERT_GE(rows.size(), 2u) << "the sentence does not wrap";
    const FontRef ref = font_bank(ui.context()).font_for(FontFamily::Proportional, size);
    ASSERT_NE(ref.font, nullptr);
    const float scale = ref.size / ref.font->FontSize;
    auto ink = [&](const std::string& s) {
        float top = 1e9f, bottom = -1e9f;
        for (std::size_t pos = 0; pos < s.size();) {
            const char32_t c = text::decode_next(s, pos);
            const ImFontGlyph* g = ref.font->FindGlyphNoFallback(static_cast<ImWchar>(c));
            if (!g || !g->Visible) continue;
            top = std::min(top, g->Y0 * scale);
            bottom = std::max(bottom, g->Y1 * scale);
        }
        return std::pair{top, bottom};
    };
    for (auto it = rows.begin(); std::next(it) != rows.end(); ++it) {
        const auto next = std::next(it);
        const float lowest = it->first + ink(it->second).second;
        const float highest = next->first + ink(next->second).first;
        EXPECT_LE(lowest, highest + 0.5f) << "the row at y " << it->first << " runs into the next by "
                                          << lowest - highest << " px";
    }
}

TEST_P(TallScript, DeleteAndPrintDialogLinesLeaveRoomForTheirMarks) {
    open_delete_dialog();
    {
        SCOPED_TRACE("delete");
        expect_rows_clear(ui, tr(DELETE_JA, DELETE_EN), 12.0f);
    }
    app->dialog = dlg::Print{};
    settle("the print dialog");
    {
        SCOPED_TRACE("print");
        expect_rows_clear(ui,
                          tr("ビューアーの表示を印刷用のページにして既定のブラウザで開き、印刷ダイアログを表示します。"
                             "プリンタの選択や PDF への保存はそこで行えます。",
                             "Opens the viewer as a print-ready page in your default browser and shows the print "
                             "dialog. Choose a printer or save as PDF there."),
                          12.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TallScript, ::testing::Values("my"),
                         [](const auto& info) { return std::string(info.param); });

// An answer's left-to-right line that quotes a Hebrew word, in the Raw view
// of a Hebrew interface: it wraps in its own direction, its start on its
// first row at the left edge.
TEST(RawViewRtl, LeftToRightLineWithAHebrewWordWrapsFromItsStart) {
    UI_LANGUAGE.store(*language_row_by_code("he"));
    UiHarness ui;
    RawTextView view;
    float left = 0;
    ui.frame([&] {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({300, 400});
        ImGui::Begin("answer", nullptr, ImGuiWindowFlags_NoDecoration);
        left = ImGui::GetCursorScreenPos().x;
        raw_text_view(view, "alpha bravo charlie delta echo שלום foxtrot golf hotel india juliet kilo", Rgba{},
                      14.0f, FontFamily::Proportional);
        ImGui::End();
    });
    UI_LANGUAGE.store(ENGLISH_ROW);
    std::optional<DrawnText> start, end;
    for (const DrawnText& t : ui.drawn_texts()) {
        if (t.text.find("alpha") != std::string::npos) start = t;
        if (t.text.find("kilo") != std::string::npos) end = t;
    }
    ASSERT_TRUE(start && end);
    EXPECT_LT(start->pos.y, end->pos.y) << "the line's end is drawn above its start";
    EXPECT_NEAR(start->pos.x, left, 1.0f) << "a left-to-right line starts at the left edge";
}

}  // namespace
}  // namespace bw::test
