/*
 * Drives Dear ImGui without a window: input events are queued, frames are run one at a time, and
 * what each frame drew is recorded. Hook functions in a shared table find the harness that owns
 * the context and hand it items and texts; these collect in per-frame vectors and move to the
 * last_ vectors once Render has run. Queries read only the last_ vectors, so a frame must have run
 * before a label can be found. The mouse and keyboard helpers queue events and run frames, and
 * each frame calls the stored UI function again.
 */
#include "support/ui_harness.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bw_item_hooks.h"
#include "imgui_internal.h"

namespace bw::test {
namespace {

// ---- fonts ----------------------------------------------------------------

// Latin, Greek, Cyrillic, punctuation, arrows and box shapes: what interface
// texts in tests use besides Japanese.
const ImWchar BASE_RANGES[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x0400, 0x04FF, 0x2000, 0x206F,
                               0x2190, 0x21FF, 0x2500, 0x25FF, 0};

bool readable(const char* path) { return access(path, R_OK) == 0; }

// ImGui's FreeType builder makes ascender − descender equal to the requested
// size. Returns that height in ems, so merged faces can be given one em.
float height_in_ems(const char* path, int face_index) {
    // Gives 0 when the library or the face can't be opened, or when the face has no units per em;
    // the caller takes 0 as "unknown" and skips the scaling.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return 0.0f;
    float ems = 0.0f;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path, face_index, &face) == 0) {
        if (face->units_per_EM > 0) ems = float(face->ascender - face->descender) / float(face->units_per_EM);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return ems;
}

}  // namespace

void add_test_fonts(ImFontAtlas* atlas, float size, bool japanese) {
    float base_ems = 0.0f;
    if (readable(DEJAVU_SANS_PATH)) {
        atlas->AddFontFromFileTTF(DEJAVU_SANS_PATH, size, nullptr, BASE_RANGES);
        base_ems = height_in_ems(DEJAVU_SANS_PATH, 0);
    } else {
        std::fprintf(stderr, "ui_harness: %s missing, using ImGui's built-in font\n", DEJAVU_SANS_PATH);
        atlas->AddFontDefault();
    }
    if (japanese && readable(NOTO_CJK_PATH)) {
        ImFontConfig merge;
        // Merging adds the glyphs to the font added just before, so the base font or the built-in
        // one must already be in the atlas.
        merge.MergeMode = true;
        merge.FontNo = 0;  // the Japanese face of the collection
        float cjk_ems = height_in_ems(NOTO_CJK_PATH, 0);
        // Equal sizes would give the two faces different ems. If the base were 1.2 em high and the
        // merged face 1.5, size 16 would become 16 × 1.5 / 1.2 = 20, and both would get about 13.3
        // pixels per em. With either height unknown the plain size is used.
        float cjk_size = base_ems > 0.0f && cjk_ems > 0.0f ? size * cjk_ems / base_ems : size;
        atlas->AddFontFromFileTTF(NOTO_CJK_PATH, cjk_size, &merge, atlas->GetGlyphRangesJapanese());
    }
}

