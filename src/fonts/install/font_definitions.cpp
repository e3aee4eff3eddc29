/*
 * Gathers the fonts linked into the executable into a starting set, then orders the two families
 * around them. default_font_definitions fills the map and both lists, and arrange_families adds
 * names to lists already in that state, so it runs after the defaults and once per
 * FontDefinitions. It handles names only: the caller must put an entry in font_data for each font
 * it flags or lists.
 */
#include "fonts/install/font_definitions.h"

#include <algorithm>

#include "platform/embedded.h"

BW_DECLARE_EMBEDDED(bw_font_dejavu_sans);
BW_DECLARE_EMBEDDED(bw_font_symbola);
BW_DECLARE_EMBEDDED(bw_font_hack);

namespace bw {
namespace {

SharedFontBytes embedded_font(const unsigned char* begin, const unsigned char* end) {
    // Read where they lie in the executable's read-only data: no copy.
    return std::make_shared<const ReadOnlyBytes>(ReadOnlyBytes::view_of(embedded_bytes(begin, end)));
}

}  // namespace

// The byte blocks are wrapped on the first call; later calls copy only the shared pointers. The
// map and the lists are built anew each time, so a caller may change its result without affecting
// another.
FontDefinitions default_font_definitions() {
    // Every installation shares them.
    static const SharedFontBytes sans = embedded_font(bw_font_dejavu_sans, bw_font_dejavu_sans_end);
    static const SharedFontBytes symbols = embedded_font(bw_font_symbola, bw_font_symbola_end);
    static const SharedFontBytes mono = embedded_font(bw_font_hack, bw_font_hack_end);
    FontDefinitions defs;
    defs.font_data.emplace(std::string(DEFAULT_SANS_FONT), FontData{sans, 0});
    defs.font_data.emplace(std::string(DEFAULT_SYMBOL_FONT), FontData{symbols, 0});
    defs.font_data.emplace(std::string(DEFAULT_MONO_FONT), FontData{mono, 0});
    defs.proportional = {std::string(DEFAULT_SANS_FONT), std::string(DEFAULT_SYMBOL_FONT)};
    defs.monospace = {std::string(DEFAULT_MONO_FONT), std::string(DEFAULT_SANS_FONT),
                      std::string(DEFAULT_SYMBOL_FONT)};
    return defs;
}

void arrange_families(FontDefinitions& defs, const RegisteredFonts& registered,
                      const std::vector<std::string>& script_font_names) {
    auto& prop = defs.proportional;
    std::vector<std::string> front;
    if (registered.latin) front.emplace_back("latin");
    if (registered.ui) front.emplace_back("ui");
    // Inserted as one block, because two separate inserts at the front would leave "ui" ahead of
    // "latin".
    prop.insert(prop.begin(), front.begin(), front.end());
    if (registered.cjk) prop.emplace_back("cjk");
    prop.insert(prop.end(), script_font_names.begin(), script_font_names.end());
    // The default proportional list lacks the mono font, so it normally lands here, after the
    // scripts. The search keeps it from being listed twice.
    if (std::find(prop.begin(), prop.end(), DEFAULT_MONO_FONT) == prop.end()) prop.emplace_back(DEFAULT_MONO_FONT);

    auto& mono = defs.monospace;
    if (registered.mono) mono.insert(mono.begin(), "mono");
    // "ui" only stands in when there is no "cjk" font, so at most one of the two joins the
    // monospace family.
    if (registered.cjk)
        mono.emplace_back("cjk");
    else if (registered.ui)
        mono.emplace_back("ui");
    mono.insert(mono.end(), script_font_names.begin(), script_font_names.end());
}

const std::vector<char32_t>& interface_icon_code_points() {
    static const std::vector<char32_t> points = {
        U'📝', U'📁', U'📂', U'📄', U'📌', U'📍', U'▶', U'▼', U'🔍', U'✖', U'⚙', U'☀', U'🌙', U'🔄', U'✨',
        U'👁', U'⇄', U'✏', U'▦', U'🎨', U'🗑', U'📋', U'📥', U'🖶', U'🏷', U'←', U'📚', U'●', U'✔', U'ⓘ',
        U'⚠', U'🔗', U'🖼', U'―', U'📅', U'🕒', U'☰', U'⇒', U'⇐', U'“', U'•', U'☑', U'↗', U'🌐', U'🔧',
        U'🛠', U'○', U'→', U'…', U'💡', U'★',
    };
    return points;
}

}  // namespace bw
