// Text reaches the font in its display form (fonts/icons/icon_codes.h): the
// icons above U+FFFF as the stand-in code points the atlas bakes them at.
// The link replaces every call into ImGui's two text entry points, from
// ImGui's widgets and from the program alike (--wrap, see CMakeLists.txt),
// with these; the calls inside the drawing code itself see the text already
// converted. Both return or draw exactly what the originals do for text
// without such icons, which is passed through untouched.
#include <string>
#include <string_view>

#include "bw_item_hooks.h"
#include "fonts/icons/icon_codes.h"
#include "imgui.h"
#include "imgui_internal.h"

#define BW_ADD_TEXT_FONT _ZN10ImDrawList7AddTextEPK6ImFontfRK6ImVec2jPKcS7_fPK6ImVec4
#define BW_ADD_TEXT _ZN10ImDrawList7AddTextERK6ImVec2jPKcS4_
#define BW_CALC_TEXT_SIZE _ZNK6ImFont13CalcTextSizeAEfffPKcS1_PS1_
#define BW_CAT(a, b) a##b
#define BW_REAL(name) BW_CAT(__real_, name)
#define BW_WRAP(name) BW_CAT(__wrap_, name)

extern "C" {
void BW_REAL(BW_ADD_TEXT_FONT)(ImDrawList* list, const ImFont* font, float size, const ImVec2& pos, ImU32 col,
                               const char* begin, const char* end, float wrap_width, const ImVec4* clip);
ImVec2 BW_REAL(BW_CALC_TEXT_SIZE)(const ImFont* font, float size, float max_width, float wrap_width,
                                  const char* begin, const char* end, const char** remaining);
}

namespace {

std::string_view text_of(const char* begin, const char* end) {
    return begin ? std::string_view(begin, end ? std::size_t(end - begin) : std::char_traits<char>::length(begin))
                 : std::string_view();
}

// Drawn text is converted on the GUI thread and used before the next call.
thread_local std::string shown;

// ImGui's text field places its caret, selection and clicks by each edited
// character's advance in the font's lookup, at the real code point: an icon
// measures as the fallback glyph there, a C1 control as the icon at its
// stand-in. So the text it is editing is drawn as it stands, where the
// caret agrees with it (an icon shows as the fallback glyph until the field
// is left).
bool is_text_being_edited(const char* begin) {
    const ImGuiContext* g = GImGui;
    return g && g->ActiveId != 0 && g->InputTextState.ID == g->ActiveId && begin == g->InputTextState.TextA.Data;
}

}  // namespace

extern "C" {

void BW_WRAP(BW_ADD_TEXT_FONT)(ImDrawList* list, const ImFont* font, float size, const ImVec2& pos, ImU32 col,
                               const char* begin, const char* end, float wrap_width, const ImVec4* clip) {
    if (auto observe = bw_item_hooks().text_painted) observe(list, font, size, pos, col, begin, end, wrap_width, clip);
    const std::string_view text = text_of(begin, end);
    if (is_text_being_edited(begin) || !bw::icon_display_form(text, shown)) {
        BW_REAL(BW_ADD_TEXT_FONT)(list, font, size, pos, col, begin, end, wrap_width, clip);
        return;
    }
    BW_REAL(BW_ADD_TEXT_FONT)
    (list, font, size, pos, col, shown.data(), shown.data() + shown.size(), wrap_width, clip);
}

void BW_WRAP(BW_ADD_TEXT)(ImDrawList* list, const ImVec2& pos, ImU32 col, const char* begin, const char* end) {
    BW_WRAP(BW_ADD_TEXT_FONT)(list, nullptr, 0.0f, pos, col, begin, end, 0.0f, nullptr);
}

ImVec2 BW_WRAP(BW_CALC_TEXT_SIZE)(const ImFont* font, float size, float max_width, float wrap_width,
                                  const char* begin, const char* end, const char** remaining) {
    const std::string_view text = text_of(begin, end);
    std::string converted;
    if (!bw::icon_display_form(text, converted))
        return BW_REAL(BW_CALC_TEXT_SIZE)(font, size, max_width, wrap_width, begin, end, remaining);
    const char* stop = nullptr;
    const ImVec2 result = BW_REAL(BW_CALC_TEXT_SIZE)(font, size, max_width, wrap_width, converted.data(),
                                                     converted.data() + converted.size(), &stop);
    // Where the measuring stopped, as a position in the caller's text.
    if (remaining) *remaining = begin + bw::text_offset_of_display(text, std::size_t(stop - converted.data()));
    return result;
}

}  // extern "C"
