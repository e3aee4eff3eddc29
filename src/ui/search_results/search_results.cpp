/*
 * Draws the search screen from top to bottom: the heading with its counts and close button, the
 * summary button when there are hits, a line on the query syntax, and then either a message or the
 * scrolling hit cards. The list keeps a plan of card positions between frames in screen_caches(),
 * draws the cards in view, and feeds their measured heights back into the plan. A hit refers to
 * its note by index into app.notes, so that index is checked before a card is drawn. Clicks only
 * queue actions; the query and the results are not changed here.
 */
#include "ui/search_results/search_results.h"

#include <algorithm>
#include <string>
#include <vector>

#include "fonts/install/font_bank.h"
#include "i18n/unicode.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/central/central_frame.h"
#include "ui/grid/card_content.h"
#include "ui/grid/card_item.h"
#include "ui/grid/height_cache.h"
#include "ui/search_results/snippet_segments.h"
#include "ui/widgets/fit_line.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr std::size_t MAX_HIT_TAGS = 5;
constexpr float SNIPPET_SIZE = 12.5f;

// Lays the row out from the right: the button and the count take their widths first and the
// heading gets the rest. In a row 400 wide with a button of 100 and a count of 80, the texts end
// at 292 and the heading has 292 - 80 - 8 = 204, fitted to 203. The pieces are placed at absolute
// positions, so the cursor goes back to the start at the end and a Dummy claims the row's space.
void results_header(App& app) {
    const Palette& p = app.palette;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float right = at.x + ImGui::GetContentRegionAvail().x;
    const std::string title = tr_fmt("「{query}」の検索結果", "Results for “{query}”",
                                     {{"query", std::string(text::trim(app.query))}});
    const std::string count = tr_count("total", app.notes.size(), TextPair{"{hits} 件 / 全 {total} ノート", "{hits} of {total} note"},
                                       TextPair{"{hits} 件 / 全 {total} ノート", "{hits} of {total} notes"},
                                       {{"hits", std::to_string(app.results.size())}});
    // The ID after "###" stays the same when the caption changes with the language.
    const std::string close = std::string(tr("✖ 検索を終了", "✖ Close search")) + "###bw-close-search";
    const ImVec2 close_size = frameless_button_size(close, 12.0f);
    const ImVec2 title_size = label_size(title, 17.0f, true);
    const ImVec2 count_size = label_size(count, 12.0f);
    const float row_h = std::max({title_size.y, count_size.y, close_size.y});
    const float mid = at.y + row_h * 0.5f;
    const float text_right = right - close_size.x - 8.0f;
    // A long query shortens the heading with "…", not through a letter.
    // (A pixel spare: the label lands on a fractional position.) Where not
    // even "…" has room, the count stands alone.
    const float title_room = std::max(0.0f, text_right - count_size.x - 8.0f - at.x);
    // Measured at the same size and weight as the heading is drawn below; these have to change
    // together or the fit is wrong.
    std::string shown = fit_line(title, title_room - 1.0f, has_rtl_glyphs(title),
                                 [](std::string_view s) { return label_size(s, 17.0f, true).x; });
    if (label_size(shown, 17.0f, true).x > title_room - 1.0f) shown.clear();
    // The max keeps the clip rectangle from turning inside out when the count and the button alone
    // overfill the row.
    ImGui::PushClipRect(at, ImVec2(std::max(at.x, text_right - count_size.x - 8.0f), at.y + row_h), true);
    draw_label(shown, ImVec2(at.x, mid - title_size.y * 0.5f), 17.0f, im_color(p.text), true);
    ImGui::PopClipRect();
    // The count follows a short heading by 8 points, but is held back so that it ends at
    // text_right and stays off the close button.
    const float count_x =
        std::min(at.x + (shown.empty() ? 0.0f : label_size(shown, 17.0f, true).x + 8.0f), text_right - count_size.x);
    draw_label(count, ImVec2(count_x, mid - count_size.y * 0.5f + 1.0f), 12.0f, im_color(p.muted));
    ImGui::SetCursorScreenPos(ImVec2(right - close_size.x, mid - close_size.y * 0.5f));
    {
        FontScope font(FontFamily::Proportional, 12.0f);
        if (ImGui::Button(close.c_str())) app.actions.push_back(act::SetQuery{""});
    }
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(right - at.x, row_h));
}

