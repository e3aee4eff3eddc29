#include "fonts/install/font_bank.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "fonts/icons/icon_codes.h"
#include "fonts/install/face_check.h"
#include "i18n/catalog.h"
#include "i18n/unicode.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "platform/embedded.h"
#include "shape/shaping.h"
#include "theme/apply_theme.h"

BW_DECLARE_EMBEDDED(bw_ui_charset_text);

namespace bw {
namespace {

bool in_cjk_block(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Each tier costs ImGui lookup tables up to its highest code point (8 MB for
// shaped glyphs that did not fit below plane 15): keep the tiers few.
constexpr std::size_t MAX_TIERS = 8;

float round_size(float size) {
    const float r = std::round(size * 2.0f) / 2.0f;
    return r < 1.0f ? 1.0f : r;
}

void add_range(std::set<char32_t>& set, char32_t first, char32_t last) {
    for (char32_t c = first; c <= last; ++c) set.insert(c);
}

bool drawable(char32_t c) { return c >= 0x20 && !(c >= 0x7F && c < 0xA0) && c != text::REPLACEMENT_CHARACTER; }

void add_text(std::set<char32_t>& set, std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        if (drawable(c)) set.insert(c);
    }
}

// The icons above U+FFFF are baked from their own code points (that is how
// the fonts map them) and then moved to the stand-ins that drawn text uses:
// the glyph lookup then ends below U+FFFF (ImGui sizes it to the highest
// code point, 8 bytes each).
void move_icons_to_stand_ins(ImFont* font) {
    bool moved = false;
    for (ImFontGlyph& glyph : font->Glyphs) {
        const char32_t shown = icon_display_code(glyph.Codepoint);
        if (glyph.Codepoint > 0xFFFF && shown != glyph.Codepoint) {
            glyph.Codepoint = shown;
            moved = true;
        }
    }
    if (moved) font->BuildLookupTable();
}

// Whether the font draws `c`: an icon at its stand-in.
bool has_glyph(const ImFont* font, char32_t c) {
    return font->FindGlyphNoFallback(static_cast<ImWchar>(icon_display_code(c))) != nullptr;
}

bool is_cjk_script(Script s) {
    return s == Script::Japanese || s == Script::HanSimplified || s == Script::HanTraditional || s == Script::Hangul;
}

std::map<ImGuiContext*, std::unique_ptr<FontBank>>& banks() {
    static auto* map = new std::map<ImGuiContext*, std::unique_ptr<FontBank>>();
    return *map;
}

// Makes `ctx` current for the scope.
class ContextScope {
public:
    explicit ContextScope(ImGuiContext* ctx) : previous_(ImGui::GetCurrentContext()) { ImGui::SetCurrentContext(ctx); }
    ~ContextScope() { ImGui::SetCurrentContext(previous_); }

private:
    ImGuiContext* previous_;
};

}  // namespace

FontBank::FontBank(ImGuiContext* ctx) : ctx_(ctx), defs_(default_font_definitions()) {}

FontBank::~FontBank() {
    if (own_atlas_) IM_DELETE(own_atlas_);
}

StyleFont FontBank::style_font(TextStyle style) const {
    return body_size_ ? text_style_font(style, *body_size_) : current_text_style_font(style);
}

void FontBank::set_definitions(FontDefinitions defs, Script ui_script) {
    defs_ = std::move(defs);
    ui_script_ = ui_script;
    definitions_changed_ = true;
}

void FontBank::set_content_scale(float scale) {
    if (scale > 0.0f && scale != content_scale_) {
        content_scale_ = scale;
        definitions_changed_ = true;
    }
}

bool FontBank::rebuild_wanted() const { return definitions_changed_ || glyphs_wanted_ || sizes_wanted_; }

bool FontBank::interface_tier(int family, float size) const {
    // The body style's tier, and sizes screens asked for (the language
    // picker lists the names at a size of its own): not the other styles.
    for (int s = 0; s < TEXT_STYLE_COUNT; ++s) {
        const StyleFont style = style_font(static_cast<TextStyle>(s));
        if (static_cast<int>(style.family) != family || round_size(style.size) != size) continue;
        if (static_cast<TextStyle>(s) == TextStyle::Body || static_cast<TextStyle>(s) == TextStyle::Button)
            return true;
        return false;
    }
    return true;
}

bool FontBank::text_styles_baked() const {
    for (int s = 0; s < TEXT_STYLE_COUNT; ++s) {
        const StyleFont style = style_font(static_cast<TextStyle>(s));
        const float size = round_size(style.size);
        const auto& tiers = family(style.family).tiers;
        if (std::none_of(tiers.begin(), tiers.end(), [&](const Tier& t) { return t.size == size; })) return false;
    }
    return true;
}

std::optional<double> FontBank::rebuild_due_in(double now) const {
    if (definitions_changed_ || font_index_.empty() || !text_styles_baked()) return 0.0;
    if (!glyphs_wanted_ && !sizes_wanted_) return std::nullopt;
    if (wanted_now_) return 0.0;
    return std::max(0.0, last_rebuild_ + rebuild_interval_ - now);
}

bool FontBank::update(double now) {
    {
        // Someone else replaced the atlas's fonts (or this is a new context
        // at an old context's address): everything is built again.
        ContextScope scope(ctx_);
        const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
        for (const auto& [font, where] : font_index_)
            if (!fonts.contains(font)) definitions_changed_ = true;
        if (font_index_.empty() || !ImGui::GetIO().Fonts->IsBuilt()) definitions_changed_ = true;
    }
    // A text style whose size changed (apply_theme) is baked at once: the
    // interface would otherwise be drawn scaled until the next rebuild.
    const bool styles_changed = !text_styles_baked();
    // The sizes the frame just drawn asked for: those keep their tiers.
    bool asked_unbaked = false;
    for (Family& fam : families_) {
        for (float size : fam.asked)
            if (std::none_of(fam.tiers.begin(), fam.tiers.end(), [&](const Tier& t) { return t.size == size; }))
                asked_unbaked = true;
        fam.drawn = std::exchange(fam.asked, {});
    }
    if (!definitions_changed_ && !styles_changed) {
        // A size asked for early in a frame can be pushed out of the tiers
        // by smaller sizes asked later; rebuilding for it would bake the
        // same tiers again, every time. A size the tiers are full for gets
        // one once a size drawn before is drawn no more (another screen).
        if ((sizes_wanted_ || asked_unbaked) && !glyphs_wanted_) {
            sizes_wanted_ = false;
            for (int f = 0; f < 2; ++f)
                for (float size : planned_tiers(static_cast<FontFamily>(f)))
                    if (std::none_of(families_[f].tiers.begin(), families_[f].tiers.end(),
                                     [&](const Tier& t) { return t.size == size; }))
                        sizes_wanted_ = true;
        }
        if (!glyphs_wanted_ && !sizes_wanted_) return false;
        if (now - last_rebuild_ < rebuild_interval_ && !wanted_now_) return false;
    }
    rebuild();
    last_rebuild_ = now;
    return true;
}

std::vector<float> FontBank::planned_tiers(FontFamily which) const {
    std::vector<float> sizes;
    for (int s = 0; s < TEXT_STYLE_COUNT; ++s) {
        const StyleFont style = style_font(static_cast<TextStyle>(s));
        const float size = round_size(style.size);
        if (style.family == which && std::find(sizes.begin(), sizes.end(), size) == sizes.end()) sizes.push_back(size);
    }
    const Family& fam = family(which);
    auto add = [&](float size) {
        if (sizes.size() < MAX_TIERS && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    };
    // A size still drawn keeps the tier it has; a size asked for later (a
    // mark shown once a note is edited) takes only a tier left free. Moving
    // a size in use to another tier changes how its text measures, and every
    // layout measured with it (all the blocks of a long note) would have to
    // be measured again, in the middle of typing.
    for (float size : fam.drawn)
        if (std::any_of(fam.tiers.begin(), fam.tiers.end(), [&](const Tier& t) { return t.size == size && t.font; }))
            add(size);
    for (float size : fam.drawn) add(size);
    for (float size : fam.wanted_sizes) add(size);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

void FontBank::seed_family(Family& fam, Script ui_script, bool interface_texts) {
    fam.seed.clear();
    add_range(fam.seed, 0x20, 0x7E);
    add_range(fam.seed, 0xA0, 0x17F);    // Latin-1 and Latin Extended-A
    add_range(fam.seed, 0x2010, 0x2027);  // dashes, quotes, bullets, ellipsis
    add_range(fam.seed, 0x2030, 0x203A);
    fam.seed.insert(0x20AC);
    for (char32_t c : interface_icon_code_points()) fam.seed.insert(c);
    if (is_cjk_script(ui_script)) {
        add_range(fam.seed, 0x3000, 0x30FF);  // CJK punctuation, kana
        add_range(fam.seed, 0xFF01, 0xFF5E);  // full-width forms
    }
    // Code is drawn in the monospace family, the interface's texts are not.
    if (!interface_texts) return;
    // The characters written in the program's sources: the Japanese
    // interface texts (CJK only for a CJK interface), symbols and the like.
    const bool cjk_ui = is_cjk_script(ui_script);
    const std::string_view source_chars = embedded_text(bw_ui_charset_text, bw_ui_charset_text_end);
    std::size_t pos = 0;
    while (pos < source_chars.size()) {
        const char32_t c = text::decode_next(source_chars, pos);
        if (drawable(c) && (cjk_ui || !in_cjk_block(c))) fam.seed.insert(c);
    }
    // The languages' own names, shown by the language picker. Their shaped
    // glyphs are private-use characters, which may lie in planes 15 and 16
    // when the script fonts have many glyphs, and any of those makes ImGui's
    // lookup tables of a font reach that far (8 MB a tier): so they go only
    // into the tiers where the picker draws them. So do their CJK and Hangul
    // characters outside a CJK interface: they alone would make the lookup
    // of every other tier reach past U+D500 (about 440 KB a tier).
    fam.names_seed.clear();
    for (const Language& language : LANGUAGES) {
        std::size_t at = 0;
        while (at < language.native.size()) {
            const char32_t c = text::decode_next(language.native, at);
            if (drawable(c)) (cjk_ui || !in_cjk_block(c) ? fam.seed : fam.names_seed).insert(c);
        }
        if (needs_shaping(language.native))
            add_text(fam.names_seed, shape_text(language.native, is_rtl_script(language.script)));
    }
    // Every interface text of the current language, in the form tr() shows it.
    const std::uint8_t row = ui_language_row();
    const bool rtl = is_rtl_script(LANGUAGES[row].script);
    for (const auto& [key, value] : catalog_map(row)) {
        add_text(fam.seed, value);
        if (needs_shaping(value)) add_text(fam.seed, shape_text(value, rtl));
    }
}

void FontBank::prepare() {
    if (definitions_changed_) {
        for (int f = 0; f < 2; ++f) {
            Family& fam = families_[f];
            const auto& names = f == 0 ? defs_.proportional : defs_.monospace;
            fam.sources.clear();
            for (const std::string& name : names) {
                auto it = defs_.font_data.find(name);
                if (it == defs_.font_data.end() || !it->second.bytes) continue;
                if (std::optional<FaceCheck> check = check_face(*it->second.bytes, it->second.face_index))
                    fam.sources.push_back(Source{it->second, check->height_per_em});
            }
            seed_family(fam, ui_script_, f == static_cast<int>(FontFamily::Proportional));
            fam.absent.clear();  // other fonts may have them now
        }
        seeded_row_ = ui_language_row();
    }
    for (int f = 0; f < 2; ++f) {
        Family& fam = families_[f];
        std::vector<Tier> tiers;
        for (float size : planned_tiers(static_cast<FontFamily>(f))) {
            Tier tier;
            tier.size = size;
            for (Tier& old : fam.tiers)
                if (old.size == size) tier.extra = std::move(old.extra);
            tiers.push_back(std::move(tier));
        }
        fam.tiers = std::move(tiers);
        fam.wanted_sizes.clear();
    }
}

void FontBank::drop_expected_tiers() {
    for (int f = 0; f < 2; ++f) {
        Family& fam = families_[f];
        std::vector<float> styles;
        for (int s = 0; s < TEXT_STYLE_COUNT; ++s) {
            const StyleFont style = style_font(static_cast<TextStyle>(s));
            if (static_cast<int>(style.family) == f) styles.push_back(round_size(style.size));
        }
        std::erase_if(fam.tiers, [&](const Tier& t) {
            return fam.expected.count(t.size) && std::find(styles.begin(), styles.end(), t.size) == styles.end();
        });
    }
}

std::set<char32_t> FontBank::tier_wanted(int f, const Tier& tier) const {
    const Family& fam = families_[f];
    std::set<char32_t> wanted = fam.seed;
    if (interface_tier(f, tier.size)) wanted.insert(fam.names_seed.begin(), fam.names_seed.end());
    wanted.insert(fam.requested.begin(), fam.requested.end());
    wanted.insert(tier.extra.begin(), tier.extra.end());
    std::erase_if(wanted, [&](char32_t c) { return fam.absent.count(c) > 0; });
    return wanted;
}

void FontBank::bake(ImFontAtlas* atlas) {
    // The shaper's glyph characters: drawn only from the script fonts, never
    // from a font that maps the same private-use code point to a glyph of
    // its own.
    const ShapeFacesReader shape_faces;
    auto shaped_glyph = [&](char32_t c) {
        if (c >= PUA_PLANE15_START) return true;
        if (c < PUA_BMP_START || c > PUA_BMP_END) return false;
        return std::any_of(shape_faces.faces().begin(), shape_faces.faces().end(),
                           [&](const ShapeFace& f) { return f.owns(c); });
    };

    atlas->Clear();
    atlas->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    font_index_.clear();
    ranges_.clear();

    for (int f = 0; f < 2; ++f) {
        Family& fam = families_[f];
        if (fam.sources.empty()) continue;

        for (std::size_t t = 0; t < fam.tiers.size(); ++t) {
            Tier& tier = fam.tiers[t];
            std::set<char32_t> wanted = tier_wanted(f, tier);
            // Script fonts get every wanted character; the other fonts none
            // of the private-use planes, where the shaped glyphs live.
            std::vector<std::uint32_t> all, ordinary;
            auto add = [](std::vector<std::uint32_t>& ranges, char32_t c) {
                if (!ranges.empty() && ranges.back() + 1 == c)
                    ranges.back() = c;
                else {
                    ranges.push_back(c);
                    ranges.push_back(c);
                }
            };
            for (char32_t c : wanted) {
                add(all, c);
                if (!shaped_glyph(c)) add(ordinary, c);
            }
            all.push_back(0);
            ordinary.push_back(0);
            static_assert(sizeof(ImWchar) == sizeof(std::uint32_t), "ImGui must be built with 32-bit characters");
            // Moving a vector keeps its buffer, so these stay valid while
            // ranges_ grows.
            const std::uint32_t* all_ranges = ranges_.emplace_back(std::move(all)).data();
            const std::uint32_t* ordinary_ranges = ranges_.emplace_back(std::move(ordinary)).data();

            const float em_px = tier.size * content_scale_;
            ImFont* font = nullptr;
            for (std::size_t s = 0; s < fam.sources.size(); ++s) {
                const Source& src = fam.sources[s];
                ImFontConfig cfg;
                cfg.FontData = const_cast<std::uint8_t*>(src.data.bytes->data());
                cfg.FontDataSize = static_cast<int>(src.data.bytes->size());
                // ImGui copies a buffer it does not own, once per source and
                // tier: with a large CJK collection in both families that is
                // hundreds of megabytes. Claim ownership for the call (no
                // copy), then give it back so the atlas never frees bytes the
                // bank shares.
                cfg.FontDataOwnedByAtlas = true;
                cfg.FontNo = static_cast<int>(src.data.face_index);
                // The builder sizes a face by ascender − descender: give each
                // face the height that makes its em the tier's size.
                cfg.SizePixels = em_px * src.height_per_em;
                cfg.MergeMode = s > 0;
                cfg.GlyphRanges =
                    reinterpret_cast<const ImWchar*>(src.data.shaped_glyphs ? all_ranges : ordinary_ranges);
                std::snprintf(cfg.Name, sizeof cfg.Name, "%s %.1f #%zu", f == 0 ? "sans" : "mono", tier.size, s);
                ImFont* added = atlas->AddFont(&cfg);
                atlas->ConfigData.back().FontDataOwnedByAtlas = false;
                if (s == 0) font = added;
            }
            tier.font = font;
            font_index_[font] = {f, static_cast<int>(t)};
            // Kept only where an atlas built ahead is compared with the one
            // a bank would build.
            if (atlas == own_atlas_) tier.baked = std::move(wanted);
        }
    }

    fell_back_ = !atlas->Build();
    if (fell_back_) {
        // Should not happen (every face was checked): fall back to ImGui's
        // own font rather than leave the context without one.
        atlas->Clear();
        font_index_.clear();
        for (Family& fam : families_)
            for (Tier& tier : fam.tiers) tier.font = nullptr;
        ImFont* font = atlas->AddFontDefault();
        for (Family& fam : families_)
            for (Tier& tier : fam.tiers) tier.font = font;
        atlas->Build();
        // Known to update(), so the next frame doesn't take the atlas for
        // someone else's and try the same failing build again.
        font_index_[font] = {0, 0};
    }
    for (const auto& [font, where] : font_index_) move_icons_to_stand_ins(font);
    note_absent();
    // The font files are read again only by the next build: a large one (a
    // CJK collection) would otherwise keep megabytes of the process resident.
    for (const Family& fam : families_)
        for (const Source& src : fam.sources)
            if (src.data.bytes) src.data.bytes->release_pages();
}

void FontBank::note_absent() {
    // Whatever was wanted and is still missing, no font of the family has.
    for (Family& fam : families_) {
        for (Tier& tier : fam.tiers) {
            if (!tier.font) continue;
            for (const std::set<char32_t>* set : {&fam.seed, &fam.names_seed, &fam.requested, &tier.extra}) {
                if (set == &fam.names_seed && !interface_tier(static_cast<int>(&fam - families_), tier.size)) continue;
                for (char32_t c : *set)
                    if (!has_glyph(tier.font, c)) fam.absent.insert(c);
            }
        }
        for (Tier& tier : fam.tiers)
            std::erase_if(tier.extra, [&](char32_t c) { return fam.absent.count(c) > 0; });
    }
}

bool FontBank::covered_by(const FontBank& ahead) const {
    if (ahead.content_scale_ != content_scale_ || ahead.ui_script_ != ui_script_ || ahead.seeded_row_ != seeded_row_)
        return false;
    for (int f = 0; f < 2; ++f) {
        const Family& mine = families_[f];
        const Family& theirs = ahead.families_[f];
        if (mine.sources.size() != theirs.sources.size() || mine.tiers.size() != theirs.tiers.size()) return false;
        for (std::size_t s = 0; s < mine.sources.size(); ++s)
            if (mine.sources[s].data.bytes != theirs.sources[s].data.bytes ||
                mine.sources[s].data.face_index != theirs.sources[s].data.face_index ||
                mine.sources[s].data.shaped_glyphs != theirs.sources[s].data.shaped_glyphs)
                return false;
        for (std::size_t t = 0; t < mine.tiers.size(); ++t) {
            const Tier& tier = mine.tiers[t];
            const Tier& built = theirs.tiers[t];
            if (tier.size != built.size || !built.font) return false;
            for (char32_t c : tier_wanted(f, tier))
                if (!built.baked.count(c) && !theirs.absent.count(c)) return false;
        }
    }
    return true;
}

void FontBank::adopt(FontBank& ahead, ImGuiIO& io) {
    // The context owns its atlas: the one built ahead takes its place, and
    // its fonts (and the glyph ranges they point into) move with it.
    IM_DELETE(io.Fonts);
    io.Fonts = ahead.own_atlas_;
    ahead.own_atlas_ = nullptr;
    ranges_ = std::move(ahead.ranges_);
    font_index_ = std::move(ahead.font_index_);
    for (int f = 0; f < 2; ++f) {
        Family& fam = families_[f];
        Family& theirs = ahead.families_[f];
        for (std::size_t t = 0; t < fam.tiers.size(); ++t) fam.tiers[t].font = theirs.tiers[t].font;
        fam.absent.insert(theirs.absent.begin(), theirs.absent.end());
    }
    note_absent();
}

std::unique_ptr<FontBank> FontBank::build_ahead(FontDefinitions defs, Script ui_script, float body_size,
                                                const std::function<void(FontBank&)>& want) {
    std::unique_ptr<FontBank> bank(new FontBank(nullptr));
    bank->body_size_ = body_size;
    bank->set_definitions(std::move(defs), ui_script);
    if (want) want(*bank);
    bank->prepare();
    bank->own_atlas_ = IM_NEW(ImFontAtlas)();
    bank->bake(bank->own_atlas_);
    bank->finish();
    return bank;
}

void FontBank::offer_built_ahead(std::unique_ptr<FontBank> ahead) {
    if (ahead && ahead->own_atlas_) built_ahead_ = std::move(ahead);
}

void FontBank::finish() {
    definitions_changed_ = false;
    glyphs_wanted_ = false;
    wanted_now_ = false;
    sizes_wanted_ = false;
    ++rebuild_count_;
}

void FontBank::rebuild() {
    ContextScope scope(ctx_);
    ImGuiIO& io = ImGui::GetIO();
    const bool new_fonts = definitions_changed_ || fell_back_;
    const std::vector<float> sans_before = tier_sizes(FontFamily::Proportional);
    const std::vector<float> mono_before = tier_sizes(FontFamily::Monospace);
    prepare();
    // An atlas built ahead (while the window opened) is used when it has
    // every glyph this build would bake, at the same sizes from the same
    // fonts; else, or after its first chance, it is of no more use.
    std::unique_ptr<FontBank> ahead = std::move(built_ahead_);
    if (ahead && ctx_->FontAtlasOwnedByContext && covered_by(*ahead)) {
        adopt(*ahead, io);
        ++built_ahead_taken_;
    } else {
        // Without the atlas built ahead the first frame waits for this
        // build: sizes only expected are left to the build that follows
        // the frame, as sizes asked for are, so the frame comes no later.
        if (ahead) drop_expected_tiers();
        bake(io.Fonts);
    }
    for (Family& fam : families_) fam.expected.clear();
    io.FontDefault = text_style(TextStyle::Body).font;
    if (new_fonts || fell_back_ || tier_sizes(FontFamily::Proportional) != sans_before ||
        tier_sizes(FontFamily::Monospace) != mono_before)
        ++metrics_generation_;
    finish();
}

FontRef FontBank::font_for(FontFamily which, float size) {
    size = round_size(size);
    Family& fam = family(which);
    if (fam.tiers.empty() || !fam.tiers.front().font) return {};
    const Tier* best = nullptr;
    for (const Tier& tier : fam.tiers) {
        if (tier.size >= size) {
            best = &tier;
            break;
        }
    }
    const bool exact = best && best->size == size;
    if (!best) best = &fam.tiers.back();
    // Sizes in use are kept at the next rebuild; a new one is baked there
    // when it fits among the tiers.
    fam.expected.erase(size);
    fam.asked.insert(size);
    if (fam.wanted_sizes.insert(size).second && !exact) {
        const std::vector<float> planned = planned_tiers(which);
        if (std::find(planned.begin(), planned.end(), size) != planned.end()) sizes_wanted_ = true;
    }
    return FontRef{best->font, best->font->FontSize * size / best->size};
}

void FontBank::expect_sizes(FontFamily which, std::initializer_list<float> sizes) {
    Family& fam = family(which);
    for (float size : sizes) {
        size = round_size(size);
        if (!fam.wanted_sizes.insert(size).second) continue;
        fam.expected.insert(size);
        const bool baked = std::any_of(fam.tiers.begin(), fam.tiers.end(), [&](const Tier& t) { return t.size == size; });
        const std::vector<float> planned = planned_tiers(which);
        if (!baked && std::find(planned.begin(), planned.end(), size) != planned.end()) sizes_wanted_ = true;
    }
}

FontRef FontBank::text_style(TextStyle style) {
    const StyleFont f = style_font(style);
    return font_for(f.family, f.size);
}

void FontBank::want_text(ImFont* font, std::string_view text) {
    auto it = font_index_.find(font);
    if (it == font_index_.end()) return;
    Family& fam = families_[it->second.first];
    Tier& tier = fam.tiers[static_cast<std::size_t>(it->second.second)];
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        if (!drawable(c) || has_glyph(font, c)) continue;
        if (fam.absent.count(c)) continue;
        if (tier.extra.insert(c).second) glyphs_wanted_ = true;
    }
}

void FontBank::want_text(FontFamily which, std::string_view text) {
    Family& fam = family(which);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = text::decode_next(text, pos);
        if (!drawable(c) || fam.absent.count(c)) continue;
        // A seeded character is in every tier already: rebuilding the whole
        // atlas for it (each new letter typed) only stalls the frames.
        if (fam.requested.insert(c).second && !fam.seed.count(c)) glyphs_wanted_ = true;
    }
}

void FontBank::want_ahead(FontFamily which, std::string_view text) {
    // Shaping a whole long note would delay its opening: the first screenful
    // is what must not show gaps; later lines are baked as they are drawn.
    constexpr std::size_t AHEAD_BYTES = 16 * 1024;
    std::string_view start = text.substr(0, std::min(text.size(), AHEAD_BYTES));
    if (start.size() < text.size()) {
        const std::size_t line_end = start.rfind('\n');
        if (line_end != std::string_view::npos) start = start.substr(0, line_end);
    }
    // Baked without waiting, so the first frame that draws the note has
    // every glyph: a character still missing would show as the marker, a
    // shaped glyph as a gap.
    const bool before = glyphs_wanted_;
    glyphs_wanted_ = false;
    want_text(which, text);
    if (needs_shaping(start)) want_text(which, shape_text(start, false));
    if (glyphs_wanted_) wanted_now_ = true;
    glyphs_wanted_ = glyphs_wanted_ || before;
}

bool FontBank::known_absent(FontFamily which, char32_t c) const { return family(which).absent.count(c) > 0; }

int FontBank::atlas_width() const {
    ContextScope scope(ctx_);
    return ImGui::GetIO().Fonts->TexWidth;
}

int FontBank::atlas_height() const {
    ContextScope scope(ctx_);
    return ImGui::GetIO().Fonts->TexHeight;
}

std::vector<float> FontBank::tier_sizes(FontFamily which) const {
    std::vector<float> out;
    for (const Tier& t : family(which).tiers) out.push_back(t.size);
    return out;
}

FontBank& font_bank(ImGuiContext* ctx) {
    auto& map = banks();
    auto it = map.find(ctx);
    if (it == map.end()) it = map.emplace(ctx, std::make_unique<FontBank>(ctx)).first;
    return *it->second;
}

void destroy_font_bank(ImGuiContext* ctx) { banks().erase(ctx); }

FontScope::FontScope(FontFamily family, float size) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    previous_scale_ = window->FontWindowScale;
    const FontRef ref = font_bank(ImGui::GetCurrentContext()).font_for(family, size);
    ImGui::PushFont(ref.font);  // a null font pushes the default
    ImFont* pushed = ImGui::GetFont();
    if (ref.font) ImGui::SetWindowFontScale(ref.size / (pushed->FontSize * pushed->Scale));
}

FontScope::FontScope(TextStyle style)
    : FontScope(current_text_style_font(style).family, current_text_style_font(style).size) {}

FontScope::~FontScope() {
    ImGui::SetWindowFontScale(previous_scale_);
    ImGui::PopFont();
}

}  // namespace bw