namespace {

void add_fonts(ImFontAtlas* atlas, const HarnessOptions& o) { add_test_fonts(atlas, o.font_size, o.japanese); }

// No renderer: the pixels are never uploaded, any non-null id will do.
void finish_atlas(ImFontAtlas* atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels builds the atlas when it isn't built yet; NewFrame needs a built
    // atlas, and no renderer is there to ask for it.
    atlas->GetTexDataAsAlpha8(&pixels, &width, &height);
    atlas->SetTexID(ImTextureID(intptr_t(1)));
}

// Built once per process for each size/Japanese pair; never freed, so
// harnesses made later reuse it.
ImFontAtlas* shared_atlas(const HarnessOptions& o) {
    static std::mutex mutex;
    static auto* atlases = new std::map<std::pair<float, bool>, ImFontAtlas*>;
    std::lock_guard lock(mutex);
    // A new pair gets a null entry, which the reference lets the code below fill. The lock is held
    // during the build, so two threads can't build the same atlas twice.
    ImFontAtlas*& atlas = (*atlases)[{o.font_size, o.japanese}];
    if (!atlas) {
        atlas = IM_NEW(ImFontAtlas)();
        add_fonts(atlas, o);
        finish_atlas(atlas);
    }
    return atlas;
}

// ---- hook routing ----------------------------------------------------------

std::vector<UiHarness*>& live_harnesses() {
    // Kept in order of construction; the destructor relies on this to pick the newest harness that
    // remains.
    static auto* list = new std::vector<UiHarness*>;
    return *list;
}

// Null for a context that no live harness owns, so hook calls from other contexts are dropped.
UiHarness* harness_for(ImGuiContext* ctx) {
    for (UiHarness* h : live_harnesses())
        if (h->context() == ctx) return h;
    return nullptr;
}

void record_painted(ImDrawList* list, const ImFont* font, float size, ImVec2 pos, const char* begin, const char* end,
                    float wrap_width, const ImVec4* fine_clip);

// Each constructor calls this. The lambdas capture nothing and look the harness up on each call,
// so installing them again changes nothing and one table serves several harnesses.
void install_hooks() {
    BwItemHooks& hooks = bw_item_hooks();
    hooks.item_add = [](ImGuiContext* ctx, ImGuiID id, const ImRect& bb, const ImGuiLastItemData*) {
        if (UiHarness* h = harness_for(ctx)) h->on_item_add(id, bb.Min, bb.Max);
    };
    hooks.item_info = [](ImGuiContext* ctx, ImGuiID id, const char* label, int flags) {
        if (UiHarness* h = harness_for(ctx)) h->on_item_info(id, label, flags);
    };
    hooks.text_drawn = [](ImGuiContext* ctx, const char* begin, const char* end, ImVec2 pos, float width) {
        if (UiHarness* h = harness_for(ctx)) h->on_text_drawn(begin, end, pos, width);
    };
    // The painted-text probe: every ImDrawList::AddText call, from ImGui's
    // widgets and from the program, with the caller's text.
    hooks.text_painted = [](ImDrawList* list, const ImFont* font, float size, const ImVec2& pos, ImU32 col,
                            const char* begin, const char* end, float wrap_width, const ImVec4* clip) {
        // Text with zero alpha leaves no visible pixels and is not recorded.
        if ((col & IM_COL32_A_MASK) != 0) record_painted(list, font, size, pos, begin, end, wrap_width, clip);
    };
}

// Gives the text to the harness of the current context. The hook passes on the caller's raw
// arguments, so the defaults are filled in here before measuring: a null end means a
// NUL-terminated text, and a null font or a size of 0 means the draw list's own.
void record_painted(ImDrawList* list, const ImFont* font, float size, ImVec2 pos, const char* begin, const char* end,
                    float wrap_width, const ImVec4* fine_clip) {
    UiHarness* h = harness_for(ImGui::GetCurrentContext());
    if (!h || !begin) return;
    if (!end) end = begin + std::char_traits<char>::length(begin);
    if (begin == end) return;
    if (!font) font = list->_Data->Font;
    if (size == 0.0f) size = list->_Data->FontSize;
    PaintedText text;
    text.text.assign(begin, end);
    text.pos = pos;
    // FLT_MAX sets no maximum width, so the full advance is measured even when the text will be
    // clipped.
    text.width = font ? font->CalcTextSizeA(size, FLT_MAX, wrap_width, begin, end).x : 0.0f;
    text.fine_clip = fine_clip != nullptr;
    // The draw list's clip rectangle is the one in force at this moment; it is copied now because
    // later pushes and pops change it.
    text.clip = fine_clip ? *fine_clip : list->_CmdHeader.ClipRect;
    h->on_text_painted(std::move(text));
}

std::string current_window_name() {
    ImGuiWindow* window = GImGui ? GImGui->CurrentWindow : nullptr;
    return window ? std::string(window->Name) : std::string();
}

void add_mod_events(ImGuiIO& io, int mods, bool down) {
    struct ModKey {
        int mod;
        ImGuiKey key;
    };
    constexpr ModKey MODS[] = {{ImGuiMod_Ctrl, ImGuiKey_LeftCtrl},
                               {ImGuiMod_Shift, ImGuiKey_LeftShift},
                               {ImGuiMod_Alt, ImGuiKey_LeftAlt},
                               {ImGuiMod_Super, ImGuiKey_LeftSuper}};
    // The shortcut modifier is Ctrl on this platform.
    if (mods & ImGuiMod_Shortcut) mods = (mods & ~ImGuiMod_Shortcut) | ImGuiMod_Ctrl;
    for (const ModKey& m : MODS) {
        if (!(mods & m.mod)) continue;
        // As the GLFW backend does: the physical key and the modifier state.
        io.AddKeyEvent(m.key, down);
        io.AddKeyEvent(ImGuiKey(m.mod), down);
    }
}

void add_chord_events(ImGuiIO& io, ImGuiKeyChord chord, bool down) {
    int mods = chord & ImGuiMod_Mask_;
    ImGuiKey key = ImGuiKey(chord & ~ImGuiMod_Mask_);
    // Modifiers go down before the key and come up after it, so the key changes while they are
    // held. Ctrl+S queues LeftCtrl, Ctrl, S going down and S, LeftCtrl, Ctrl going up. A chord of
    // modifiers alone queues no key.
    if (down) add_mod_events(io, mods, true);
    if (key != ImGuiKey_None) io.AddKeyEvent(key, down);
    if (!down) add_mod_events(io, mods, false);
}

}  // namespace

