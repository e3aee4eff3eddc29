#include "ui/settings/workspace_section.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "i18n/unicode.h"
#include "imgui.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/settings/form_parts.h"
#include "ui/settings/form_values.h"
#include "ui/widgets/kit.h"
#include "ui/widgets/rich_text.h"

namespace bw {

void reload_from_settings(App& app) {
    // Taken as the next start would read it back: a relative path is pinned to
    // the folder it names now, not to wherever the program starts next time.
    app.config.workspace = absolute_workspace(app.config.workspace);
    if (!is_existing_folder(app.config.workspace)) {
        std::error_code ec;  // a folder that can't be made shows in the warning and the scan
        std::filesystem::create_directories(app.config.workspace, ec);
    }
    (void)save_config(app.config);
    app.actions.push_back(act::Reload{});
}

void workspace_section(App& app, const Palette& palette) {
    section_heading(tr("ワークスペース", "Workspace"));
    muted_note(palette, tr("この中の .md をすべて読み込み、検索の対象にします。", "Every .md file inside is loaded and searchable."));
    vspace(4.0f);

    // The field gives way to the button, whose caption is longer in some
    // languages than the 400-point field leaves room for.
    const std::string reload = std::string(tr("再読み込み", "Reload")) + "###bw-settings-reload";
    const ImGuiStyle& style = ImGui::GetStyle();
    const float button_width = ImGui::CalcTextSize(reload.c_str(), nullptr, true).x + style.FramePadding.x * 2.0f;
    std::string shown = path_field_text(app.config.workspace);
    FieldOptions path_field;
    path_field.width =
        std::clamp(ImGui::GetContentRegionAvail().x - button_width - style.ItemSpacing.x, 120.0f, 400.0f);
    if (settings_field("###bw-workspace", "", shown, path_field).changed)
        app.config.workspace = std::filesystem::path(std::string(text::trim(shown)));
    ImGui::SameLine();
    if (ImGui::Button(reload.c_str())) reload_from_settings(app);
    if (!is_existing_folder(app.config.workspace))
        wrapping_label(tr("⚠ このフォルダはまだ存在しません（再読み込みで作成します）",
                          "⚠ This folder doesn't exist yet (Reload creates it)"),
                       im_color(palette.warn), 11.0f);
    vspace(8.0f);

    sub_heading(tr("除外するフォルダ", "Excluded folders"));
    muted_note(palette, tr(".git / node_modules / target / site-packages / Python 仮想環境などは既定で除外されます。"
                           "追加したいフォルダ名をカンマ区切りで指定できます。",
                           ".git, node_modules, target, site-packages and Python virtualenvs are excluded by default. "
                           "Add more folder names separated by commas."));
    vspace(3.0f);
    std::string excluded = join_excluded_folders(app.config.ignore_dirs);
    FieldOptions excluded_field;
    excluded_field.width = 480.0f;
    if (settings_field("###bw-excluded-folders", tr("例: archive, 下書き, tmp", "e.g. archive, drafts, tmp"), excluded,
                       excluded_field)
            .changed)
        app.config.ignore_dirs = split_trimmed(excluded, ',');
}

void print_section(App& app, const Palette& palette) {
    section_heading(tr("印刷", "Print"));
    muted_note(palette, tr("ノートの上部の 🖶 ボタン（Ctrl+Alt+P）で印刷します。プリンタの追加とドライバのインストールは OS "
                           "の機能で行います。",
                           "Print from the 🖶 button above a note (Ctrl+Alt+P). Printers and drivers are added with "
                           "your OS's own tools."));
    vspace(4.0f);
    const std::string printers = std::string(tr("プリンタとドライバ…", "Printers and drivers…")) + "###bw-open-printers";
    if (ImGui::Button(printers.c_str())) {
        (void)save_config(app.config);  // written now: the dialog switch won't write again
        app.dialog = dlg::Printers{};
    }
}

}  // namespace bw
