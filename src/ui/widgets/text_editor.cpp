#include "ui/widgets/text_editor.h"

#include <algorithm>
#include <cmath>

#include "bw_item_hooks.h"
#include "fonts/icons/icon_codes.h"
#include "i18n/unicode.h"
#include "imgui_internal.h"
#include "shape/shaping.h"

namespace bw {

namespace {

float font_advance(const void* ctx, char32_t c) {
    const auto* m = static_cast<const EditorFontMeasure*>(ctx);
    if (c == '\r') return 0;  // the CR of a CRLF line end stays invisible
    if (c < 0x20 ? c != '\t' : c == 0x7F) return m->control_advance;
    if (c > IM_UNICODE_CODEPOINT_MAX || is_shaped_glyph_code(c)) return m->control_advance;
    // Drawn text reaches the font with its icons at their stand-ins.
    return m->font->GetCharAdvance(static_cast<ImWchar>(icon_display_code(c))) * m->scale;
}

void ensure_init(TextEditorState& st) {
    if (!st.initialized) {
        core_init(st.core, {&font_advance, &st.measure});
        st.initialized = true;
    }
    st.core.advance = {&font_advance, &st.measure};  // the state may have moved
}

// The text of one visual line as the font draws it: control characters and
// the shaper's private-use glyph characters become the fallback glyph (their
// measured width), invalid bytes U+FFFD, and a carriage return (zero width)
// is left out.
void drawable_text(std::string_view bytes, const ImFont* font, std::string& out) {
    out.clear();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t c;
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            c = static_cast<unsigned char>(bytes[pos++]);
        } else {
            c = text::decode_next(bytes, pos);
        }
        if (c == '\r') continue;
        // A private-use character the shaper draws a glyph with would show
        // as that unrelated glyph.
        if ((c < 0x20 && c != '\t') || c == 0x7F || c > IM_UNICODE_CODEPOINT_MAX || is_shaped_glyph_code(c))
            c = font->FallbackChar;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            text::append_utf8(out, c);
        }
    }
}

struct Frame {
    ImRect inner;
    ImVec2 pad;
    float line_h;
    float scroll;
};

std::size_t index_at_point(TextEditorState& st, const Frame& f, ImVec2 p) {
    float y = p.y - f.inner.Min.y + f.scroll - f.pad.y;
    std::size_t line = y <= 0 ? 0 : static_cast<std::size_t>(y / f.line_h);
    bool end = false;
    float x = p.x - f.inner.Min.x - f.pad.x;
    std::size_t index = y < 0 ? 0 : core_index_at(st.core, line, x, &end);
    if (y >= 0 && line >= layout_total_lines(st.core.layout)) {
        index = core_chars(st.core);
        end = false;
    }
    st.core.at_line_end = end;
    return index;
}

// The clipboard holds a C string: a NUL byte would cut the copied text short
// (and a cut would lose the rest), so it travels as U+FFFD.
std::string clipboard_text(const EditorCore& core) {
    std::string out = text::decode_utf8_lossy(core_selected_text(core));
    for (std::size_t at = out.find('\0'); at != std::string::npos; at = out.find('\0', at))
        out.replace(at, 1, "\xEF\xBF\xBD");
    return out;
}

void place_caret(TextEditorState& st, std::size_t index, bool extend) {
    history_break(st.core.history);
    st.core.caret = index;
    if (!extend) st.core.anchor = index;
    st.core.preferred_x = -1;
}

}  // namespace

void text_editor_load(TextEditorState& st, std::string_view text) {
    ensure_init(st);
    core_load(st.core, text);
    st.core.changed = false;
    st.dragging = false;
    st.scroll_to_caret = true;
}

void text_editor_replace(TextEditorState& st, std::string_view text) {
    ensure_init(st);
    bool user_changed = st.core.changed;
    core_replace_all(st.core, text);
    st.core.changed = user_changed;
}

void text_editor_set_selection(TextEditorState& st, std::size_t anchor, std::size_t caret) {
    ensure_init(st);
    core_set_selection(st.core, anchor, caret);
    st.scroll_to_caret = true;
}

void text_editor_focus(TextEditorState& st) { st.focus_requested = true; }

const std::string& text_editor_text(const TextEditorState& st) { return document_text(st.core.doc); }

std::size_t text_editor_bytes(const TextEditorState& st) { return document_bytes(st.core.doc); }

DocumentEdits text_editor_take_edits(TextEditorState& st) { return document_take_edits(st.core.doc); }

std::string text_editor_byte_slice(const TextEditorState& st, std::size_t from, std::size_t count) {
    return document_byte_slice(st.core.doc, from, count);
}

