/*
 * Places content inside limits ImGui does not offer directly: a temporary right edge, a box
 * painted behind content whose height is known only afterwards, one-line labels, a bare button and
 * a scroll area. A box opens a group and narrows the window's right edge, the caller's widgets
 * run, then finish() undoes both, measures the group and paints beneath it. The scroll area is
 * likewise a pair of calls with the content between them, sharing ImGui's style stacks.
 */
#include "ui/widgets/screen_layout.h"

#include <algorithm>
#include <string>

#include "fonts/install/font_bank.h"
#include "text_flow/text_flow.h"
#include "ui/widgets/rich_text.h"

namespace bw {

// `right` is a screen x. The old edges are put back into whichever window is current at
// destruction, so the object must end in the window where it began, and nested ones in reverse
// order.
ContentRight::ContentRight(float right) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    content_max_x_ = w->ContentRegionRect.Max.x;
    work_max_x_ = w->WorkRect.Max.x;
    w->ContentRegionRect.Max.x = right;
    w->WorkRect.Max.x = right;
}

ContentRight::~ContentRight() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    w->ContentRegionRect.Max.x = content_max_x_;
    w->WorkRect.Max.x = work_max_x_;
}

FramedBox::FramedBox(const BoxStyle& style) : style_(style) {
    draw_list_ = ImGui::GetWindowDrawList();
    start_ = ImGui::GetCursorScreenPos();
    // An explicit content width wins; otherwise a width of 200 with side margins of 10 leaves 180,
    // and margins wider than the box leave 1, not a negative width.
    content_width_ = style.content_width > 0 ? style.content_width
                                             : std::max(1.0f, style.width - style.margin.left - style.margin.right);
    content_min_ = ImVec2(start_.x + style.margin.left, start_.y + style.margin.top);
    // Content goes into channel 1, so the fill and border, added later to channel 0, still lie
    // beneath it after the merge.
    splitter_.Split(draw_list_, 2);
    splitter_.SetCurrentChannel(draw_list_, 1);
    ImGui::SetCursorScreenPos(content_min_);
    ImGui::BeginGroup();
    narrow_.emplace(content_min_.x + content_width_);
}

ImRect FramedBox::finish() {
    // Callers may finish early to get the rectangle; the destructor's call then changes nothing.
    if (finished_) return rect_;
    finished_ = true;
    narrow_.reset();
    ImGui::EndGroup();
    const float content_bottom = std::max(ImGui::GetItemRectMax().y, content_min_.y);
    // With no width given, a content width of 100 and side margins of 12 make a box 124 wide.
    const float width = style_.width > 0 ? style_.width : content_width_ + style_.margin.left + style_.margin.right;
    rect_ = ImRect(start_, ImVec2(start_.x + width, content_bottom + style_.margin.bottom));
    splitter_.SetCurrentChannel(draw_list_, 0);
    if (style_.fill) draw_list_->AddRectFilled(rect_.Min, rect_.Max, style_.fill, style_.rounding);
    if (style_.border > 0) {
        // Drawn inside the box so neighbours don't cover half of it.
        const float inset = style_.border * 0.5f;
        draw_list_->AddRect(ImVec2(rect_.Min.x + inset, rect_.Min.y + inset),
                            ImVec2(rect_.Max.x - inset, rect_.Max.y - inset), style_.border_color, style_.rounding, 0,
                            style_.border);
    }
    splitter_.Merge(draw_list_);
    // The group covered only the content, so the cursor returns to the start and one item takes
    // the whole box, margins included.
    ImGui::SetCursorScreenPos(start_);
    ImGui::Dummy(rect_.GetSize());
    return rect_;
}

FramedBox::~FramedBox() { finish(); }

namespace {

FlowRun label_run(std::string_view text, float size, ImU32 color, bool strong, ImU32 background) {
    FlowRun run{std::string(text), flow_style(FontFamily::Proportional, size, color, strong), true};
    run.style.background = background;
    return run;
}

}  // namespace

ImVec2 label_size(std::string_view text, float size, bool strong) {
    ImGuiFlowMetrics metrics;
    const FlowRun run = label_run(text, size, 0, strong, 0);
    const FlowLayout layout = layout_flow(std::span<const FlowRun>(&run, 1), metrics, FlowOptions{});
    return ImVec2(layout.width, layout.height);
}

// The size is returned even when the label is out of view and not drawn; ImGui's cursor stays
// where it was.
ImVec2 draw_label(std::string_view text, ImVec2 pos, float size, ImU32 color, bool strong, ImU32 background) {
    ImGuiFlowMetrics metrics;
    const FlowRun run = label_run(text, size, color, strong, background);
    const FlowLayout layout = layout_flow(std::span<const FlowRun>(&run, 1), metrics, FlowOptions{});
    if (ImGui::IsRectVisible(pos, ImVec2(pos.x + layout.width, pos.y + layout.height)))
        draw_flow(layout, std::span<const FlowRun>(&run, 1), pos);
    return ImVec2(layout.width, layout.height);
}

ImVec2 frameless_button_size(std::string_view label, float size) {
    FontScope font(FontFamily::Proportional, size);
    const std::string l(label);
    // As in a button, text after "##" is not measured.
    const ImVec2 t = ImGui::CalcTextSize(l.c_str(), nullptr, true);
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    return ImVec2(t.x + pad.x * 2, t.y + pad.y * 2);
}

bool frameless_button(std::string_view label, float size, ImU32 text_color, ImU32 hover_fill) {
    FontScope font(FontFamily::Proportional, size);
    ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, hover_fill);
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, hover_fill);
    ImGui::PushStyleColor(ImGuiCol_Text, text_color);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0.0f);
    const std::string l(label);
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), l);
    const bool clicked = ImGui::Button(l.c_str());
    ImGui::PopStyleVar();
    ImGui::PopStyleColor(4);
    return clicked;
}

void begin_scroll_area(const char* id, float right, float bottom) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    // BeginChild reads zero or negative sizes as relative to the remaining space, hence the
    // minimum of 1.
    const ImVec2 size(std::max(1.0f, right - at.x), std::max(1.0f, bottom - at.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    ImGui::BeginChild(id, size, ImGuiChildFlags_None, ImGuiWindowFlags_AlwaysVerticalScrollbar);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
}

// Item spacing was pushed inside the child, so it must be popped before EndChild, the other two
// after it.
void end_scroll_area() {
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

}  // namespace bw
