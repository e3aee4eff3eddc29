/*
 * Turns a pairing and an interface script into font definitions and a record of what they cover.
 * plan_fonts starts from the built-in fonts, registers the four chosen files through one cache,
 * adds the script fonts, and orders the families last, since that step needs to know which
 * registrations succeeded. install_fonts hands the plan to the context's font bank, while
 * discover_fonts makes the same choice but only records paths.
 */
#include "fonts/install/font_install.h"

#include <algorithm>
#include <map>

#include "fonts/install/face_check.h"
#include "fonts/install/font_bank.h"
#include "fonts/opentype.h"
#include "i18n/unicode.h"

namespace bw {
namespace {

// Both "ui" and "cjk" are often faces of one large collection: read each
// file once per installation.
class FileCache {
public:
    // A failed load is stored too, as a null pointer, so an unreadable file is tried once even
    // when several roles name it. The key is the path as spelled: two spellings of one file are
    // loaded separately.
    SharedFontBytes get(const std::filesystem::path& path) {
        auto it = files_.find(path);
        if (it != files_.end()) return it->second;
        SharedFontBytes bytes = load_font_file(path);
        files_.emplace(path, bytes);
        return bytes;
    }

private:
    std::map<std::filesystem::path, SharedFontBytes> files_;
};

// Keeps the list free of duplicates, in the order the scripts were first found.
void add_script(std::vector<Script>& covered, Script script) {
    if (std::find(covered.begin(), covered.end(), script) == covered.end()) covered.push_back(script);
}

// Each failing check returns before anything is written, so false leaves both `covered` and `defs`
// as they were.
bool register_font(std::vector<Script>& covered, FontDefinitions& defs, std::string_view name,
                   const std::optional<FontFile>& file, FileCache& cache) {
    if (!file) return false;
    SharedFontBytes bytes = cache.get(file->path);
    if (!bytes) return false;
    // The rasterizer must be able to load the face, or the whole atlas fails.
    if (!check_face(*bytes, file->face_index)) return false;
    // A face that passes check_face but cannot be parsed here is still registered; it just adds no
    // scripts to `covered`.
    if (std::optional<OpenTypeFace> face = parse_face(*bytes, file->face_index)) {
        static constexpr std::pair<char32_t, Script> PROBES[] = {{U'\u3042', Script::Japanese},
                                                                 {U'\u6C49', Script::HanSimplified},
                                                                 {U'\u6F22', Script::HanTraditional},
                                                                 {U'\uD55C', Script::Hangul}};
        for (const auto& [c, script] : PROBES)
            if (face_has_glyph(*face, c)) add_script(covered, script);
    }
    // The bytes are moved only now, after the probes, because the parsed face reads from them. The
    // cache keeps its own reference for the next role that uses the file.
    defs.font_data.insert_or_assign(std::string(name), FontData{std::move(bytes), file->face_index});
    return true;
}

std::optional<std::filesystem::path> path_of(const std::optional<FontFile>& file) {
    if (!file) return std::nullopt;
    return file->path;
}

}  // namespace

bool install_font(std::vector<Script>& covered, FontDefinitions& defs, std::string_view name,
                  const std::optional<FontFile>& file) {
    FileCache cache;
    return register_font(covered, defs, name, file, cache);
}

std::pair<FontDefinitions, FontSetup> plan_fonts(const InstalledFonts& fonts, FontPairing pairing, Script script) {
    const ChosenFonts chosen = choose_fonts(fonts, pairing, script);
    const std::vector<ScriptFont>& script_fonts = script_fonts_once(fonts);

    FontDefinitions defs = default_font_definitions();
    FontSetup setup;
    FileCache cache;
    RegisteredFonts registered;
    // The order of these four calls also sets the order of covered_scripts, as each adds only the
    // scripts not listed yet.
    registered.latin = register_font(setup.covered_scripts, defs, "latin", chosen.latin_font, cache);
    registered.ui = register_font(setup.covered_scripts, defs, "ui", chosen.ui_font, cache);
    registered.mono = register_font(setup.covered_scripts, defs, "mono", chosen.mono_font, cache);
    registered.cjk = register_font(setup.covered_scripts, defs, "cjk", chosen.cjk_font, cache);

    std::vector<std::string> script_names;
    for (std::size_t n = 0; n < script_fonts.size(); ++n) {
        const ScriptFont& font = script_fonts[n];
        // The number is the position in script_fonts, not a running count, so a rejected face
        // leaves a gap: if the second one fails, the families get "script0" and "script2".
        std::string name = "script" + std::to_string(n);
        // A face the rasterizer can't load stays out of the families; its
        // scripts are still listed so the settings window shows the file.
        if (font.bytes && check_face(*font.bytes, font.face_index)) {
            defs.font_data.insert_or_assign(name, FontData{font.bytes, font.face_index, true});
            script_names.push_back(name);
            for (Script s : font.scripts) {
                // Ethiopic counts as covered once its font is usable; another script also needs
                // shape_faces_serve to agree. A script can therefore appear in fallback_fonts
                // without being in covered_scripts.
                if (s == Script::Ethiopic || shape_faces_serve(s)) add_script(setup.covered_scripts, s);
            }
        }
        for (Script s : font.scripts) setup.fallback_fonts.emplace_back(s, font.path);
    }
    arrange_families(defs, registered, script_names);

    // These are the files that were chosen, whether or not they could be registered: ui_font can
    // hold a path while the definitions have no "ui" entry.
    setup.latin_font = path_of(chosen.latin_font);
    setup.ui_font = path_of(chosen.ui_font);
    setup.mono_font = path_of(chosen.mono_font);
    setup.cjk_font = path_of(chosen.cjk_font);
    return {std::move(defs), std::move(setup)};
}

FontSetup install_fonts(ImGuiContext* ctx, FontPairing pairing, Script script, const InstalledFonts& fonts) {
    auto [defs, setup] = plan_fonts(fonts, pairing, script);
    font_bank(ctx).set_definitions(std::move(defs), script);
    return setup;
}

FontSetup install_fonts(ImGuiContext* ctx, FontPairing pairing, Script script) {
    return install_fonts(ctx, pairing, script, scan_font_dirs());
}

FontSetup discover_fonts(const InstalledFonts& fonts, FontPairing pairing, Script script) {
    const ChosenFonts chosen = choose_fonts(fonts, pairing, script);
    FontSetup setup;
    // Walks the enum by value with both ends included, so the scripts with fallback fonts must
    // stay contiguous in Script, from Arabic to Ethiopic. One placed outside that range would not
    // be reported.
    for (int s = static_cast<int>(Script::Arabic); s <= static_cast<int>(Script::Ethiopic); ++s) {
        if (std::optional<FontFile> file = find_script_fallback_font(fonts, static_cast<Script>(s)))
            setup.fallback_fonts.emplace_back(static_cast<Script>(s), file->path);
    }
    setup.latin_font = path_of(chosen.latin_font);
    setup.ui_font = path_of(chosen.ui_font);
    setup.mono_font = path_of(chosen.mono_font);
    setup.cjk_font = path_of(chosen.cjk_font);
    return setup;
}

FontSetup discover_fonts(FontPairing pairing, Script script) {
    return discover_fonts(scan_font_dirs(), pairing, script);
}

}  // namespace bw