// Child windows are named "Parent/Name_1234ABCD"; tests name them "Name".
bool child_window_name_is(std::string_view label, std::string_view name) {
    constexpr std::size_t ID_LEN = 9;  // "_" + 8 hex digits
    if (name.empty() || label.size() < name.size() + ID_LEN + 1) return false;
    // For "Panel/List_92D64EDA" (19 characters) and "List", start is 19 - 9 - 4 = 6, with the
    // slash at 5 and the underscore at 10. The size check above leaves room for the slash, so
    // start is at least 1.
    std::size_t start = label.size() - ID_LEN - name.size();
    if (label[start - 1] != '/' || label[label.size() - ID_LEN] != '_') return false;
    if (label.substr(start, name.size()) != name) return false;
    for (char c : label.substr(label.size() - 8))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool label_matches(std::string_view label, std::string_view query) {
    if (label == query) return true;
    if (child_window_name_is(label, query)) return true;
    // This covers "###" queries too, as they begin with the same two characters: "###bw-name"
    // finds "Name###bw-name" whatever its visible part. A suffix shared by several widgets matches
    // all of them.
    if (query.starts_with("##")) return label.ends_with(query);
    if (query.find("##") != std::string_view::npos) return false;
    // "Save##row3" is cut at 4 and compares as "Save". Without "##" in the label, find returns
    // npos and substr takes the whole label.
    return label.substr(0, label.find("##")) == query;
}

// ---- lifecycle ---------------------------------------------------------------

UiHarness::UiHarness(HarnessOptions options) : options_(options) {
    // A misused ImGui API in a screen under test fails the test at once.
    bw_set_imgui_asserts_fatal(true);
    // Both are read before this harness's context becomes current. Whether the earlier context
    // belonged to a harness is noted now, because by the time of the destructor that harness may
    // be gone and can't be looked up.
    previous_context_ = ImGui::GetCurrentContext();
    previous_was_harness_ = harness_for(previous_context_) != nullptr;
    ImFontAtlas* atlas = nullptr;
    if (options_.own_atlas) {
        own_atlas_ = IM_NEW(ImFontAtlas)();
        add_fonts(own_atlas_, options_);
        finish_atlas(own_atlas_);
        atlas = own_atlas_;
    } else {
        atlas = shared_atlas(options_);
    }
    context_ = ImGui::CreateContext(atlas);
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // With no settings file ImGui neither loads nor saves window positions, so one test's layout
    // can't reach another.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = options_.display_size;
    // ImGui calls its item hooks only while this flag is set on the context; without it no item
    // would be recorded and lookups by label would fail.
    context_->TestEngineHookItems = true;
    install_hooks();
    live_harnesses().push_back(this);
}

UiHarness::~UiHarness() {
    auto& list = live_harnesses();
    // Leaves the list first, so a hook that fires while the context is destroyed no longer finds
    // this harness.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    ImGui::DestroyContext(context_);
    // A context doesn't own an atlas passed to CreateContext, so the private one is deleted here,
    // after the context that points at it. The shared atlas stays for other harnesses.
    if (own_atlas_) IM_DELETE(own_atlas_);
    // Hand the current context back, but never one of a harness already gone.
    if (!list.empty())
        ImGui::SetCurrentContext(list.back()->context());
    else
        ImGui::SetCurrentContext(previous_was_harness_ ? nullptr : previous_context_);
}

// Makes this harness's context current first, so that with several harnesses alive the events
// reach the right queue.
ImGuiIO& UiHarness::io() {
    ImGui::SetCurrentContext(context_);
    return ImGui::GetIO();
}

// ---- frames ------------------------------------------------------------------

void UiHarness::set_ui(std::function<void()> draw) { ui_ = std::move(draw); }

void UiHarness::set_before_frame(std::function<void()> hook) { before_frame_ = std::move(hook); }

void UiHarness::frame(std::function<void()> draw) {
    set_ui(std::move(draw));
    frame();
}

void UiHarness::frame() { run_frame(delta_time); }

void UiHarness::frames(int count) {
    for (int i = 0; i < count; ++i) frame();
}

void UiHarness::advance(float seconds) { run_frame(seconds); }

void UiHarness::run_frame(float dt) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = options_.display_size;
    // ImGui needs a positive time step, so zero or a negative value falls back to 1/60 s.
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    if (before_frame_) before_frame_();
    // The hook above may have changed the fonts, which leaves the atlas unbuilt; this check
    // therefore has to come after it and before NewFrame.
    if (!io.Fonts->IsBuilt()) finish_atlas(io.Fonts);

    added_.clear();
    items_.clear();
    texts_.clear();
    painted_.clear();
    ImGui::NewFrame();
    if (ui_) ui_();
    ImGui::Render();
    // The last_ vectors change only when the frame is complete, so a query made inside the UI
    // function still answers for the previous frame. A moved-from vector has no specified content,
    // hence the clears below.
    last_items_ = std::move(items_);
    last_texts_ = std::move(texts_);
    last_painted_ = std::move(painted_);
    items_.clear();
    texts_.clear();
    painted_.clear();
    ++frame_count_;
}

