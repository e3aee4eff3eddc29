/*
 * Moves the cursor in by the margins, opens an ImGui group and narrows the content width, then
 * undoes these steps when destroyed.
 */
#include "ui/central/central_frame.h"

namespace bw {

namespace {

constexpr float FRAME_X = 18.0f, FRAME_Y = 14.0f;

}  // namespace

CentralFrame::CentralFrame() {
    const ImVec2 area_min = ImGui::GetCursorScreenPos();
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    right_ = area_min.x + avail.x - FRAME_X;
    bottom_ = area_min.y + avail.y - FRAME_Y;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
    ImGui::SetCursorScreenPos(ImVec2(area_min.x + FRAME_X, area_min.y + FRAME_Y));
    ImGui::BeginGroup();
    narrow_.emplace(right_);
}

CentralFrame::~CentralFrame() {
    // Reset by hand: left to the member's own destructor, it would end after EndGroup and
    // PopStyleVar.
    narrow_.reset();
    ImGui::EndGroup();
    ImGui::PopStyleVar();
}

}  // namespace bw