void summary_button(App& app) {
    const Palette& p = app.palette;
    FontScope font(FontFamily::Proportional, 12.0f);
    // The pops below go by count, two variables and five colours: another push here needs a higher
    // count there, or the style leaks into the rest of the frame. They come before the hover text,
    // which is therefore not drawn in the button's colours.
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 16.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
    ImGui::PushStyleColor(ImGuiCol_Button, im_color(p.accent_soft));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, im_color(p.hover));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, im_color(p.hover));
    ImGui::PushStyleColor(ImGuiCol_Border, im_color(p.accent));
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(p.text));
    const std::string label =
        std::string(tr("✨ この検索結果を AI で横断まとめ", "✨ Summarize these results with AI")) + "###bw-summarize";
    if (ImGui::Button(label.c_str())) app.actions.push_back(act::SummarizeResults{});
    ImGui::PopStyleColor(5);
    ImGui::PopStyleVar(2);
    item_hover_text(tr("上位 12 件のノートをまとめて AI に渡し、共通点・食い違い・次の一手を出します",
                       "Sends the top 12 notes to the AI and returns common themes, conflicts and next steps"));
}

void search_syntax_help(Rgba muted) {
    struct Entry {
        std::string_view syntax, meaning;
    };
    const Entry entries[] = {
        {tr("語 語", "word word"), tr("AND・部分一致", "AND, substring")},
        {"\"\u2026\"", tr("フレーズ", "phrase")},
        {tr("-語", "-word"), tr("除外", "exclude")},
        {"tag:", tr("タグ", "tag")},
        {"path:", tr("パス", "path")},
        {"title:", tr("タイトル", "title")},
    };
    // Each entry stays whole on its row; the rows break only between entries
    // (a kept-together separator would join them all into one word, broken
    // between letters).
    std::vector<FlowRun> runs;
    const FlowStyle style = flow_style(FontFamily::Proportional, 10.5f, im_color(muted));
    for (const Entry& e : entries) {
        if (!runs.empty()) runs.push_back(FlowRun{" \u00B7 ", style, false});
        runs.push_back(FlowRun{std::string(e.syntax) + " " + std::string(e.meaning), style, true});
    }
    rich_text(runs);
}

// The snippet's plain and highlighted pieces as one wrapping flow.
void highlighted_snippet(const std::string& snippet, const std::vector<ByteRange>& ranges, const Palette& p) {
    // Segments are byte offsets into the snippet, so one from 4 to 9 is cut out as 5 bytes. Unlike
    // the entries of the syntax line, these runs are not kept whole, so a long piece can wrap
    // inside itself.
    std::vector<FlowRun> runs;
    for (const SnippetSegment& s : snippet_segments(snippet.size(), ranges)) {
        FlowStyle style = flow_style(FontFamily::Proportional, SNIPPET_SIZE, im_color(s.highlighted ? p.text : p.muted),
                                     s.highlighted);
        if (s.highlighted) style.background = im_color(p.highlight);
        runs.push_back(FlowRun{snippet.substr(s.begin, s.end - s.begin), style, false});
    }
    if (!runs.empty()) rich_text(runs);
}