// ---- hooks -------------------------------------------------------------------

void UiHarness::on_item_add(ImGuiID id, ImVec2 min, ImVec2 max) { added_.push_back({id, {min, max}}); }

// A widget arrives in two calls: on_item_add brings its rectangle, and this one brings its label
// and flags. The two are joined by id.
void UiHarness::on_item_info(ImGuiID id, const char* label, int flags) {
    ItemRecord record;
    record.id = id;
    record.label = label ? label : "";
    record.status_flags = flags;
    record.disabled = GImGui && (GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled) != 0;
    record.window = current_window_name();
    // Searched from the back, so an id added more than once in a frame gets its latest rectangle.
    // An id that was never added keeps a rectangle of zeros.
    for (auto it = added_.rbegin(); it != added_.rend(); ++it) {
        if (it->id == id) {
            record.rect = it->rect;
            break;
        }
    }
    items_.push_back(std::move(record));
}

void UiHarness::on_text_drawn(const char* begin, const char* end, ImVec2 pos, float width) {
    DrawnText text;
    text.text.assign(begin, end ? end : begin + std::char_traits<char>::length(begin));
    text.pos = pos;
    text.width = width;
    ImGuiWindow* window = context_->CurrentWindow;
    if (window) {
        text.window = window->Name;
        text.in_tooltip = (window->Flags & ImGuiWindowFlags_Tooltip) != 0;
    }
    texts_.push_back(std::move(text));
}

// The window noted is the one being built when the text is painted, not one derived from the draw
// list. Text sent to a foreground list therefore carries the window whose code drew it.
void UiHarness::on_text_painted(PaintedText text) {
    if (ImGuiWindow* window = context_->CurrentWindow) {
        text.window = window->Name;
        text.in_tooltip = (window->Flags & ImGuiWindowFlags_Tooltip) != 0;
    }
    painted_.push_back(std::move(text));
}

// ---- queries -----------------------------------------------------------------

std::vector<ItemRecord> UiHarness::find_items(std::string_view label) const {
    std::vector<ItemRecord> found;
    for (const ItemRecord& item : last_items_)
        if (label_matches(item.label, label)) found.push_back(item);
    return found;
}

std::optional<ItemRecord> UiHarness::find_item(std::string_view label) const {
    for (const ItemRecord& item : last_items_)
        if (label_matches(item.label, label)) return item;
    return std::nullopt;
}

