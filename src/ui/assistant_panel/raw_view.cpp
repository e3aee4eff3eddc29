#include "ui/assistant_panel/raw_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "shape/shaping.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

namespace {

// Where a piece of a line longer than RAW_PIECE_BYTES ends: after the last
// space in its first RAW_PIECE_BYTES, else at a character boundary.
std::size_t piece_end(std::string_view text, std::size_t from) {
    const std::size_t limit = from + RAW_PIECE_BYTES;
    const std::size_t space = text.substr(from, RAW_PIECE_BYTES).rfind(' ');
    if (space != std::string_view::npos && space >= RAW_PIECE_BYTES / 2) return from + space + 1;
    std::size_t at = limit;
    while (at > from + 1 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
}

// Splits the text after the last known start into lines, and lines longer
// than RAW_PIECE_BYTES into pieces: a frame then lays out only the pieces
// in view, also of one very long line.
void add_lines(RawTextView& v) {
    const std::string_view text(v.text);
    const char* data = text.data();
    std::size_t pos = v.starts.back();
    while (pos < text.size()) {
        const void* nl = std::memchr(data + pos, '\n', text.size() - pos);
        const std::size_t line_end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - data) + 1 : text.size();
        if (line_end - pos > RAW_PIECE_BYTES + (nl ? 1 : 0)) {
            pos = piece_end(text, pos);
        } else if (nl) {
            pos = line_end;
        } else {
            break;
        }
        v.starts.push_back(pos);
        v.heights.push_back(-1.0f);
        ++v.unmeasured;
    }
}

void forget_heights(RawTextView& v) {
    v.heights.assign(v.starts.size(), -1.0f);
    v.unmeasured = v.starts.size();
    v.known_tops = 0;
}

void forget_tops_from(RawTextView& v, std::size_t line) { v.known_tops = std::min(v.known_tops, line); }

// Extends the known tops over the lines laid out since.
void update_tops(RawTextView& v) {
    v.tops.resize(v.heights.size() + 1);
    v.tops[0] = 0;
    std::size_t i = v.known_tops;
    for (; i < v.heights.size() && v.heights[i] >= 0; ++i) v.tops[i + 1] = v.tops[i] + v.heights[i];
    v.known_tops = i;
}

// Brings the view to `text`: an answer that grew keeps the heights of its
// lines before the last one (which may have been cut mid-line).
void sync_text(RawTextView& v, std::string_view text) {
    if (v.text.size() == text.size() && v.text == text) return;
    if (!v.starts.empty() && text.size() > v.text.size() && text.starts_with(v.text)) {
        if (v.heights.back() >= 0) ++v.unmeasured;
        v.heights.back() = -1.0f;
        forget_tops_from(v, v.heights.size() - 1);
        v.text.append(text.substr(v.text.size()));
        add_lines(v);
    } else {
        v.text.assign(text);
        v.starts.assign(1, 0);
        v.heights.clear();
        add_lines(v);
        forget_heights(v);
    }
}

std::string_view line_at(const RawTextView& v, std::size_t i) {
    const std::size_t begin = v.starts[i];
    std::size_t end = i + 1 < v.starts.size() ? v.starts[i + 1] : v.text.size();
    if (end > begin && v.text[end - 1] == '\n') --end;
    if (end > begin && v.text[end - 1] == '\r') --end;
    return std::string_view(v.text).substr(begin, end - begin);
}

// One line as the panel draws text: shaped where its script needs it.
void raw_line(std::string_view line, Rgba color, float size, FontFamily family) {
    if (!needs_shaping(line)) {
        wrapping_label(line, im_color(color), size, false, family);
        return;
    }
    // Broken into rows before it is shaped, each row in the line's own
    // direction, whatever the interface's.
    paragraph_label(line, color, false, size);
}

// About as tall as the line will be: its bytes as characters of about half
// the text size, wrapped in the width.
float estimated_height(std::string_view line, float size, float width) {
    const float rows = std::ceil(static_cast<float>(line.size()) * size * 0.55f / std::max(width, 1.0f));
    return std::max(rows, 1.0f) * size * 1.3f;
}

}  // namespace

bool raw_text_view(RawTextView& v, std::string_view text, Rgba color, float size, FontFamily family) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    sync_text(v, text);
    const float width = ImGui::GetContentRegionAvail().x;
    const int font_metrics = font_bank(ImGui::GetCurrentContext()).metrics_generation();
    if (v.width != width || v.size != size || v.family != family || v.font_metrics != font_metrics) {
        v.width = width;
        v.size = size;
        v.family = family;
        v.font_metrics = font_metrics;
        forget_heights(v);
    }
    update_tops(v);
    const float origin = window->DC.CursorPos.y, x = window->DC.CursorPos.x;
    const float visible_top = window->ClipRect.Min.y, visible_bottom = window->ClipRect.Max.y;
    // Straight to the first line reaching into the view, or to the first line
    // not laid out yet when that comes earlier.
    const auto known_end = v.tops.begin() + static_cast<std::ptrdiff_t>(v.known_tops) + 1;
    std::size_t i = static_cast<std::size_t>(std::upper_bound(v.tops.begin(), known_end, visible_top - origin) -
                                             v.tops.begin());
    i = std::min(i > 0 ? i - 1 : 0, v.known_tops);
    window->DC.CursorPos.y = origin + v.tops[i];
    v.laid_out = 0;
    v.laid_out_bytes = 0;
    v.drawn_bytes = 0;
    std::size_t budget = ANSWER_LAYOUT_BUDGET;
    for (; i < v.heights.size(); ++i) {
        const float top = window->DC.CursorPos.y;
        if (v.unmeasured == 0 && top > visible_bottom) break;
        const float known = v.heights[i];
        // Lines laid out before and out of view are stepped over.
        if (known >= 0 && (top > visible_bottom || top + known < visible_top)) {
            window->DC.CursorPos = ImVec2(x, top + known);
            continue;
        }
        const std::string_view line = line_at(v, i);
        const float guess = known >= 0 ? known : estimated_height(line, size, width);
        const bool in_view = top <= visible_bottom && top + guess >= visible_top;
        // A line longer than the whole share is laid out when it comes first
        // in a frame, or it would never get its height.
        if (!in_view && line.size() > budget && budget < ANSWER_LAYOUT_BUDGET) {
            // Out of view, and this frame laid out enough: a guess for now,
            // the next frames lay it out.
            budget = 0;
            window->DC.CursorPos = ImVec2(x, top + guess);
            continue;
        }
        if (!in_view) budget -= std::min(line.size(), budget);
        raw_line(line, color, size, family);
        ++v.laid_out;
        v.drawn_bytes += line.size();
        if (known < 0) v.laid_out_bytes += line.size();
        const float h = window->DC.CursorPos.y - top;
        if (known != h) {
            if (known < 0) --v.unmeasured;
            v.heights[i] = h;
            forget_tops_from(v, i);
        }
    }
    if (i < v.heights.size()) {
        // The rest is known: step over it.
        update_tops(v);
        window->DC.CursorPos = ImVec2(x, origin + v.tops.back());
    }
    window->DC.CursorMaxPos.y = std::max(window->DC.CursorMaxPos.y, window->DC.CursorPos.y);
    return v.unmeasured > 0;
}

}  // namespace bw
