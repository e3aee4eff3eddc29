#pragma once
// The pieces every section of the settings form is made of: headings,
// muted notes, separators with their gaps, and text fields that show a
// value of the settings and report the user's edits.
//
//   section_heading(tr("ワークスペース", "Workspace"));
//   muted_note(pal, tr("…", "Every .md file inside is loaded and searchable."));
//   section_break(14, 10);
//   if (auto typed = settings_field("###bw-workspace", "", shown, 400)) config.workspace = *typed;
#include <optional>
#include <string>
#include <string_view>

#include "theme/palette.h"

namespace bw {

// 12.5 points in the strong text colour.
void section_heading(std::string_view text);
// 12 points, plain: "Excluded folders", "Font pairing".
void sub_heading(std::string_view text);
// An explanatory sentence: 12 points, muted (right-aligned when it is right
// to left text in a right-to-left interface).
void muted_note(const Palette& palette, std::string_view text);
// `before` points of space, a separator, `after` points of space.
void section_break(float before, float after);

struct FieldOptions {
    float width = 300.0f;
    bool password = false;
    bool enter_returns = false;  // report Enter (the field then loses the keyboard)
    float pad_x = -1, pad_y = -1;  // inner margin; < 0: the style's
};
struct FieldResult {
    bool changed = false;
    bool entered = false;
};
// A single-line field editing `text` (kept by the caller, often rebuilt from
// the settings every frame); the hint shows while it is empty.
FieldResult settings_field(std::string_view id, std::string_view hint, std::string& text, const FieldOptions& options);

// ImGui::BeginCombo that also reports its label to the test hooks (ImGui's
// own combo does not), so tests find it like any other widget.
bool begin_settings_combo(const char* label, const char* preview);

}  // namespace bw