std::optional<ItemRect> UiHarness::item_rect(std::string_view label) const {
    if (auto item = find_item(label)) return item->rect;
    return std::nullopt;
}

std::string UiHarness::describe_items() const {
    std::string out;
    for (const ItemRecord& item : last_items_) {
        out += "  \"" + item.label + "\" in \"" + item.window + "\"\n";
    }
    return out;
}

bool UiHarness::saw_text(std::string_view fragment) const {
    for (const DrawnText& t : last_texts_)
        if (t.text.find(fragment) != std::string::npos) return true;
    return false;
}

bool UiHarness::saw_text_ignoring_spaces(std::string_view text) const {
    auto without_spaces = [](std::string_view t, std::string& out) {
        for (char ch : t)
            if (ch != ' ') out += ch;
    };
    // Nothing is put between the texts, so a match can span several: "Save" and "as copy" join to
    // "Saveascopy", which contains "Save as" as "Saveas". A match may also start or end inside a
    // word, and an empty text is always found.
    std::string all, wanted;
    for (const DrawnText& t : last_texts_) without_spaces(t.text, all);
    without_spaces(text, wanted);
    return all.find(wanted) != std::string::npos;
}

// Splits `shown` into words, builds a second list in which touching fragments are merged, then
// lays the words over consecutive entries of each list, forwards and then backwards. The first
// complete run is returned, so unmerged fragments are preferred to merged ones.
std::vector<DrawnText> UiHarness::drawn_words(std::string_view shown) const {
    std::vector<std::string_view> words;
    for (std::size_t pos = 0; pos <= shown.size();) {
        // After the last space find returns npos, which min turns into the end of the text. Empty
        // pieces are skipped, so two spaces in a row add no word.
        const std::size_t end = std::min(shown.find(' ', pos), shown.size());
        if (end > pos) words.push_back(shown.substr(pos, end - pos));
        pos = end + 1;
    }
    std::vector<const DrawnText*> drawn;
    // A fragment of spaces alone would interrupt a run of words, so it is left out.
    for (const DrawnText& t : last_texts_)
        if (t.text.find_first_not_of(' ') != std::string::npos) drawn.push_back(&t);
    if (words.empty()) return {};
    // words[from, to) joined by single spaces, as a fragment holding several
    // words kept together ("tag: / path:") shows them.
    auto joined = [&](std::size_t from, std::size_t to) {
        std::string out;
        for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + std::string(words[i]);
        return out;
    };
    const std::size_t n = words.size();
    // A word of mixed directions ("ה-.md") may be drawn as touching pieces,
    // one per direction: those count as one text, read left to right.
    std::vector<DrawnText> touching;
    for (std::size_t d = 0; d < drawn.size();) {
        std::vector<const DrawnText*> group{drawn[d]};
        std::size_t e = d + 1;
        for (; e < drawn.size(); ++e) {
            const DrawnText& t = *drawn[e];
            // Touching means the same line and edges that meet, both within half a pixel, on
            // either side. A member at x 10 with width 20 ends at 30: a fragment starting at 30.3
            // joins and one at 31 doesn't. A negative width means it wasn't reported, so that
            // fragment joins nothing.
            const bool touches = std::any_of(group.begin(), group.end(), [&](const DrawnText* g) {
                return std::fabs(g->pos.y - t.pos.y) < 0.5f && g->width >= 0 && t.width >= 0 &&
                       (std::fabs(g->pos.x + g->width - t.pos.x) < 0.5f || std::fabs(t.pos.x + t.width - g->pos.x) < 0.5f);
            });
            if (!touches) break;
            group.push_back(&t);
        }
        // The pieces may have been drawn right to left, so they are put in order of x before their
        // texts are joined. Pieces at 10 (width 20) and 30 (width 15) give a merged width of 30 +
        // 15 - 10 = 35.
        std::sort(group.begin(), group.end(), [](const DrawnText* a, const DrawnText* b) { return a->pos.x < b->pos.x; });
        DrawnText merged = *group.front();
        merged.text.clear();
        for (const DrawnText* g : group) merged.text += g->text;
        merged.width = group.back()->pos.x + group.back()->width - group.front()->pos.x;
        touching.push_back(std::move(merged));
        d = e;
    }
    std::vector<const DrawnText*> pieces_drawn;
    // The pointers are taken only now that `touching` is complete, since its growth would have
    // moved the elements.
    for (const DrawnText& t : touching) pieces_drawn.push_back(&t);
    for (const std::vector<const DrawnText*>* list : {&drawn, &pieces_drawn})
    for (bool reversed : {false, true}) {
        const std::vector<const DrawnText*>& drawn = *list;
        for (std::size_t start = 0; start < drawn.size(); ++start) {
            std::vector<DrawnText> out;
            std::size_t done = 0;  // words matched, from the front (or from the back when reversed)
            for (std::size_t d = start; d < drawn.size() && done < n; ++d) {
                std::size_t took = 0;
                for (std::size_t k = 1; k <= n - done && !took; ++k) {
                    // Tries the shortest piece first. Reversed, the piece is taken from the end of
                    // the words still left but keeps its reading order: for a, b, c the first
                    // fragment is compared with "c", "b c" and "a b c".
                    const std::string piece = reversed ? joined(n - done - k, n - done) : joined(done, done + k);
                    if (piece == drawn[d]->text) took = k;
                }
                // A run can't skip a fragment: one that matches nothing ends this attempt, and the
                // next start is tried.
                if (!took) break;
                out.push_back(*drawn[d]);
                done += took;
            }
            if (done == n) return out;
        }
    }
    return {};
}

