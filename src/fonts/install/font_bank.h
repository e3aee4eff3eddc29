#pragma once
// The fonts of one GUI context, realised in Dear ImGui's atlas.
//
// ImGui bakes fixed sizes and fixed characters into one texture, while the
// screens draw any text at many sizes. So each family is baked at a few size
// tiers (the text styles' sizes and sizes the screens asked for), every tier
// one ImFont merging the family's fonts in order (a character is drawn from
// the first font that has it, all at one em), and each holds only the
// characters that were wanted: a seed set (ASCII, Latin-1, punctuation, the
// interface icons, the current catalog) plus the characters found missing
// while drawing. Missing characters and new sizes are collected during the
// frame and baked by update() before the next frame, at most every
// `rebuild_interval` seconds; characters no font has are remembered so they
// never cause another rebuild. ImFont pointers are only valid until the next
// update() that rebuilds.
//
// At start the first atlas can be built on another thread while the window
// opens, and is taken by the first update() when it is the one that would
// be built:
//
//   auto ahead = FontBank::build_ahead(defs, script, body_size, [](FontBank& b) { b.expect_sizes(...); });
//   ... make the GUI context ...
//   font_bank(ctx).set_definitions(defs, script);
//   font_bank(ctx).offer_built_ahead(std::move(ahead));
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "fonts/install/font_definitions.h"
#include "i18n/languages.h"
#include "theme/text_styles.h"

struct ImFont;
struct ImFontAtlas;
struct ImGuiContext;
struct ImGuiIO;

namespace bw {

// A font to draw with at a size, in ImGui's units: pass `size` to
// ImDrawList::AddText and ImFont::CalcTextSizeA.
struct FontRef {
    ImFont* font = nullptr;
    float size = 0.0f;
};

class FontBank {
public:
    explicit FontBank(ImGuiContext* ctx);

    // New definitions, built by the next update(). Until the first call the
    // program's own fonts are used.
    void set_definitions(FontDefinitions defs, Script ui_script);
    // The window's content scale (HiDPI): sizes in points times this.
    void set_content_scale(float scale);
    void set_rebuild_interval(double seconds) { rebuild_interval_ = seconds; }

    // Call between frames, before ImGui::NewFrame. Rebuilds the atlas when
    // the definitions changed, or when characters or sizes are wanted and
    // the last rebuild is at least rebuild_interval old (`now` in seconds on
    // any steady clock). True when it rebuilt: the renderer must then upload
    // the atlas texture again.
    bool update(double now);
    bool rebuild_wanted() const;
    // Seconds from `now` until update() will rebuild (0 when it would now),
    // nothing when nothing waits. A throttled rebuild needs a frame at that
    // time: without one, a character first missed in an idle window would
    // stay undrawn until the next input.
    std::optional<double> rebuild_due_in(double now) const;

    // The tier for a size (points): the exact one when baked, else the
    // smallest larger one scaled down (or the largest scaled up), and the
    // size is baked at a later rebuild while there is room for more tiers.
    FontRef font_for(FontFamily family, float size);
    // Sizes the coming screens will ask for (points), told before they are
    // drawn: the next rebuild bakes them as if they had been asked for
    // already, so the first build has them and the first frame is not
    // followed by a second build for its sizes. A size no screen then asks
    // for is dropped at the rebuild after.
    void expect_sizes(FontFamily family, std::initializer_list<float> sizes);
    FontRef text_style(TextStyle style);

    // Marks the characters of `text` that `font` lacks as wanted.
    void want_text(ImFont* font, std::string_view text);
    // Wanted in every tier of the family from the next rebuild on.
    void want_text(FontFamily family, std::string_view text);
    // Text known before it is drawn (a note just opened): its characters,
    // and for the complex scripts the glyphs its start is shaped into (what
    // the first screen shows), which the next update() bakes without
    // waiting for the rebuild interval, so the first frame that draws the
    // text draws them.
    void want_ahead(FontFamily family, std::string_view text);

    // The atlas the first update() of a bank with these definitions and
    // body text size would build (after `want` told it what is known to be
    // drawn), built now on any thread, with no GUI context: for the window
    // opening meanwhile. Before any ImGui context exists, since ImGui's
    // allocator counts into the current one.
    static std::unique_ptr<FontBank> build_ahead(FontDefinitions defs, Script ui_script, float body_size,
                                                 const std::function<void(FontBank&)>& want);
    // The next rebuild takes that atlas instead of building one when it has
    // every glyph the rebuild would bake, at the same sizes from the same
    // fonts; it builds as usual otherwise.
    void offer_built_ahead(std::unique_ptr<FontBank> ahead);
    // An atlas built ahead waits for the next rebuild.
    bool built_ahead_offered() const { return built_ahead_ != nullptr; }

