/*
 * Draws one note card, and estimates the height of a card that is not drawn. note_card fills the
 * cached preview and date, lays out title, preview, chips and date inside a framed box, then puts
 * one clickable item over the finished rectangle and writes the measured height back to the cache
 * entry. Clicks, chips and menu entries do not act here: they queue an action in app.actions.
 * estimate_card_height adds up the same paddings and gaps without drawing, so a change to the
 * card's spacing has to be made in both places.
 */
#include "ui/grid/note_card.h"

#include <algorithm>
#include <string>

#include "fonts/install/font_bank.h"
#include "i18n/unicode.h"
#include "imgui_internal.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "theme/palette.h"
#include "ui/grid/card_content.h"
#include "ui/grid/card_item.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float CARD_ROUNDING = 8.0f;
constexpr float TITLE_SIZE = 14.5f;
constexpr float PREVIEW_SIZE = 12.5f;
constexpr float DATE_SIZE = 10.5f;

Rgba preview_color(const Palette& p) { return p.dark ? Rgba{200, 203, 207, 255} : Rgba{60, 64, 67, 255}; }

// The wrap decision comes before a chip is drawn, so its width is worked out first: the label in
// the 11 point font plus the frame padding at both sides.
float tag_chip_width(const std::string& label) {
    FontScope font(FontFamily::Proportional, 11.0f);
    return ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
}

// Chips in a wrapping row, 4 points apart both ways; a click searches the tag.
void card_tag_chips(App& app, const std::vector<std::string>& tags, std::size_t max_tags) {
    const float left = ImGui::GetCursorScreenPos().x;
    const float right = left + ImGui::GetContentRegionAvail().x;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, 4));
    ImGui::BeginGroup();
    float x = left;
    const std::size_t n = std::min(tags.size(), max_tags);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string shown = tag_chip_label(tags[i]);
        const float w = tag_chip_width(shown);
        // A chip joins the row only when the 4 point gap and its whole width still fit: with the
        // row ending at 200 and the last chip at 120, a width of 76 stays and 77 wraps. A chip
        // wider than the card gets a row of its own.
        if (i > 0 && x + 4 + w <= right) ImGui::SameLine(0, 4);
        ImGui::PushID(static_cast<int>(i));
        if (tag_chip(app.palette.dark, app.palette.muted, shown).clicked)
            app.actions.push_back(act::SetQuery{"tag:" + tags[i]});
        ImGui::PopID();
        x = ImGui::GetItemRectMax().x;
    }
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

// ImGui hashes a label only from "###" on, so an entry keeps its identity when its visible text
// changes with the language or between pin and unpin.
std::string with_id(std::string_view text, const char* id) { return std::string(text) + id; }

void card_context_menu(App& app, const std::filesystem::path& path, NoteColor color, bool pinned) {
    const Palette& p = app.palette;
    if (ImGui::MenuItem(with_id(tr("✏ 編集で開く", "✏ Open in editor"), "###bw-card-edit").c_str()))
        app.actions.push_back(act::OpenPath{path, OpenMode::Editor});
    if (ImGui::MenuItem(with_id(tr("👁 ビューアーで開く", "👁 Open in viewer"), "###bw-card-view").c_str()))
        app.actions.push_back(act::OpenPath{path, OpenMode::Viewer});
    ImGui::Separator();
    // One line: a wrapping label in a popup that sizes itself to its
    // contents has no width to wrap at, and stretched the menu downwards.
    line_label(tr("色", "Color"), p.muted, 11.0f);
    // Two rows of six. The menu's first frame, drawn hidden to measure it,
    // has no width yet: swatches wrapping there one per row made it measure
    // far too tall, and it opened high above the pointer.
    std::uint8_t picked = NO_COLOR_PICKED;
    {
        // Six swatches of 22 and five gaps of 6 make 162; the extra half point keeps rounding from
        // pushing the sixth one to the next row.
        constexpr float SWATCH_GRID_WIDTH = 6 * 22.0f + 5 * 6.0f + 0.5f;
        ContentRight grid(ImGui::GetCursorScreenPos().x + SWATCH_GRID_WIDTH);
        picked = color_swatch_row(p, static_cast<std::uint8_t>(color));
    }
    // A MenuItem closes its popup by itself; a pick from the swatch row needs the explicit close.
    // Setting last_opened_path also makes this the card that note_card outlines as last opened.
    if (picked != NO_COLOR_PICKED) {
        app.last_opened_path = path;
        app.actions.push_back(act::SetColor{static_cast<NoteColor>(picked), path});
        ImGui::CloseCurrentPopup();
    }
    ImGui::Separator();
    const std::string_view pin = pinned ? tr("📌 ピン留めを外す", "📌 Unpin") : tr("📌 ピン留めする", "📌 Pin");
    if (ImGui::MenuItem(with_id(pin, "###bw-card-pin").c_str())) {
        app.last_opened_path = path;
        app.actions.push_back(act::TogglePin{path});
    }
    if (ImGui::MenuItem(with_id(tr("📋 本文をコピー", "📋 Copy text"), "###bw-card-copy").c_str())) {
        // The note is looked up by path; when the list does not hold it, nothing is copied.
        if (auto it = std::find_if(app.notes.begin(), app.notes.end(), [&](const Note& n) { return n.path == path; });
            it != app.notes.end())
            app.actions.push_back(act::CopyText{it->body});
    }
    if (ImGui::MenuItem(with_id(tr("🗑 削除（.trash へ移動）", "🗑 Delete (move to .trash)"), "###bw-card-delete").c_str()))
        app.actions.push_back(act::AskDelete{path});
}

}  // namespace

