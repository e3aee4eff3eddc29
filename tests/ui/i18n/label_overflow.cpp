#include "label_overflow.h"

#include <cmath>

#include "imgui_internal.h"

namespace bw::test {
namespace {

constexpr float SLACK = 1.5f;  // rounding of glyph advances

bool contains(const ItemRect& r, ImVec2 p) {
    return p.x >= r.min.x - SLACK && p.x <= r.max.x + SLACK && p.y >= r.min.y - SLACK && p.y <= r.max.y + SLACK;
}

std::string rect_text(const ItemRect& r) {
    return "[" + std::to_string(int(r.min.x)) + "," + std::to_string(int(r.min.y)) + " – " + std::to_string(int(r.max.x)) +
           "," + std::to_string(int(r.max.y)) + "]";
}

std::string points(float overrun) { return std::to_string(int(std::ceil(overrun))) + " pt"; }

// A window made to scroll sideways (a wide table, a code block). Not merely
// one whose contents are wider than it: ImGui counts that as room to scroll
// even without a scrollbar, and it is exactly what an overflowing label does.
bool scrolls_sideways(const ImGuiWindow* window) {
    return window && (window->ScrollbarX || (window->Flags & ImGuiWindowFlags_HorizontalScrollbar) != 0);
}

bool scrolls_sideways(const std::string& window_name) {
    return scrolls_sideways(ImGui::FindWindowByName(window_name.c_str()));
}

}  // namespace

std::vector<std::string> label_overflows(const UiHarness& ui) {
    std::vector<std::string> out;
    for (const PaintedText& t : ui.painted_texts()) {
        if (t.in_tooltip || t.width <= 0.0f) continue;
        const float right = t.pos.x + t.width;
        // ImGui clips a label to its box glyph by glyph only when it found
        // the label too long for it: the end of the word is cut off.
        if (t.fine_clip && right > t.clip.z + SLACK) {
            out.push_back("\"" + t.text + "\" is cut " + points(right - t.clip.z) + " short at its box's edge " +
                          std::to_string(int(t.clip.z)));
            continue;
        }
        // A text that starts in view but runs out of its column or window.
        const bool in_view = t.pos.y < t.clip.w && t.pos.y + 4.0f > t.clip.y && t.pos.x >= t.clip.x - SLACK;
        if (in_view && right > t.clip.z + SLACK && !scrolls_sideways(t.window)) {
            out.push_back("\"" + t.text + "\" is cut " + points(right - t.clip.z) + " short at the edge " +
                          std::to_string(int(t.clip.z)) + " of its column or window");
            continue;
        }
        // Against the smallest widget its first line starts in.
        const ImVec2 start(t.pos.x + 1.0f, t.pos.y + 3.0f);
        const ItemRecord* owner = nullptr;
        for (const ItemRecord& item : ui.items()) {
            if (item.rect.width() <= 0.0f || item.rect.height() <= 0.0f || item.window != t.window) continue;
            if (!contains(item.rect, start)) continue;
            if (!owner || item.rect.width() * item.rect.height() < owner->rect.width() * owner->rect.height())
                owner = &item;
        }
        if (owner && right > owner->rect.max.x + SLACK)
            out.push_back("\"" + t.text + "\" runs " + points(right - owner->rect.max.x) + " past \"" + owner->label +
                          "\" " + rect_text(owner->rect));
        // Nor may it run into a button or chip beside it on its line.
        const float y = t.pos.y + 6.0f;
        for (const ItemRecord& item : ui.items()) {
            if (&item == owner || item.window != t.window || contains(item.rect, start)) continue;
            if (item.rect.height() > 40.0f || ImGui::FindWindowByName(item.label.c_str())) continue;
            if (y < item.rect.min.y || y > item.rect.max.y) continue;
            if (right > item.rect.min.x + SLACK && t.pos.x < item.rect.max.x - SLACK)
                out.push_back("\"" + t.text + "\" runs into \"" + item.label + "\" " + rect_text(item.rect));
        }
    }
    // A widget against the visible width of its window.
    for (const ItemRecord& item : ui.items()) {
        if (item.rect.width() <= 0.0f || item.rect.height() <= 0.0f) continue;
        if (ImGui::FindWindowByName(item.label.c_str())) continue;  // a window or child, not a widget
        ImGuiWindow* window = ImGui::FindWindowByName(item.window.c_str());
        if (!window || scrolls_sideways(window)) continue;
        const ImRect clip = window->OuterRectClipped;
        if (clip.GetWidth() <= 0.0f || item.rect.max.y < clip.Min.y || item.rect.min.y > clip.Max.y) continue;
        if (item.rect.max.x > clip.Max.x + SLACK || item.rect.min.x < clip.Min.x - SLACK)
            out.push_back("\"" + item.label + "\" " + rect_text(item.rect) + " sticks out of \"" + item.window + "\" (" +
                          std::to_string(int(clip.Min.x)) + " – " + std::to_string(int(clip.Max.x)) + ")");
    }
    return out;
}

}  // namespace bw::test