    ~FontBank();
    FontBank(const FontBank&) = delete;
    FontBank& operator=(const FontBank&) = delete;

    // Changes with every rebuild that may change how text measures: other
    // fonts or scale, or another set of tiers (a size then drawn from
    // another tier). A rebuild that only adds characters to the same tiers
    // keeps it: each tier's glyphs and line height come from the same faces
    // at the same size, so text measured before measures the same, apart
    // from a character that was missing (drawn as the fallback) in it.
    // Layouts kept across frames measure again only when this changes.
    int metrics_generation() const { return metrics_generation_; }

    // For tests and diagnostics.
    int rebuild_count() const { return rebuild_count_; }
    // Builds that took the atlas built ahead instead of building one.
    int built_ahead_taken() const { return built_ahead_taken_; }
    bool known_absent(FontFamily family, char32_t c) const;
    int atlas_width() const;
    int atlas_height() const;
    std::vector<float> tier_sizes(FontFamily family) const;

private:
    struct Source {
        FontData data;
        float height_per_em = 1.0f;
    };
    struct Tier {
        float size = 0;  // points
        ImFont* font = nullptr;
        std::set<char32_t> extra;  // wanted beyond the family's seed
        std::set<char32_t> baked;  // asked of the fonts at the last build
    };
    struct Family {
        std::vector<Source> sources;
        std::set<char32_t> seed;       // the interface's characters
        std::set<char32_t> names_seed;  // shaped language names: see interface_tier()
        std::set<char32_t> requested;  // want_text(family, …)
        std::unordered_set<char32_t> absent;
        std::vector<Tier> tiers;
        std::set<float> wanted_sizes;  // asked for since the last rebuild
        std::set<float> expected;      // of those, only told by expect_sizes()
        std::set<float> asked;         // asked for since the last update()
        std::set<float> drawn;         // asked for in the frame before that
    };

    void seed_family(Family& family, Script ui_script, bool interface_texts);
    bool text_styles_baked() const;
    // A tier the language names are drawn in: the body text's, or a size
    // some screen asked for.
    bool interface_tier(int family, float size) const;
    void rebuild();
    // rebuild()'s steps: the sources, seeds and tiers to build; the atlas
    // built from them; the characters found in no font; the flags reset.
    void prepare();
    void bake(ImFontAtlas* atlas);
    void note_absent();
    void finish();
    std::set<char32_t> tier_wanted(int family, const Tier& tier) const;
    bool covered_by(const FontBank& ahead) const;
    void drop_expected_tiers();
    void adopt(FontBank& ahead, ImGuiIO& io);
    StyleFont style_font(TextStyle style) const;
    std::vector<float> planned_tiers(FontFamily which) const;
    Family& family(FontFamily f) { return families_[static_cast<int>(f)]; }
    const Family& family(FontFamily f) const { return families_[static_cast<int>(f)]; }

    ImGuiContext* ctx_;
    FontDefinitions defs_;
    Script ui_script_ = Script::Latin;
    Family families_[2];
    std::map<ImFont*, std::pair<int, int>> font_index_;  // font → (family, tier)
    std::vector<std::vector<std::uint32_t>> ranges_;    // kept alive for the atlas
    float content_scale_ = 1.0f;
    double rebuild_interval_ = 0.5;
    double last_rebuild_ = -1e300;
    bool definitions_changed_ = true;
    bool glyphs_wanted_ = false;
    bool wanted_now_ = false;  // want_ahead() found new characters
    bool sizes_wanted_ = false;
    int rebuild_count_ = 0;
    int metrics_generation_ = 0;
    bool fell_back_ = false;  // the last build failed and drew with ImGui's own font
    int built_ahead_taken_ = 0;
    std::optional<float> body_size_;  // a bank built ahead: else the theme's
    std::uint8_t seeded_row_ = 0;     // the interface language of the seeds
    ImFontAtlas* own_atlas_ = nullptr;  // a bank built ahead: its atlas, until adopted
    std::unique_ptr<FontBank> built_ahead_;
};

// The bank of a context, created on first use; destroy it before the
// context. GUI thread only.
FontBank& font_bank(ImGuiContext* ctx);
void destroy_font_bank(ImGuiContext* ctx);

// Draws the widgets inside it with a family and size (points): pushes the
// tier's font and scales the current window's font to the size.
class FontScope {
public:
    FontScope(FontFamily family, float size);
    explicit FontScope(TextStyle style);
    ~FontScope();
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    float previous_scale_ = 1.0f;
};

}  // namespace bw