// Title, path and match notes form one flow: each piece stays whole, and the row can break at the
// spaces between them. The notes at the end appear only for the kinds of match the hit has.
void hit_title_row(const Note& note, const SearchHit& hit, const Palette& p) {
    std::vector<FlowRun> runs;
    auto add = [&](std::string text, float size, Rgba color, bool strong) {
        // The space has one fixed size, whatever the sizes of its neighbours, so the gaps are
        // even; its colour is 0 because a space shows nothing.
        if (!runs.empty()) runs.push_back(FlowRun{" ", flow_style(FontFamily::Proportional, 14.5f, 0), false});
        runs.push_back(FlowRun{std::move(text), flow_style(FontFamily::Proportional, size, im_color(color), strong), true});
    };
    add("📄", 12.0f, p.muted, false);
    add(shape_text(without_shaped_glyph_codes(note.title), false), 14.5f, p.text, true);
    add(shape_text(note.rel_path, false), 11.0f, p.muted, false);
    if (hit.hits > 0)
        add(tr_fmt("本文 {count} 件", "{count} in text", {{"count", std::to_string(hit.hits)}}), 10.5f, p.muted, false);
    if (hit.title_match) add(std::string(tr("タイトル一致", "title match")), 10.0f, p.link, false);
    if (hit.path_match) add(std::string(tr("パス一致", "path match")), 10.0f, p.link, false);
    RichTextOptions opt;
    opt.flow.valign = FlowVAlign::Center;
    rich_text(runs, opt);
}

// Date, tag chips and, from the right edge, "👁 Viewer" then "✏ Edit".
void hit_footer_row(App& app, const Note& note, const std::string& date) {
    // The buttons are measured first because they hang from the right edge. With that edge at 500,
    // a viewer button of 80 and an edit button of 50, the edit button starts at 500 - 80 - 6 - 50
    // = 364, and the date and chips must end by 358.
    const Palette& p = app.palette;
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float right = at.x + ImGui::GetContentRegionAvail().x;
    const std::string viewer = std::string(tr("👁 ビューアー", "👁 Viewer")) + "###bw-hit-viewer";
    const std::string edit = std::string(tr("✏ 編集", "✏ Edit")) + "###bw-hit-edit";
    const ImVec2 viewer_size = frameless_button_size(viewer, 11.0f);
    const ImVec2 edit_size = frameless_button_size(edit, 11.0f);
    const float buttons_left = right - viewer_size.x - 6.0f - edit_size.x;
    const float row_h = std::max(viewer_size.y, 16.0f);
    const float mid = at.y + row_h * 0.5f;

    // The date and the chips that fit whole; the rest is left out rather
    // than cut ("2026-12-", "#tr").
    const float limit = std::max(at.x, buttons_left - 6.0f);
    ImGui::PushClipRect(at, ImVec2(limit, at.y + row_h), true);
    float x = at.x;
    // A date that is empty or too wide takes no room, and the chips then start at the left edge.
    if (const ImVec2 ds = label_size(date, 10.5f); !date.empty() && x + ds.x <= limit) {
        draw_label(date, ImVec2(x, mid - ds.y * 0.5f), 10.5f, im_color(p.muted));
        x += ds.x + 8.0f;
    }
    const std::size_t n = std::min(note.front_matter.tags.size(), MAX_HIT_TAGS);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& tag = note.front_matter.tags[i];
        const std::string shown = tag_chip_label(tag);
        // Opened before the width is measured, so that CalcTextSize works at the chip's own 11
        // points.
        FontScope font(FontFamily::Proportional, 11.0f);
        // Stops at the first chip that does not fit, so a shorter tag after it is not tried; tags
        // past MAX_HIT_TAGS are left out even where there is room.
        if (x + ImGui::CalcTextSize(shown.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x > limit) break;
        ImGui::PushID(static_cast<int>(i));
        const float chip_h = ImGui::GetFontSize();
        ImGui::SetCursorScreenPos(ImVec2(x, mid - chip_h * 0.5f));
        // Replaces the whole query rather than narrowing it: a click on the tag "work" searches
        // for "tag:work" alone.
        if (tag_chip(p.dark, p.muted, shown).clicked) app.actions.push_back(act::SetQuery{"tag:" + tag});
        x = ImGui::GetItemRectMax().x + 6.0f;
        ImGui::PopID();
    }
    ImGui::PopClipRect();

    const ImU32 muted = im_color(p.text), hover = im_color(p.hover);
    ImGui::SetCursorScreenPos(ImVec2(right - viewer_size.x, mid - viewer_size.y * 0.5f));
    if (frameless_button(viewer, 11.0f, muted, hover)) app.actions.push_back(act::OpenPath{note.path, OpenMode::Viewer});
    ImGui::SetCursorScreenPos(ImVec2(buttons_left, mid - edit_size.y * 0.5f));
    if (frameless_button(edit, 11.0f, muted, hover)) app.actions.push_back(act::OpenPath{note.path, OpenMode::Editor});
    ImGui::SetCursorScreenPos(at);
    ImGui::Dummy(ImVec2(right - at.x, row_h));
}

