#pragma once
// The settings form's small derived values, kept free of drawing so they can
// be checked alone: the Language heading, the scroll area's height, the
// texts of the workspace and excluded-folder fields, and the font report.
//
//   std::string heading = language_heading();                 // "言語 / Language"
//   config.ignore_dirs = split_trimmed(typed, ',');
//   FontReport report = font_report(app.font_setup);
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font_setup.h"

namespace bw {

// "Language" when the interface shows the word as such, else the
// translation followed by " / Language".
std::string language_heading();

// The form's scroll area: the program window's height less 190 points, at
// least 240 (also when the height is not a number). When the rest of the
// window (title bar, font report, footer: `reserved`, measured in the last
// frame) is taller than that leaves room for, the area gives the difference
// back, so the whole window stays on screen.
inline constexpr float SETTINGS_RESERVED_HEIGHT = 130.0f;
float settings_scroll_height(float window_height, float reserved = SETTINGS_RESERVED_HEIGHT);

// The text cut at every `separator`, each piece trimmed, empty pieces left
// out, in order.
std::vector<std::string> split_trimmed(std::string_view text, char separator);
// The excluded folders as the field shows them: joined with ", ".
std::string join_excluded_folders(const std::vector<std::string>& dirs);

// A path as the workspace field shows it (invalid UTF-8 replaced).
std::string path_field_text(const std::filesystem::path& path);
// The path names a folder that exists (links followed).
bool is_existing_folder(const std::filesystem::path& path);

// The lines under the form: four muted lines when a Japanese-capable font is
// installed, else only the warning.
struct FontReport {
    bool cjk_found = false;
    std::vector<std::string> lines;  // "UI: …", "Monospace: …", "CJK fallback: …", "Other scripts: …"
    std::string warning;             // when no CJK font was found
};
FontReport font_report(const FontSetup& setup);

}  // namespace bw
