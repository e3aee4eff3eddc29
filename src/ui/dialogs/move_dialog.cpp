#include "ui/dialogs/move_dialog.h"

#include <algorithm>
#include <cmath>

#include "fonts/install/font_bank.h"
#include "imgui.h"
#include "shape/display_text.h"
#include "shape/shaping.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/widgets/kit.h"

namespace bw {

namespace {

// A selectable row with the caption as its label; a folder name holding
// "##" (which ImGui would take for an id) is drawn beside an unlabelled row.
bool folder_row(const std::string& caption, bool selected) {
    font_bank(ImGui::GetCurrentContext()).want_text(ImGui::GetFont(), caption);
    if (caption.find("##") == std::string::npos)
        return ImGui::Selectable((caption + "###bw-move-row").c_str(), selected);
    const float x = ImGui::GetCursorPosX();
    const bool clicked = ImGui::Selectable("###bw-move-row", selected);
    ImGui::SameLine(x);
    ImGui::TextUnformatted(caption.c_str());
    return clicked;
}

}  // namespace

void collect_folder_paths(const FolderNode& node, std::vector<std::string>& keys) {
    for (const FolderNode& child : node.children) {
        keys.push_back(child.key);
        collect_folder_paths(child, keys);
    }
}

std::filesystem::path move_destination(const std::filesystem::path& workspace, const std::string& key) {
    if (key.empty()) return workspace;
    return workspace / std::filesystem::path(key);
}

void move_note_body(const Palette& palette, const std::vector<std::string>& keys, std::string& selected, bool& move,
                    bool& cancel) {
    fix_content_width(400.0f);
    small_label_str(palette.muted, tr("移動先のフォルダを選んでください。", "Choose a destination folder."));
    vspace(6.0f);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float rows_height = static_cast<float>(keys.size()) * ImGui::GetTextLineHeightWithSpacing() - style.ItemSpacing.y;
    // A row's highlight reaches half the item spacing past its text on each
    // side: the list's side padding holds it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {std::floor(style.ItemSpacing.x * 0.5f), 0.0f});
    const bool list_shown = ImGui::BeginChild("bw-move-list", {0.0f, std::min(280.0f, std::max(rows_height, 1.0f))},
                                              ImGuiChildFlags_AlwaysUseWindowPadding);
    ImGui::PopStyleVar();
    if (list_shown) {
        for (const std::string& key : keys) {
            ImGui::PushID(key.c_str());
            // A folder's stored name is shaped for display (Arabic joined, Hebrew in reading order).
            const std::string caption = key.empty()         ? std::string(tr("（ワークスペース直下）", "(Workspace root)"))
                                        : needs_shaping(key) ? shape_text(key, false)
                                                             : key;
            if (folder_row(caption, key == selected)) selected = key;
            ImGui::PopID();
        }
    }
    ImGui::EndChild();
    vspace(10.0f);
    button_row(palette, tr("移動する", "Move"), "bw-move", move, cancel);
}

}  // namespace bw
