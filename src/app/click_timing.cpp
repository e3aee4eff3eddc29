/*
 * Replaces ImGui's click counts with ones worked out from per-event time stamps. Stamps gather in
 * the timer under ImGui's event ids; once a frame has taken its events, the trail of processed
 * ones is matched back to those ids, and each press is weighed against the previous press of the
 * same button.
 */
#include "app/click_timing.h"

#include <algorithm>

#include "imgui.h"
#include "imgui_internal.h"

namespace bw {

double seconds_between(const ClickStamp& earlier, const ClickStamp& later) {
    // The subtraction stays in 32 bits so a clock wrap between presses comes out right: 0xFFFFFF00
    // to 0x00000064 gives 356, or 0.356 s.
    if (earlier.server_ms && later.server_ms) return double(std::uint32_t(*later.server_ms - *earlier.server_ms)) / 1000.0;
    return later.arrived - earlier.arrived;
}

std::optional<int> next_click_count(const LastClick& last, const ClickStamp& now, float x, float y, double limit,
                                    float max_distance) {
    if (!last.at) return std::nullopt;
    const float dx = x - last.x, dy = y - last.y;
    const bool near = dx * dx + dy * dy < max_distance * max_distance;
    const double apart = seconds_between(*last.at, now);
    // An earlier press with a later stamp (two clocks met) counts as no pair.
    if (last.count > 0 && near && apart >= 0.0 && apart < limit) return last.count + 1;
    return 1;
}

void stamp_queued_button_event(ClickTimer& timer, ImGuiContext& ctx, const ClickStamp& stamp) {
    if (ctx.InputEventsQueue.Size == 0) return;
    const ImGuiInputEvent& e = ctx.InputEventsQueue.back();
    if (e.Type == ImGuiInputEventType_MouseButton) timer.stamps.emplace_back(e.EventId, stamp);
}

void count_clicks_by_their_times(ClickTimer& timer, ImGuiContext& ctx) {
    ImGuiIO& io = ctx.IO;
    for (const ImGuiInputEvent& e : ctx.InputEventsTrail) {
        if (e.Type != ImGuiInputEventType_MouseButton || !e.MouseButton.Down) continue;
        const int b = e.MouseButton.Button;
        if (b < 0 || b >= int(timer.last.size()) || !io.MouseClicked[b]) continue;
        std::optional<ClickStamp> stamp;
        for (const auto& [id, s] : timer.stamps)
            if (id == e.EventId) stamp = s;
        LastClick& last = timer.last[b];
        const float x = io.MouseClickedPos[b].x, y = io.MouseClickedPos[b].y;
        if (stamp)
            if (auto count = next_click_count(last, *stamp, x, y, io.MouseDoubleClickTime, io.MouseDoubleClickMaxDist)) {
                // ImGui goes on counting from the last count at its next press, so both counts
                // must change together.
                io.MouseClickedCount[b] = io.MouseClickedLastCount[b] = ImU16(*count);
                io.MouseDoubleClicked[b] = *count == 2;
            }
        // Stored even without a stamp: the next press then finds nothing to compare with and keeps
        // ImGui's count, instead of pairing with some older press.
        last = LastClick{stamp, x, y, io.MouseClickedCount[b]};
    }
    // Stamps of events the frame took, or ImGui dropped, are done with.
    std::erase_if(timer.stamps, [&](const auto& stamped) {
        return std::none_of(ctx.InputEventsQueue.begin(), ctx.InputEventsQueue.end(),
                            [&](const ImGuiInputEvent& e) { return e.EventId == stamped.first; });
    });
}

}  // namespace bw
