#pragma once
// The widget kit: the small widgets every screen, dialog and the assistant
// panel share, so the family looks the same everywhere. Each draws at the
// cursor of the current window, keeps no state between frames and never
// touches the App; colours come in as parameters (most often Palette roles).
//
//   if (round_icon_button(pal.hover, pal.text, "⚙", 30, tr("設定", "Settings")).clicked) …
//   if (choice_chip(pal, tr("すべて", "All") , all_selected).clicked) …
//   if (primary_button(pal.accent, pal.on_accent, "▶ Run###bw-run", ready).clicked) …
//   tag_chip(pal.dark, pal.muted, tag_chip_label("work"));
//   view_mode_toggle({pal.border, pal.text, pal.accent, pal.accent_soft}, "👁", tr("表示", "Preview"), true);
//   std::uint8_t pick = color_swatch_row(pal, current);  // 255: nothing picked this frame
//   busy_spinner(pal.accent);                      // beside "Running…"
//   if (begin_context_menu("bw-card-menu")) { ImGui::MenuItem("Open"); end_context_menu(); }
//   small_label(pal, tr("タグ", "Tags"));
//   paragraph_label(note_line, im_color(pal.text), false, 14);
//   empty_state(pal, "📝", tr("ノートがありません", "No notes"), tr("…", "…"));
//
// Labels given to buttons may carry an id ("visible###bw-id"); repeated
// widgets need ImGui::PushID around them.
#include <cstdint>
#include <string_view>

#include "imgui.h"
#include "theme/palette.h"

namespace bw {

struct WidgetResponse {
    bool clicked = false;
    bool hovered = false;
};

inline constexpr std::uint8_t NO_COLOR_PICKED = 255;

struct ToggleColors {
    Rgba outline, icon, selected_outline, selected_fill;
};

// Muted 12-point label (Palette::muted); right-aligned words when the
// interface runs right to left and the text has right-to-left glyphs.
void small_label(const Palette& palette, std::string_view text);
void small_label_str(Rgba color, std::string_view text);

// A size × size square; a circle in `hover_fill` behind the icon while
// hovered or focused by keyboard; hover text when not empty.
WidgetResponse round_icon_button(Rgba hover_fill, Rgba icon_color, std::string_view icon, float size,
                                 std::string_view hover_text);
WidgetResponse choice_chip(const Palette& palette, std::string_view caption, bool selected);
// Disabled (greyed, never clicked) when `enabled` is false.
WidgetResponse primary_button(Rgba fill, Rgba caption_color, std::string_view caption, bool enabled);
// A tag's chip shows `label`, the tag_chip_label of the tag.
WidgetResponse tag_chip(bool dark, Rgba text_color, std::string_view label, float size = 11.0f);
// "#" and the tag read as one text by the bidi algorithm and shaped: a
// Hebrew or Arabic tag has its "#" at the right, where it starts reading.
std::string tag_chip_label(std::string_view tag);
WidgetResponse view_mode_toggle(const ToggleColors& colors, std::string_view icon, std::string_view hover_text,
                                bool selected);

// A pinned note's mark in lists and on cards: the pin in the accent's text
// colour on a filled accent disc `size` across, its top-left at `min`, so
// pinned reads at a glance against any row or card fill (unpinned notes
// show no mark). Drawn only, no item.
void pin_badge(const Palette& palette, ImVec2 min, float size);

// The twelve note colours as swatches in a wrapping row; the index clicked
// this frame (0–11), else NO_COLOR_PICKED. Changes nothing itself.
std::uint8_t color_swatch_row(const Palette& palette, std::uint8_t current);

// The right-click menu of the last item, with the kit's padding and spacing
// whatever the surrounding area pushed (scroll areas set both to zero, which
// a popup would otherwise inherit). end_context_menu() only when it is open.
inline constexpr ImVec2 MENU_PADDING{12.0f, 10.0f};
inline constexpr ImVec2 MENU_SPACING{8.0f, 6.0f};
bool begin_context_menu(const char* id);
void end_context_menu();
// The swatches alone (what the row draws).
std::uint8_t color_swatches(const Palette& palette, std::uint8_t current);
// The translated name of a note colour (its swatch's hover text).
std::string_view note_color_label(std::uint8_t index);

// Text in display form (shaped), one right-aligned row per line ("\n"; an
// empty last line counts); rows wrap word by word from the right edge.
void right_aligned_lines(std::string_view text, Rgba color, bool strong, float size);
// Note or assistant text: lines that start right to left are shaped and
// right-aligned, everything else wraps left to right.
void paragraph_label(std::string_view text, Rgba color, bool strong, float size);
void paragraph_label(std::string_view text, ImU32 color, bool strong, float size);
// Interface text: right-aligned when the interface runs right to left.
void rtl_aware_label(std::string_view text, Rgba color, float size);

// One line of text as an item, not wrapping (rows may continue after it with
// SameLine); its size.
ImVec2 line_label(std::string_view text, Rgba color, float size, bool strong = false);

// A small arc turning with time, as an item 16 points square (a job that
// runs: the assistant, printing, export). It turns only while frames come.
void busy_spinner(Rgba color);

// The centred placeholder of an empty grid or search.
void empty_state(const Palette& palette, std::string_view icon, std::string_view title, std::string_view hint);

// Whether the interface language runs right to left (defined with the
// interface language, fonts/install/apply_ui_language.cpp).
bool ui_is_right_to_left();

}  // namespace bw
