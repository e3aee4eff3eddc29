#pragma once
// What a font installation found: the record the App keeps and the
// settings window and the font report read. Plain data, free of GUI code.
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "i18n/languages.h"

namespace bw {

struct FontSetup {
    // One (script, file) pair per script of every script fallback font, in
    // the order of those fonts and of the scripts inside each.
    std::vector<std::pair<Script, std::filesystem::path>> fallback_fonts;
    // Scripts the installed fonts can display, no repeats.
    std::vector<Script> covered_scripts;
    std::optional<std::filesystem::path> latin_font;
    std::optional<std::filesystem::path> ui_font;
    std::optional<std::filesystem::path> mono_font;
    std::optional<std::filesystem::path> cjk_font;
};

}  // namespace bw