std::vector<std::string> UiHarness::tooltip_texts() const {
    std::vector<std::string> out;
    for (const DrawnText& t : last_texts_)
        if (t.in_tooltip) out.push_back(t.text);
    return out;
}

// ---- mouse -------------------------------------------------------------------

void UiHarness::mouse_move(ImVec2 pos) {
    io().AddMousePosEvent(pos.x, pos.y);
    frame();
}

void UiHarness::mouse_down(ImGuiMouseButton button) {
    io().AddMouseButtonEvent(button, true);
    frame();
}

void UiHarness::mouse_up(ImGuiMouseButton button) {
    io().AddMouseButtonEvent(button, false);
    frame();
    // Read after the frame has advanced ImGui's clock. ImGui times a double-click from press to
    // press, and a release comes after its press, so a wait counted from here is long enough.
    last_release_time_ = context_->Time;
}

// A press soon after the last release would count as a double-click: let
// enough of ImGui's time pass first.
void UiHarness::settle_double_click() {
    double since = context_->Time - last_release_time_;
    float limit = io().MouseDoubleClickTime;
    // With ImGui's default limit of 0.30 s and a release 1/60 s ago, one frame of 0.35 s runs.
    // Before the first release nothing is waited for, since last_release_time_ starts far in the
    // past.
    if (since < limit) advance(limit + 0.05f);
}

bool UiHarness::found_or_report(std::string_view label) const {
    if (find_item(label)) return true;
    std::fprintf(stderr, "ui_harness: no item \"%.*s\" in the last frame; items:\n%s", int(label.size()),
                 label.data(), describe_items().c_str());
    return false;
}

// Looks the label up again, because the caller may have run a frame since its own check. The
// button stays down; the caller releases it.
bool UiHarness::press_item(std::string_view label, ImGuiMouseButton button) {
    auto item = find_item(label);
    if (!item) return found_or_report(label);
    move_onto(*item, label);
    mouse_down(button);
    return true;
}

// ImGui decides which window is hovered from the previous frame's windows, so
// a window that was still hidden (its first frame) or moving needs another
// frame. Hovering may also shift the layout (a highlight, a tooltip): aim
// again at the item's new place.
void UiHarness::move_onto(const ItemRecord& item, std::string_view label) {
    ImVec2 target = item.rect.center();
    std::string window = item.window;
    // At most three tries, so an item that shifts on every hover can't keep this running.
    // Afterwards the pointer stays at the last place tried, and a press lands there.
    for (int attempt = 0; attempt < 3; ++attempt) {
        mouse_move(target);
        auto again = find_item(label);
        if (!again) return;
        ImVec2 c = again->rect.center();
        bool moved = c.x != target.x || c.y != target.y;
        ImGuiWindow* hovered = context_->HoveredWindow;
        // Fails while another window lies over the item, or while ImGui hasn't yet taken its
        // window as hovered; the next try then gives it one more frame.
        bool window_hovered = hovered && again->window == hovered->Name;
        if (!moved && window_hovered) return;
        target = c;
    }
}