// Draws one card at the cursor and returns the height it turned out to have, which hit_list puts
// into its stack. The caller must have checked hit.note against app.notes.size(), since it is used
// as an index right away.
float search_hit_card(App& app, const SearchHit& hit, float width, CachedCard& cached) {
    const Note& note = app.notes[hit.note];
    const Palette& p = app.palette;
    // The date is formatted once for a cache entry and reused for as long as texts_ready stays
    // set.
    if (!cached.texts_ready) {
        cached.date = card_date_text(note.modified);
        cached.texts_ready = true;
    }
    ++screen_caches().hits.drawn;
    const std::string& native = note.path.native();
    // The path is the ID rather than the rank, so a card keeps its ID when new results change the
    // order. It also keeps the footer buttons of different cards apart, since their own IDs are
    // the same on each card.
    ImGui::PushID(native.data(), native.data() + native.size());
    BoxStyle style;
    style.fill = im_color(note_color32(note.front_matter.color, p));
    // A note with a colour of its own stands out by its fill; the default one gets a border
    // instead.
    if (note.front_matter.color == NoteColor::Default) style.border = 1.0f, style.border_color = im_color(p.border);
    style.rounding = 8.0f;
    style.margin = {14, 11, 14, 11};
    style.width = width;
    // The 30 covers the side margins of 14 each and 2 more, so a card 300 wide has 270 for its
    // content. The floor of 1 keeps the width positive in a very narrow column.
    style.content_width = std::max(1.0f, width - 30.0f);
    ImRect rect;
    {
        FramedBox box(style);
        // With no item spacing, the Dummies alone set the gaps: 5 above the snippet and 6 above
        // the footer. estimate_hit_height adds the same two numbers, so change them together.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        hit_title_row(note, hit, p);
        if (!hit.snippet.empty()) {
            ImGui::Dummy(ImVec2(0, 5));
            // Text that needs shaping is drawn as one paragraph without highlights: cut into runs
            // at the matches, letters that are shaped together could end up apart.
            if (needs_shaping(hit.snippet)) paragraph_label(hit.snippet, p.text, false, SNIPPET_SIZE);
            else highlighted_snippet(hit.snippet, hit.ranges, p);
        }
        ImGui::Dummy(ImVec2(0, 6));
        hit_footer_row(app, note, cached.date);
        ImGui::PopStyleVar();
        rect = box.finish();
    }
    // Opens the note just as the footer's edit button does; the viewer is reached only through its
    // own button.
    if (card_item(rect, "bw-hit", "hit:", note.rel_path, im_color(p.border_strong), 8.0f).clicked)
        app.actions.push_back(act::OpenPath{note.path, OpenMode::Editor});
    ImGui::PopID();
    // Kept in the cache entry as a measured height, next to the estimate that a card not yet drawn
    // has to make do with.
    cached.height = rect.GetHeight();
    cached.measured = true;
    return cached.height;
}

// Guesses a card's height before it is first drawn, from the snippet's size in bytes. For 200
// bytes and a width of 360, the content is 330 wide, the text about 160 × 12.5 × 0.55 = 1100 long,
// hence 4 lines of 15, and the card 22 + 20 + 5 + 60 + 6 + 20 = 133 high. Without a snippet it is
// 68. The first 22 are the top and bottom margins; the floor of 40 keeps the division away from
// zero and negative widths.
float estimate_hit_height(const SearchHit& hit, float width) {
    const float content = std::max(40.0f, width - 30.0f);
    const float chars = static_cast<float>(hit.snippet.size()) * 0.8f;
    const float lines = std::max(1.0f, std::ceil(chars * SNIPPET_SIZE * 0.55f / content));
    return 22.0f + 20.0f + (hit.snippet.empty() ? 0.0f : 5.0f + lines * SNIPPET_SIZE * 1.2f) + 6.0f + 20.0f;
}

