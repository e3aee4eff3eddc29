#pragma once
// Installing fonts into a GUI context: the pairing's four fonts, the script
// fallback fonts and the program's own fonts, arranged in the two families.
// The file work happens at once; the GUI's atlas is built from the result
// before the next frame (see font_bank.h).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/config.h"
#include "fonts/discovery.h"
#include "fonts/font_setup.h"
#include "fonts/install/font_definitions.h"

struct ImGuiContext;

namespace bw {

// Registers the font file under `name` and adds the CJK scripts it has
// glyphs for (probing U+3042 Japanese, U+6C49 HanSimplified, U+6F22
// HanTraditional, U+D55C Hangul) to `covered`. False, with nothing
// registered, when there is no file, it cannot be read, or the GUI's
// rasterizer could not load the face.
bool install_font(std::vector<Script>& covered, FontDefinitions& defs, std::string_view name,
                  const std::optional<FontFile>& file);

// The font definitions for a pairing (not Auto) and interface script, built
// from `fonts`, and what they cover. The script fallback fonts are built on
// the first call in the process and reused afterwards.
std::pair<FontDefinitions, FontSetup> plan_fonts(const InstalledFonts& fonts, FontPairing pairing, Script script);

// plan_fonts over the system's font folders, then hands the definitions to
// the context's font bank: they are used from the next frame on.
FontSetup install_fonts(ImGuiContext* ctx, FontPairing pairing, Script script);
FontSetup install_fonts(ImGuiContext* ctx, FontPairing pairing, Script script, const InstalledFonts& fonts);

// What would be installed, for the --fonts report: the four chosen paths and
// one fallback font per script that has one; nothing is read into the GUI
// and covered_scripts stays empty.
FontSetup discover_fonts(FontPairing pairing, Script script);
FontSetup discover_fonts(const InstalledFonts& fonts, FontPairing pairing, Script script);

// "(not found)" (translated) for none, else the file name; a path without a
// file name (a root, "..") is shown whole. Invalid UTF-8 becomes U+FFFD.
std::string font_file_label(const std::optional<std::filesystem::path>& path);
// "latin + ui" when a Latin font was chosen, else the UI font's label.
std::string ui_font_label(const FontSetup& setup);
std::vector<std::pair<Script, std::string>> script_font_labels(
    const std::vector<std::pair<Script, std::filesystem::path>>& fonts);

// The --fonts report: for each pairing, its chosen fonts and the script
// fallback fonts, with headings in Japanese when the interface is Japanese.
std::string fonts_report_text(const InstalledFonts& fonts, Script script);
std::string fonts_report_text(Script script);  // over the system's font folders

}  // namespace bw