const TextCounts& text_editor_counts(const TextEditorState& st) { return st.core.doc.counts; }

bool text_editor_ends_with_line_feed(const TextEditorState& st) { return document_ends_with_line_feed(st.core.doc); }

std::pair<std::size_t, std::size_t> text_editor_selection(const TextEditorState& st) { return core_selection(st.core); }

std::size_t text_editor_caret(const TextEditorState& st) { return st.core.caret; }

TextEditorResult text_editor(const char* str_id, TextEditorState& st, ImVec2 size, const TextEditorOptions& opt) {
    ensure_init(st);
    ImGuiContext& g = *GImGui;
    ImGuiIO& io = g.IO;

    ImFont* font = opt.font ? opt.font : ImGui::GetFont();
    const float font_size = opt.font_size > 0 ? opt.font_size : (opt.font ? opt.font->FontSize : ImGui::GetFontSize());
    const float line_h = std::max(1.0f, std::floor(font_size * opt.line_spacing));
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    if (size.x <= 0) size.x = std::max(avail.x, 1.0f);
    if (size.y <= 0) size.y = std::max(avail.y, line_h + 2 * opt.padding.y);

    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const bool visible = ImGui::BeginChild(str_id, size, ImGuiChildFlags_None,
                                           ImGuiWindowFlags_AlwaysVerticalScrollbar | ImGuiWindowFlags_NoNavInputs);
    ImGui::PopStyleVar();
    TextEditorResult result;
    if (!visible) {
        ImGui::EndChild();
        result.selection = core_selection(st.core);
        return result;
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID id = window->GetID("##text");

    // Measuring: a new font or size drops every cached wrap, and so does the
    // same font rebuilt with glyphs loaded since (they had the fallback's width).
    const bool font_changed = st.measure.font != font || st.layout_font_size != font_size ||
                              st.measure.base_size != font->FontSize || st.measure.glyphs != font->Glyphs.Size;
    st.measure.font = font;
    st.measure.base_size = font->FontSize;
    st.measure.glyphs = font->Glyphs.Size;
    st.measure.scale = font_size / font->FontSize;
    st.measure.control_advance = font->FallbackAdvanceX * st.measure.scale;
    st.layout_font_size = font_size;
    Frame f{window->InnerRect, opt.padding, line_h, window->Scroll.y};
    const float caret_w = std::max(1.0f, std::floor(font_size / 14.0f));
    const float wrap_w = std::max(1.0f, f.inner.GetWidth() - 2 * f.pad.x - caret_w);
    if (font_changed || st.core.layout.width != wrap_w) {
        // Every height is estimated again; keep the paragraph at the top of
        // the view there.
        const bool had_layout = st.core.layout.width > 0 && st.layout_line_h > 0;
        std::size_t anchor = 0;
        if (had_layout) {
            std::size_t top_line =
                f.scroll > f.pad.y ? static_cast<std::size_t>((f.scroll - f.pad.y) / st.layout_line_h) : 0;
            anchor = layout_para_at_line(st.core.layout, top_line);
        }
        if (font_changed) st.core.layout.width = -1;
        core_set_width(st.core, wrap_w, font_advance(&st.measure, U'x'));
        if (anchor > 0) {
            f.scroll = f.pad.y + static_cast<float>(layout_first_line(st.core.layout, anchor)) * line_h;
            window->Scroll.y = f.scroll;
        }
        if (g.ActiveId == id) st.scroll_to_caret = true;  // while typing, the caret stays in view
    }
    st.layout_line_h = line_h;

    ImGui::ItemAdd(f.inner, id);
    IMGUI_TEST_ENGINE_ITEM_INFO(id, str_id, g.LastItemData.StatusFlags);
    const bool hovered = ImGui::ItemHoverable(f.inner, id, ImGuiItemFlags_None);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);

    // A press anywhere else gives the keyboard up, as ImGui's own text fields
    // do; the field's own scroll bar only lends it out while held.
    const bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    if (g.ActiveId == id && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && !hovered) ImGui::ClearActiveID();
    const ImGuiID scrollbar_id = ImGui::GetWindowScrollbarID(window, ImGuiAxis_Y);
    bool scrollbar_released = false;
    if (g.ActiveId == scrollbar_id && scrollbar_id != 0) {
        if (st.was_active) st.scrollbar_held = true;
    } else if (st.scrollbar_held) {
        st.scrollbar_held = false;
        scrollbar_released = g.ActiveId == 0;
    }

    // Activation: a click, a focus request from the caller, or keyboard navigation.
    if ((clicked || st.focus_requested || g.NavActivateId == id || scrollbar_released) && g.ActiveId != id) {
        ImGui::SetActiveID(id, window);
        ImGui::SetFocusID(id, window);
        ImGui::FocusWindow(window);
        history_break(st.core.history);
    }
    st.focus_requested = false;
    const bool active = g.ActiveId == id;
    st.was_active = active || st.scrollbar_held;
    const bool editable = !opt.read_only;
    const std::size_t page_lines = std::max(1.0f, std::floor(f.inner.GetHeight() / line_h) - 1);

    if (active) {
        // Holding the keyboard must not keep the pointer from the rest of the
        // window (toolbar, sidebar, the scroll bar); a held button still does.
        g.ActiveIdAllowOverlap = !io.MouseDown[ImGuiMouseButton_Left];
        // Marks a text field as being edited: the input queue then keeps key
        // presses and typed characters in their order across frames (typing
        // "ab" then Backspace in one frame would otherwise delete first), and
        // the application can tell that keys go to a text field.
        g.WantTextInputNextFrame = 1;
        // Keep these keys from navigation: arrows and Page keys move the
        // caret, Tab must not move focus out, Enter must not activate items.
        g.ActiveIdUsingNavDirMask |= (1 << ImGuiDir_Left) | (1 << ImGuiDir_Right) | (1 << ImGuiDir_Up) | (1 << ImGuiDir_Down);
        for (ImGuiKey key : {ImGuiKey_Home, ImGuiKey_End, ImGuiKey_PageUp, ImGuiKey_PageDown, ImGuiKey_Tab,
                             ImGuiKey_Enter, ImGuiKey_KeypadEnter})
            ImGui::SetKeyOwner(key, id);
        if (clicked) ImGui::SetKeyOwner(ImGuiKey_MouseLeft, id);
    }

    // Mouse.
    if (clicked) {
        std::size_t index = index_at_point(st, f, io.MousePos);
        if (io.MouseClickedCount[ImGuiMouseButton_Left] >= 2) {
            core_select_word(st.core, index);
        } else {
            place_caret(st, index, io.KeyShift);
        }
        st.dragging = true;
    } else if (st.dragging) {
        if (!io.MouseDown[ImGuiMouseButton_Left] || !active) {
            st.dragging = false;
        } else {
            // Dragging past the top or bottom edge scrolls toward the pointer.
            float over = 0;
            if (io.MousePos.y < f.inner.Min.y) over = io.MousePos.y - f.inner.Min.y;
            if (io.MousePos.y > f.inner.Max.y) over = io.MousePos.y - f.inner.Max.y;
            if (over != 0) {
                float max_scroll = std::max(0.0f, 2 * f.pad.y + layout_total_lines(st.core.layout) * line_h -
                                                      f.inner.GetHeight());
                f.scroll = std::clamp(f.scroll + over * std::min(1.0f, io.DeltaTime * 10.0f), 0.0f, max_scroll);
                window->Scroll.y = f.scroll;
            }
            if (over != 0 || io.MouseDelta.x != 0 || io.MouseDelta.y != 0) {
                ImVec2 p(io.MousePos.x, std::clamp(io.MousePos.y, f.inner.Min.y, f.inner.Max.y - 1));
                place_caret(st, index_at_point(st, f, p), true);
            }
        }
    }

    // Keyboard.
    EditorKeyCommand command = EditorKeyCommand::None;
    if (active) {
        const bool ctrl = io.KeyCtrl;
        const bool shift = io.KeyShift;
        const ImGuiInputFlags repeat = ImGuiInputFlags_Repeat;
        // Shortcuts are polled every frame so their routes stay claimed.
        const bool sc_all = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_A, id);
        const bool sc_copy = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_C, id) || ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_Insert, id);
        const bool sc_cut = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_X, id, repeat) || ImGui::Shortcut(ImGuiMod_Shift | ImGuiKey_Delete, id, repeat);
        const bool sc_paste = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_V, id, repeat) || ImGui::Shortcut(ImGuiMod_Shift | ImGuiKey_Insert, id, repeat);
        const bool sc_undo = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_Z, id, repeat);
        const bool sc_redo = ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiMod_Shift | ImGuiKey_Z, id, repeat) ||
                             ImGui::Shortcut(ImGuiMod_Ctrl | ImGuiKey_Y, id, repeat);

        // Enter, Tab and Shift+Tab belong to the caller's editing commands; the
        // first pressed wins, extra Shift or Alt is accepted, Ctrl is not.
        if (!ctrl && !io.KeySuper && editable) {
            if (ImGui::IsKeyPressed(ImGuiKey_Tab, true) && shift) command = EditorKeyCommand::ShiftTab;
            else if (ImGui::IsKeyPressed(ImGuiKey_Tab, true)) command = EditorKeyCommand::Tab;
            else if (ImGui::IsKeyPressed(ImGuiKey_Enter, true) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, true))
                command = EditorKeyCommand::Enter;
        }

        auto move = [&](CaretMotion m) {
            core_move(st.core, m, shift, page_lines);
            st.scroll_to_caret = true;
        };
        if (ImGui::IsKeyPressed(ImGuiKey_LeftArrow, true)) move(ctrl ? CaretMotion::WordLeft : CaretMotion::Left);
        else if (ImGui::IsKeyPressed(ImGuiKey_RightArrow, true)) move(ctrl ? CaretMotion::WordRight : CaretMotion::Right);
        else if (ImGui::IsKeyPressed(ImGuiKey_UpArrow, true)) move(CaretMotion::Up);
        else if (ImGui::IsKeyPressed(ImGuiKey_DownArrow, true)) move(CaretMotion::Down);
        else if (ImGui::IsKeyPressed(ImGuiKey_Home, true)) move(ctrl ? CaretMotion::DocumentStart : CaretMotion::LineStart);
        else if (ImGui::IsKeyPressed(ImGuiKey_End, true)) move(ctrl ? CaretMotion::DocumentEnd : CaretMotion::LineEnd);
        else if (ImGui::IsKeyPressed(ImGuiKey_PageUp, true)) move(CaretMotion::PageUp);
        else if (ImGui::IsKeyPressed(ImGuiKey_PageDown, true)) move(CaretMotion::PageDown);
        else if (sc_all) core_select_all(st.core);
        else if (sc_copy && core_has_selection(st.core)) ImGui::SetClipboardText(clipboard_text(st.core).c_str());
        else if (sc_cut && core_has_selection(st.core)) {
            ImGui::SetClipboardText(clipboard_text(st.core).c_str());
            if (editable) core_delete_selection(st.core);
        } else if (sc_paste && editable) {
            if (const char* clip = ImGui::GetClipboardText(); clip && *clip)
                core_insert(st.core, text::decode_utf8_lossy(clip), EditKind::Other);
            history_break(st.core.history);
        } else if (sc_undo && editable) core_undo(st.core);
        else if (sc_redo && editable) core_redo(st.core);
        else if (!ctrl && ImGui::IsKeyPressed(ImGuiKey_Backspace, true) && editable) core_backspace(st.core);
        else if (!ctrl && !shift && ImGui::IsKeyPressed(ImGuiKey_Delete, true) && editable) core_delete(st.core);

        // Typed text, including what an input method commits. Ctrl (without
        // AltGr) chords are commands, not characters.
        if (editable && !(ctrl && !io.KeyAlt) && !io.InputQueueCharacters.empty()) {
            std::string typed;
            for (ImWchar c : io.InputQueueCharacters) {
                if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
                text::append_utf8(typed, static_cast<char32_t>(c));
            }
            if (!typed.empty()) core_insert(st.core, typed, EditKind::Typing);
        }
        io.InputQueueCharacters.resize(0);
    }
    if (st.core.changed) st.scroll_to_caret = true;

    // Keep the caret in view after edits and caret moves.
    const float view_h = f.inner.GetHeight();
    if (st.scroll_to_caret) {
        st.scroll_to_caret = false;
        CaretPlace place = core_caret_place(st.core);
        float top = f.pad.y + static_cast<float>(place.line) * line_h;
        if (top - f.pad.y < f.scroll) f.scroll = std::max(0.0f, top - f.pad.y);
        else if (top + line_h + f.pad.y > f.scroll + view_h) f.scroll = top + line_h + f.pad.y - view_h;
        window->Scroll.y = f.scroll;
    }

    // Drawing: only the visual lines inside the view are laid out.
    ImDrawList* dl = window->DrawList;
    const TextEditorColors& c = opt.colors;
    const ImU32 col_text = c.text ? c.text : ImGui::GetColorU32(ImGuiCol_Text);
    const ImU32 col_placeholder = c.placeholder ? c.placeholder : ImGui::GetColorU32(ImGuiCol_TextDisabled);
    const ImU32 col_selection = c.selection ? c.selection : ImGui::GetColorU32(ImGuiCol_TextSelectedBg);
    const ImU32 col_caret = c.caret ? c.caret : col_text;
    const float origin_x = f.inner.Min.x + f.pad.x;
    const double origin_y = static_cast<double>(f.inner.Min.y) + f.pad.y - f.scroll;
    const float glyph_dy = std::floor((line_h - font_size) * 0.5f);
    static thread_local std::string buf;

    EditorCore& core = st.core;
    const GlyphAdvance adv = core.advance;
    if (core_chars(core) == 0 && !opt.placeholder.empty()) {
        std::vector<LineStart> starts;
        soft_wrap(opt.placeholder, wrap_w, adv, starts);
        starts.push_back({0, static_cast<std::uint32_t>(opt.placeholder.size())});
        std::uint32_t from = 0;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            drawable_text(opt.placeholder.substr(from, starts[i].byte - from), font, buf);
            ImVec2 pos(origin_x, static_cast<float>(origin_y + i * line_h + glyph_dy));
            dl->AddText(font, font_size, pos, col_placeholder, buf.data(), buf.data() + buf.size());
            bw_report_drawn_text(buf.data(), buf.data() + buf.size(), pos);
            from = starts[i].byte;
        }
    }

    const std::size_t first_visible = f.scroll > f.pad.y ? static_cast<std::size_t>((f.scroll - f.pad.y) / line_h) : 0;
    const std::size_t paragraphs = document_paragraphs(core.doc);
    const auto [sel_start, sel_end] = core_selection(core);
    const TextPos caret_pos = document_locate(core.doc, core.caret);
    const float newline_w = font_advance(&st.measure, U' ');
    std::size_t para = layout_para_at_line(core.layout, first_visible);
    std::size_t line = first_visible - std::min(first_visible, layout_first_line(core.layout, para));
    while (para < paragraphs) {
        const ParagraphLines& pl = layout_paragraph(core.layout, core.doc, para, adv);
        const std::size_t para_first = layout_first_line(core.layout, para);
        const std::size_t para_start = paragraph_char_start(core.doc, para);
        line = std::min(line, pl.starts.size());
        double y = origin_y + static_cast<double>(para_first + line) * line_h;
        if (y > f.inner.Max.y) break;
        for (; line <= pl.starts.size(); ++line, y += line_h) {
            if (y > f.inner.Max.y) break;
            VisualLine vl = layout_line(core.layout, core.doc, para, line);
            const float top = static_cast<float>(y);
            const std::size_t ls = para_start + vl.start;
            const std::size_t le = para_start + vl.end;
            if (sel_start < sel_end && sel_start <= le && sel_end > ls) {
                std::size_t a = std::max(sel_start, ls);
                std::size_t b = std::min(sel_end, le);
                float x0 = line_x_of(core.doc, vl, a - para_start, adv);
                float x1 = line_x_of(core.doc, vl, b - para_start, adv);
                if (sel_end > le && vl.last && para + 1 < paragraphs) x1 += newline_w;  // the line feed
                if (x1 > x0) dl->AddRectFilled(ImVec2(origin_x + x0, top), ImVec2(origin_x + x1, top + line_h), col_selection);
            }
            std::string_view bytes = paragraph_text(core.doc, para).substr(vl.start_byte, vl.end_byte - vl.start_byte);
            if (!bytes.empty()) {
                drawable_text(bytes, font, buf);
                ImVec2 pos(origin_x, top + glyph_dy);
                dl->AddText(font, font_size, pos, col_text, buf.data(), buf.data() + buf.size());
                bw_report_drawn_text(buf.data(), buf.data() + buf.size(), pos);
            }
            if (active && caret_pos.para == para &&
                layout_line_of_offset(core.layout, para, caret_pos.offset, core.at_line_end) == line) {
                float x = origin_x + line_x_of(core.doc, vl, caret_pos.offset, adv);
                dl->AddRectFilled(ImVec2(x, top), ImVec2(x + caret_w, top + line_h), col_caret);
                // Where an input method may put its candidate window.
                g.PlatformImeData.WantVisible = true;
                g.PlatformImeData.InputPos = ImVec2(x - 1.0f, top);
                g.PlatformImeData.InputLineHeight = line_h;
            }
        }
        ++para;
        line = 0;
    }

    // The content height gives the scroll bar its range.
    // (Measured from the frame's start position: Scroll.y may have moved since Begin.)
    const float content_h = 2 * f.pad.y + static_cast<float>(layout_total_lines(core.layout)) * line_h;
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorStartPos.y + content_h);

    result.changed = core.changed;
    if (core.changed) result.inserted = core.inserted;
    core.changed = false;
    result.active = g.ActiveId == id;
    result.command = command;
    result.selection = core_selection(core);
    ImGui::EndChild();
    return result;
}

}  // namespace bw
