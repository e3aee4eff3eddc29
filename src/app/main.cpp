// BrindleWick's entry: opens the main window. Until the application's screens
// exist, the window shows an empty host area.
#include <cstdio>

#include "app/runner.h"
#include "imgui.h"

namespace {

// One full-window host window that later holds the panels.
void draw_shell() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos);
    ImGui::SetNextWindowSize(viewport->WorkSize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0xF4, 0xF4, 0xF2, 0xFF));
    constexpr ImGuiWindowFlags HOST_FLAGS = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                            ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("###bw-host", nullptr, HOST_FLAGS);
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
}

}  // namespace

int main() {
    bw::RunnerCallbacks callbacks;
    callbacks.frame = draw_shell;
    auto result = bw::run_window(bw::WindowOptions{}, std::move(callbacks));
    if (!result) {
        std::fprintf(stderr, "Error: %s\n", result.error().c_str());
        return 1;
    }
    return 0;
}