float estimate_card_height(const Note& note, float width) {
    const float content = std::max(40.0f, width - 30.0f);
    float h = 24.0f + TITLE_SIZE * 1.25f;
    if (!note.body.empty()) {
        // Half the byte count plus one stands in for the number of characters, so nothing is
        // decoded. At a width of 230 the content is 200 wide and holds about 29 characters a line
        // (200 / 6.875). If the preview limit allows it, a body of 100 bytes counts as 51
        // characters: 2 lines plus 1 spare, 3 * 15 + 5 = 50 points.
        const float chars = static_cast<float>(std::min<std::size_t>(note.body.size() / 2 + 1, MAX_CARD_PREVIEW_CHARS));
        const float per_line = std::max(1.0f, content / (PREVIEW_SIZE * 0.55f));
        h += 5.0f + std::min(8.0f, std::ceil(chars / per_line) + 1.0f) * PREVIEW_SIZE * 1.2f;
    }
    if (!note.front_matter.tags.empty()) h += 7.0f + 14.0f;
    return h + 8.0f + DATE_SIZE * 1.2f;
}

// `cached` must be the entry for this very note and width: once texts_ready is set its texts are
// drawn as they are, and nothing here compares them with the note.
float note_card(App& app, std::size_t index, float width, CachedCard& cached) {
    const Note& note = app.notes[index];
    const Palette& p = app.palette;
    if (!cached.texts_ready) {
        cached.preview = without_shaped_glyph_codes(card_preview_text(note.title, note.body));
        cached.date = card_date_text(note.modified);
        cached.texts_ready = true;
    }
    const std::filesystem::path path = note.path;
    const NoteColor color = note.front_matter.color;
    const bool pinned = note.front_matter.pinned;
    const std::string& native = path.native();
    // The ID comes from the path, not the index, so the state ImGui keeps for a card stays with
    // the note when the list is reordered.
    ImGui::PushID(native.data(), native.data() + native.size());
    ++screen_caches().cards.drawn;

    const bool last_opened = app.last_opened_path && *app.last_opened_path == path;
    BoxStyle style;
    style.fill = im_color(note_color32(color, p));
    switch (card_outline(last_opened, color)) {
    case CardOutline::LastOpened: style.border = 2.0f, style.border_color = im_color(p.accent); break;
    case CardOutline::Border: style.border = 1.0f, style.border_color = im_color(p.border); break;
    case CardOutline::None: break;
    }
    style.rounding = CARD_ROUNDING;
    style.margin = {14, 12, 14, 12};
    style.width = width;
    style.content_width = std::max(1.0f, width - 30.0f);

    ImRect rect;
    {
        FramedBox box(style);
        // With no item spacing, the gaps between the parts are the Dummy heights below: 5, 7 and 8
        // points, the ones estimate_card_height counts.
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
        const float left = box.content_left(), cw = box.content_width();
        const float top = ImGui::GetCursorScreenPos().y;
        if (pinned) {
            constexpr float BADGE = 20.0f;
            {
                // The title wraps short of the badge: with a content width of 200 it ends at 174,
                // and the badge takes 180 to 200.
                ContentRight narrow(left + cw - BADGE - 6.0f);
                paragraph_label(without_shaped_glyph_codes(note.title), p.text, true, TITLE_SIZE);
            }
            pin_badge(p, ImVec2(left + cw - BADGE, top), BADGE);
        } else {
            paragraph_label(without_shaped_glyph_codes(note.title), p.text, true, TITLE_SIZE);
        }
        if (!cached.preview.empty()) {
            ImGui::Dummy(ImVec2(0, 5));
            paragraph_label(cached.preview, preview_color(p), false, PREVIEW_SIZE);
        }
        if (!note.front_matter.tags.empty()) {
            ImGui::Dummy(ImVec2(0, 7));
            card_tag_chips(app, note.front_matter.tags, MAX_CARD_TAGS);
        }
        ImGui::Dummy(ImVec2(0, 8));
        wrapping_label(cached.date, im_color(p.muted), DATE_SIZE);
        ImGui::PopStyleVar();
        rect = box.finish();
    }

    // The whole card answers clicks; the chips inside were submitted first,
    // so a click on a chip is theirs alone.
    const CardItem item = card_item(rect, "bw-card", "card:", note.rel_path, im_color(p.border_strong), CARD_ROUNDING);
    if (item.clicked) {
        // MouseClickedLastCount keeps its value after the button is released, so it still holds
        // for a click that is reported on release.
        const bool double_click = ImGui::GetIO().MouseClickedLastCount[ImGuiMouseButton_Left] >= 2;
        app.actions.push_back(act::OpenPath{path, double_click ? OpenMode::Viewer : OpenMode::Editor});
        // The note view replaces the cards under the pointer: a second click
        // finishing a double-click means the viewer, not what is now there.
        if (!double_click)
            app.click_guard = App::ClickGuard{ImGui::GetTime(), false, act::OpenPath{path, OpenMode::Viewer}};
    }
    if (item.added) {
        item_hover_text(note.rel_path);
        if (begin_context_menu("bw-card-menu")) {
            card_context_menu(app, path, color, pinned);
            end_context_menu();
        }
    }
    ImGui::PopID();
    cached.height = rect.GetHeight();
    cached.measured = true;
    return cached.height;
}

}  // namespace bw