bool UiHarness::hover(std::string_view label) {
    auto item = find_item(label);
    if (!item) return false;
    move_onto(*item, label);
    return true;
}

void UiHarness::click_at(ImVec2 pos, ImGuiMouseButton button) {
    settle_double_click();
    mouse_move(pos);
    mouse_down(button);
    mouse_up(button);
}

// The label is looked up before any frame runs, so a miss leaves the UI
// exactly as it was (settling a double-click would run a frame).
bool UiHarness::click(std::string_view label, ImGuiMouseButton button) {
    if (!found_or_report(label)) return false;
    settle_double_click();
    if (!press_item(label, button)) return false;
    mouse_up(button);
    return true;
}

// Waits only before the first press. The second press follows two frames later, about 0.033 s at
// the default delta_time, which is within ImGui's limit; a much larger delta_time would keep the
// two from merging.
void UiHarness::double_click_at(ImVec2 pos) {
    settle_double_click();
    mouse_move(pos);
    mouse_down(0);
    mouse_up(0);
    mouse_down(0);
    mouse_up(0);
}

bool UiHarness::double_click(std::string_view label) {
    if (!found_or_report(label)) return false;
    settle_double_click();
    if (!press_item(label, ImGuiMouseButton_Left)) return false;
    mouse_up(0);
    mouse_down(0);
    mouse_up(0);
    return true;
}

void UiHarness::drag_from_to(ImVec2 from, ImVec2 to, int steps) {
    settle_double_click();
    mouse_move(from);
    mouse_down(0);
    // At least one step avoids a division by zero and makes sure the pointer reaches `to`. From x
    // 100 to 180 in 4 steps it stops at 120, 140, 160 and 180, with a frame at each.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / float(steps);
        mouse_move({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
    }
    mouse_up(0);
}

bool UiHarness::drag(std::string_view label, ImVec2 delta) {
    auto rect = item_rect(label);
    if (!rect) return false;
    // The start comes from the last frame's rectangle and isn't aimed again after the hover,
    // unlike in a click.
    ImVec2 from = rect->center();
    drag_from_to(from, {from.x + delta.x, from.y + delta.y});
    return true;
}

void UiHarness::wheel_at(ImVec2 pos, float dy, float dx) {
    // The move gets a frame of its own, so the window under the pointer is already hovered when
    // the wheel event arrives.
    mouse_move(pos);
    io().AddMouseWheelEvent(dx, dy);
    frame();
}

bool UiHarness::wheel(std::string_view label, float dy, float dx) {
    auto rect = item_rect(label);
    if (!rect) return false;
    wheel_at(rect->center(), dy, dx);
    return true;
}

// ---- keyboard ----------------------------------------------------------------

void UiHarness::key_down(ImGuiKeyChord chord) {
    add_chord_events(io(), chord, true);
    frame();
}

void UiHarness::key_up(ImGuiKeyChord chord) {
    add_chord_events(io(), chord, false);
    frame();
}

void UiHarness::press(ImGuiKeyChord chord) {
    key_down(chord);
    key_up(chord);
}

void UiHarness::type_text(std::string_view utf8) {
    // ImGui reads up to a NUL, which a string_view needn't have, hence the copy. Anything after a
    // NUL inside the text is not typed.
    std::string text(utf8);
    io().AddInputCharactersUTF8(text.c_str());
    frame();
}

bool UiHarness::type_into(std::string_view label, std::string_view utf8) {
    if (!click(label)) return false;
    // The click puts the cursor where it landed in the text, and typing would insert there.
    press(ImGuiMod_Ctrl | ImGuiKey_End);
    type_text(utf8);
    return true;
}

bool UiHarness::replace_text(std::string_view label, std::string_view utf8) {
    if (!click(label)) return false;
    press(ImGuiMod_Ctrl | ImGuiKey_A);
    // Typing nothing would leave the selected text in place, so an empty replacement deletes the
    // selection instead.
    if (utf8.empty())
        press(ImGuiKey_Delete);
    else
        type_text(utf8);
    return true;
}

}  // namespace bw::test