// The hit cards in rank order, 8 points apart (also after a hit whose note
// is gone, which draws nothing); only the cards in view are drawn.
void hit_list(App& app) {
    HeightCache& cache = screen_caches().hits;
    const std::uint64_t style = card_style_key(app.config);
    cache.begin_frame(style);
    const float width = ImGui::GetContentRegionAvail().x;
    ResultsPlan& plan = screen_caches().results;
    // The plan is rebuilt only when the results, the notes, the width or the card style changed.
    // Otherwise the last frame's stack is used again with the heights measured so far, without
    // going through all the hits. Anything new that affects a card's height has to be part of this
    // test.
    if (!plan.valid || plan.results_revision != app.results_revision || plan.notes_revision != app.notes_revision ||
        plan.width != width || plan.style != style) {
        plan.stack = CardStack(8.0f);
        for (std::size_t rank = 0; rank < app.results.size(); ++rank) {
            const SearchHit& hit = app.results[rank];
            float h = 0;
            // A hit without a note is still pushed, with height 0, so that each rank has its place
            // in the stack.
            if (hit.note < app.notes.size())
                h = cache.known_height(rank, app.notes[hit.note], width).value_or(estimate_hit_height(hit, width));
            plan.stack.push(rank, h);
        }
        plan.results_revision = app.results_revision;
        plan.notes_revision = app.notes_revision;
        plan.width = width;
        plan.style = style;
        plan.valid = true;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    const ImRect clip = ImGui::GetCurrentWindow()->ClipRect;
    CardStack& stack = plan.stack;
    // The clip rectangle is turned into list coordinates: with the list's top scrolled to -300 and
    // a clip from 50 to 650, the cards between 350 and 950 are wanted. The range excludes last.
    auto [first, last] = stack.visible(clip.Min.y - origin.y, clip.Max.y - origin.y);
    for (std::size_t k = first; k < last; ++k) {
        const SearchHit& hit = app.results[stack.item(k)];
        // Skips the hits that were given height 0 above; without this the index would run past the
        // end of app.notes.
        if (hit.note >= app.notes.size()) continue;
        ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + stack.top(k)));
        CachedCard& cached = cache.entry(stack.item(k), app.notes[hit.note], width);
        // Replaces the planned height with the drawn one, so positions below follow the real card:
        // 120 drawn where 133 was estimated moves the next card up by 13.
        stack.set_height(k, search_hit_card(app, hit, width, cached));
    }
    // The space after the last hit: its 8 points, then 30.
    const float total = stack.size() ? stack.total_height() + 8.0f : 0.0f;
    // The cards were placed by hand, so one Dummy from the top claims the height of the whole
    // list. This gives the scroll area its full extent, including the cards that were not drawn.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, total));
    ImGui::Dummy(ImVec2(0, 30));
}

}  // namespace

void search_results_view(App& app) {
    const Palette& p = app.palette;
    CentralFrame frame;
    results_header(app);
    ImGui::Dummy(ImVec2(0, 6));
    if (!app.results.empty()) {
        summary_button(app);
        ImGui::Dummy(ImVec2(0, 4));
    }
    search_syntax_help(p.muted);
    ImGui::Dummy(ImVec2(0, 6));
    if (app.results.empty()) {
        empty_state(p, "🔍", tr("一致するノートがありません", "No matching notes"),
                    tr("語を減らすか、`tag:` `path:` の指定を外してみてください",
                       "Try fewer words, or remove `tag:` / `path:` filters"));
    } else {
        // Only the list scrolls: the heading, the summary button and the syntax line are drawn
        // before the area begins and stay in view. Begin and end have to stay paired around the
        // list.
        begin_scroll_area("bw-results-scroll", frame.right(), frame.bottom());
        hit_list(app);
        end_scroll_area();
    }
}

}  // namespace bw
