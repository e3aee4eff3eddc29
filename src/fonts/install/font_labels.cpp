/*
 * Turns chosen font paths into display text, as single labels or as the whole report. Labels are
 * made by font_file_label, which deals with missing paths and undecodable names; the report calls
 * discover_fonts for each pairing and lays the labels out in lines. "(not found)" comes from tr
 * while the report's own sentences come from cli_text, so one report can mix two languages.
 */
#include <cstdio>

#include "fonts/install/font_install.h"
#include "i18n/languages.h"
#include "i18n/unicode.h"
#include "shape/display_text.h"
#include "theme/palette.h"
#include "theme/theme_text.h"

namespace bw {
namespace {

// Command-line texts exist in Japanese and English only.
std::string_view cli_text(std::string_view ja, std::string_view en) {
    return ui_language_row() == JAPANESE_ROW ? ja : en;
}

// Replaces the first "{font}" only, 6 being its length. A template without it comes back
// unchanged.
std::string replace_font(std::string_view tmpl, const std::string& font) {
    std::string out(tmpl);
    const std::size_t at = out.find("{font}");
    if (at != std::string::npos) out.replace(at, 6, font);
    return out;
}

}  // namespace

std::string font_file_label(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::string(tr("（見つかりません）", "(not found)"));
    const std::filesystem::path name = path->filename();
    // Both branches are existing strings, so the reference binds without a copy, and `name` must
    // stay a named local to keep its string alive. A path ending in a slash, such as
    // "/usr/share/", has an empty file name and is shown whole.
    const std::string& shown = (name.empty() || name == "." || name == "..") ? path->native() : name.native();
    return text::decode_utf8_lossy(shown);
}

std::string ui_font_label(const FontSetup& setup) {
    // A missing UI font still shows after the plus sign, as in "A.ttf + (not found)".
    if (!setup.latin_font) return font_file_label(setup.ui_font);
    return font_file_label(setup.latin_font) + " + " + font_file_label(setup.ui_font);
}

std::vector<std::pair<Script, std::string>> script_font_labels(
    const std::vector<std::pair<Script, std::filesystem::path>>& fonts) {
    std::vector<std::pair<Script, std::string>> out;
    out.reserve(fonts.size());
    for (const auto& [script, path] : fonts) out.emplace_back(script, font_file_label(path));
    return out;
}

std::string fonts_report_text(const InstalledFonts& fonts, Script script) {
    std::string out;
    out += cli_text("テーマごとの推奨フォント:", "Recommended font pairing per theme:");
    out += "\n\n";
    // The cast relies on the Theme values running from 0 to THEME_COUNT - 1 without gaps.
    for (std::size_t t = 0; t < THEME_COUNT; ++t) {
        const Theme theme = static_cast<Theme>(t);
        out += "  ";
        out += theme_name(theme);
        out += " → ";
        out += font_pairing_name(recommended_pairing(theme));
        out += "\n";
    }
    out += "\n";
    out += cli_text("組み合わせごとに実際に選ばれるフォント:", "Fonts actually selected for each pairing:");
    out += "\n\n";
    // The list is written by hand: a pairing not named here does not appear in the report.
    for (FontPairing pairing : {FontPairing::Gothic, FontPairing::Mincho, FontPairing::Mono, FontPairing::LatinFirst}) {
        const FontSetup setup = discover_fonts(fonts, pairing, script);
        out += "  [";
        out += font_pairing_name(pairing);
        out += "]\n    UI    : ";
        out += ui_font_label(setup);
        out += "\n";
        out += replace_font(cli_text("    等幅  : {font}", "    Mono    : {font}"), font_file_label(setup.mono_font));
        out += "\n";
        out += replace_font(cli_text("    日本語: {font}", "    Japanese: {font}"), font_file_label(setup.cjk_font));
        out += "\n";
    }
    // discover_fonts finds the fallback fonts without looking at the pairing, so any pairing would
    // give the same list.
    const FontSetup gothic = discover_fonts(fonts, FontPairing::Gothic, script);
    out += "\n";
    out += cli_text("文字ごとの補助フォント:", "Fonts for other scripts:");
    out += "\n";
    for (const auto& [s, label] : script_font_labels(gothic.fallback_fonts)) {
        char name[32];
        const std::string_view sn = script_name(s);
        // The precision is needed because a string_view need not end in a null character. Names
        // are padded to 11 bytes so that the colons line up: a name of 6 letters gets 5 spaces.
        // Longer text is cut at 31 bytes.
        std::snprintf(name, sizeof name, "%-11.*s", static_cast<int>(sn.size()), sn.data());
        out += "  ";
        out += name;
        out += ": ";
        out += label;
        out += "\n";
    }
    return out;
}

std::string fonts_report_text(Script script) { return fonts_report_text(scan_font_dirs(), script); }

}  // namespace bw
