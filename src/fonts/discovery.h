#pragma once
// Fonts installed on the machine: the folder scan, the match of wanted fonts
// against it (with face selection inside collections), coverage by a sample
// character, and the choice of the four fonts of a pairing.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config.h"
#include "i18n/languages.h"

namespace bw {

// Normalized key → font file path; keys in byte order (the score's
// tie-break); the first path found for a key stays.
using InstalledFonts = std::map<std::string, std::filesystem::path, std::less<>>;

struct FontCandidate {
    std::string_view key;        // already normalized
    std::string_view face_name;  // empty: no face name
};

struct FontFile {
    std::filesystem::path path;
    std::uint32_t face_index = 0;
    bool operator==(const FontFile&) const = default;
};

struct ChosenFonts {
    std::optional<FontFile> latin_font;
    std::optional<FontFile> ui_font;
    std::optional<FontFile> mono_font;
    std::optional<FontFile> cjk_font;
};

enum class CjkVariant : std::uint8_t { JP, SC, TC, KR };
// SC for HanSimplified, TC for HanTraditional, KR for Hangul, else JP.
CjkVariant cjk_variant(Script script);

// Deepest folder level read below each folder of the list.
inline constexpr int MAX_FONT_SCAN_DEPTH = 4;

// The folders searched, in order: /usr/share/fonts, /usr/local/share/fonts,
// $XDG_DATA_HOME/fonts (else ~/.local/share/fonts), ~/.fonts, and the
// "fonts" folder beside the executable (each only when it can be named).
std::vector<std::filesystem::path> font_dirs();

// Scans the given folders in order (font_dirs() when not given).
InstalledFonts scan_font_dirs();
InstalledFonts scan_font_dirs(std::span<const std::filesystem::path> dirs);
// Adds the font files below `folder` (at most MAX_FONT_SCAN_DEPTH levels of
// subfolders; symbolic links are indexed as files, never entered).
void scan_font_dir(const std::filesystem::path& folder, int depth, InstalledFonts& map);

// Keeps the alphabetic and numeric characters, lower-cased with the full
// Unicode mapping: "NotoSansCJK-Regular" → "notosanscjkregular".
std::string normalize_font_key(std::string_view name);

// The score of an installed key against a wanted key (both normalized);
// nothing when it does not match at all. Lower is better.
std::optional<std::uint32_t> match_score(std::string_view installed, std::string_view wanted);

// The best installed font for the candidate; for a collection with a wanted
// face name, the face whose name equals it (else starts with it), or nothing.
std::optional<FontFile> match_installed_font(const InstalledFonts& map, const FontCandidate& candidate);

// The first candidate whose font has a glyph for `sample`.
std::optional<FontFile> find_font_covering(const InstalledFonts& map, std::span<const FontCandidate> candidates,
                                           char32_t sample);

// The first candidate of the list that matches an installed font.
std::optional<FontFile> first_installed(const InstalledFonts& map, std::span<const FontCandidate> candidates);

// The variant's list, then (for SC, TC and KR) the JP list.
std::vector<FontCandidate> cjk_candidates(CjkVariant variant, std::span<const std::span<const FontCandidate>, 4> lists);

// The four fonts of a pairing (Gothic, Mincho, Mono or LatinFirst; the
// caller resolves Auto) for the interface script.
ChosenFonts choose_fonts(const InstalledFonts& map, FontPairing pairing, Script script);

// The fallback font of a script of Arabic..Ethiopic: the first candidate of
// its list that covers its sample character; nothing for other scripts.
std::optional<FontFile> find_script_fallback_font(const InstalledFonts& map, Script script);

}  // namespace bw
