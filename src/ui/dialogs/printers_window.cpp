/*
 * Shows the installed printers and a set of system tools for adding more, and starts the listing
 * that the window displays. Each frame draws whatever app.printers holds: a spinner until there is
 * a result, then an error, an empty notice or the rows. Reload starts a new listing, and clicking
 * a tool queues an action instead of opening anything here. The two functions that prepare the
 * list and the tools do nothing once their data is present, so they can be called repeatedly.
 */
#include "ui/dialogs/printers_window.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "app/system_access.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "print/printer_settings.h"
#include "print/printers.h"
#include "shape/display_text.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/print_parts.h"
#include "ui/widgets/rich_text.h"
#include "ui/widgets/screen_layout.h"

namespace bw {

namespace {

constexpr float TOOL_ROW_HEIGHT = 34.0f;
constexpr float LIST_MAX_HEIGHT = 150.0f;

LpstatSetup lpstat_setup(const App& app) {
    LpstatSetup setup;
    setup.folders = program_folders(app);
    return setup;
}

void printers_header(App& app, const Palette& palette) {
    const ImVec2 row = ImGui::GetCursorScreenPos();
    const float right = row.x + ImGui::GetContentRegionAvail().x;
    const std::string reload = with_id(tr("再読み込み", "Reload"), "bw-printers-reload");
    const float button_h = ImGui::GetFrameHeight();
    const ImVec2 title = label_size(tr("インストール済みのプリンタ", "Installed printers"), 12.5f);
    centre_in_row(row.y, button_h, title.y);
    line_label(tr("インストール済みのプリンタ", "Installed printers"), palette.text, 12.5f);
    const std::string reload_visible(tr("再読み込み", "Reload"));
    // Measures the plain caption, because this CalcTextSize call would count the "###" part of the
    // button's label too. The width has to be known beforehand to align the button to the right
    // edge.
    const float width = ImGui::CalcTextSize(reload_visible.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    ImGui::SetCursorScreenPos(ImVec2(right - width, row.y));
    // No second listing can be started from here while one is running. BeginDisabled and
    // EndDisabled both run unconditionally, so they stay paired even if loading changes in
    // between.
    ImGui::BeginDisabled(app.printers.loading);
    if (ImGui::Button(reload.c_str()))
        start_printer_listing(app.printers, repaint_request(app), lpstat_setup(app));
    ImGui::EndDisabled();
}

void printer_row(const Palette& palette, const Printer& printer) {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float avail = ImGui::GetContentRegionAvail().x;
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    const std::string_view icon = "🖶";
    const ImVec2 icon_size = label_size(icon, 13.0f);
    const std::string_view badge = tr("既定", "Default");
    // Room kept free for the badge and its gap, or 0 without one, so that a long name is cut
    // before it pushes the badge out of the row.
    const float badge_w = printer.is_default ? label_size(badge, 10.5f, true).x + gap : 0.0f;
    const float row_h = std::max(icon_size.y, label_size(printer.name, 13.0f).y);

    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + (row_h - icon_size.y) * 0.5f));
    line_label(icon, palette.muted, 13.0f);
    const float name_x = at.x + icon_size.x + gap;
    ImGui::SetCursorScreenPos(ImVec2(name_x, at.y));
    // With 400 points available, an icon 13 wide, a gap of 8 and a badge taking 48, the name
    // starts at 21 and may be 331 wide.
    one_line_label(printer.name, palette.text, 13.0f, at.x + avail - badge_w - name_x);
    if (printer.is_default) {
        // The right edge of the name just drawn, so the badge follows the text rather than sitting
        // at the row's end. It has to be read before another item is submitted.
        const float name_right = ImGui::GetItemRectMax().x;
        const ImVec2 b = label_size(badge, 10.5f, true);
        ImGui::SetCursorScreenPos(ImVec2(name_right + gap, at.y + (row_h - b.y) * 0.5f));
        line_label(badge, palette.accent, 10.5f, true);
    }
    // The pieces were placed by hand, so the cursor is set to the row's bottom and an empty item
    // makes the full height count.
    ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + row_h));
    ImGui::Dummy(ImVec2(0, 0));
}

void printer_list(const App& app, const Palette& palette) {
    const PrinterListState& state = app.printers;
    if (!state.result) {
        busy_line(tr("読み込み中…", "Loading…"), palette.muted);
        return;
    }
    // A listing that failed shows the same headline as an empty one, with the error text below it.
    // This test has to precede value().
    if (!*state.result) {
        line_label(tr("プリンタが見つかりません", "No printers found"), palette.muted, body_text_size());
        wrapping_label(state.result->error(), im_color(palette.muted), 10.5f);
        return;
    }
    if (state.result->value().empty()) {
        line_label(tr("プリンタが見つかりません", "No printers found"), palette.muted, body_text_size());
        return;
    }
    int n = 0;
    for (const Printer& p : state.result->value()) {
        // The running number keeps the IDs apart even for two printers with the same name.
        ImGui::PushID(n++);
        printer_row(palette, p);
        ImGui::PopID();
    }
}

// The list in a filled box, scrolling beyond 150 points.
void printer_list_box(const App& app, const Palette& palette) {
    // The box closes when the function returns, after EndChild, so the child window lies
    // completely inside it.
    FramedBox box(panel_box_style(palette.subtle));
    // Applies to the next window begun, so no other window may come between this and BeginChild.
    // The child grows with its content up to the limit and scrolls from there.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, LIST_MAX_HEIGHT));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    // A transparent child lets the fill of the box show through. Both style changes are popped
    // right after BeginChild, so the rows don't inherit them.
    ImGui::PushStyleColor(ImGuiCol_ChildBg, IM_COL32(0, 0, 0, 0));
    const bool visible = ImGui::BeginChild("bw-printer-list", ImVec2(box.content_width(), 0), ImGuiChildFlags_AutoResizeY);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (visible) printer_list(app, palette);
    // EndChild is required even when BeginChild returned false.
    ImGui::EndChild();
}

void printer_tool_row(App& app, const Palette& palette, PrinterSettingsTarget target, int index) {
    const std::string label = printer_tool_label(target);
    const std::string id = label + "###bw-printer-tool-" + std::to_string(index);
    // A window sizing itself has no width yet in its first frame.
    const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
    // The whole row is one click target and the visible parts are painted over it. InvisibleButton
    // doesn't accept a width of zero, hence the minimum of one point.
    const bool clicked = ImGui::InvisibleButton(id.c_str(), ImVec2(width, TOOL_ROW_HEIGHT));
    const bool hovered = ImGui::IsItemHovered();
    // Focus counts only while the keyboard highlight is shown, so a mouse click doesn't leave a
    // row looking selected.
    const bool focused = ImGui::IsItemFocused() && !GImGui->NavDisableHighlight;
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    // A row scrolled out of view skips the painting, but its click handling still runs.
    if (ImGui::IsItemVisible()) {
        ImDrawList* dl = ImGui::GetWindowDrawList();
        dl->AddRectFilled(min, max, im_color(hovered || focused ? palette.hover : palette.card), 8.0f);
        dl->AddRect(min, max, im_color(focused ? palette.accent : palette.border), 8.0f, 0, 1.0f);
        const float mid = (min.y + max.y) * 0.5f;
        const std::string_view icon = printer_tool_icon(target);
        draw_label(icon, ImVec2(min.x + 14.0f, mid - label_size(icon, 14.0f).y * 0.5f), 14.0f, im_color(palette.muted));
        // Keeps a long label clear of the icon and the arrow: in a row from 0 to 480 the text is
        // visible between 38 and 450.
        ImGui::PushClipRect(ImVec2(min.x + 38.0f, min.y), ImVec2(max.x - 30.0f, max.y), true);
        draw_label(label, ImVec2(min.x + 38.0f, mid - label_size(label, 13.0f).y * 0.5f), 13.0f,
                   im_color(palette.text));
        ImGui::PopClipRect();
        const ImVec2 arrow = label_size("↗", 13.0f);
        draw_label("↗", ImVec2(max.x - 14.0f - arrow.x, mid - arrow.y * 0.5f), 13.0f, im_color(palette.muted));
    }
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
    if (clicked) app.actions.push_back(act::PrinterAction{target});
}

}  // namespace

std::string_view printer_tool_icon(PrinterSettingsTarget target) {
    using T = PrinterSettingsTarget;
    switch (target) {
    case T::AddPrinterWizard: return "🖶";
    case T::AddPrinterDriverWizard: return "🛠";
    case T::InstalledDrivers: return "🔧";
    case T::CupsAdminPage: return "🌐";
    // Every tool without an icon of its own gets the gear, including enumerators added later.
    default: return "⚙";
    }
}

std::string printer_tool_label(PrinterSettingsTarget target) {
    using T = PrinterSettingsTarget;
    // The program's name is inserted unchanged in both languages; only the phrase around it is
    // translated.
    auto open_app = [](std::string_view app) {
        return tr_fmt("{app} を開く", "Open {app}", {{"app", std::string(app)}});
    };
    switch (target) {
    case T::WindowsSettings: return std::string(tr("プリンタを追加（Windows の設定）", "Add a printer (Windows Settings)"));
    case T::AddPrinterWizard: return std::string(tr("プリンタの追加ウィザード", "Add Printer wizard"));
    case T::AddPrinterDriverWizard:
        return std::string(tr("プリンタドライバの追加ウィザード（管理者）", "Add Printer Driver wizard (administrator)"));
    case T::InstalledDrivers: return std::string(tr("インストール済みのドライバ", "Installed drivers"));
    case T::MacPrintersAndScanners:
        return std::string(tr("プリンタとスキャナ（システム設定）", "Printers & Scanners (System Settings)"));
    case T::PrinterConfigApp: return open_app("system-config-printer");
    case T::GnomeSettings: return open_app("GNOME Settings");
    case T::KdeSettings: return open_app("KDE System Settings");
    case T::CupsAdminPage: return std::string(tr("CUPS の管理画面（ブラウザ）", "CUPS admin page (browser)"));
    }
    // Reached only by a value that matches no case. A new tool needs a case above, or its row has
    // an empty label.
    return {};
}

void list_printers_when_needed(App& app) {
    // A stored failure also counts as a result, so it isn't retried here; Reload is the way to try
    // again.
    if (!app.printers.result && !app.printers.loading)
        start_printer_listing(app.printers, repaint_request(app), lpstat_setup(app));
}

void offer_printer_tools(App& app) {
    // Looked up once and then kept. An empty list counts as known too, so finding no tools doesn't
    // repeat the search.
    if (!app.printers.tools) app.printers.tools = installed_printer_tools(program_folders(app));
}

void printers_window_body(App& app, const Palette& palette, const std::vector<PrinterSettingsTarget>& tools,
                          bool& close_clicked) {
    fix_content_width(480.0f);
    printers_header(app, palette);
    vspace(4.0f);
    printer_list_box(app, palette);
    // The spinner is shown exactly while there is no result, so the extra frames stop as soon as
    // one arrives.
    if (!app.printers.result) keep_turning(app);
    vspace(12.0f);
    // Changes the vertical spacing around the separator only; the horizontal value is passed
    // through.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 6.0f));
    ImGui::Separator();
    ImGui::PopStyleVar();
    vspace(8.0f);
    line_label(tr("OS の機能で追加・インストールする", "Add or install with your OS"), palette.text, 12.5f);
    vspace(6.0f);
    int index = 0;
    for (PrinterSettingsTarget target : tools) {
        // The position in the list becomes the row's ID, so the order of tools should stay the
        // same from frame to frame.
        printer_tool_row(app, palette, target, index++);
        vspace(4.0f);
    }
    // The note that the system fetches drivers by itself holds for macOS
    // only, so it is left out here.
    vspace(12.0f);
    const std::string close = with_id(tr("閉じる", "Close"), "bw-printers-close");
    if (ImGui::Button(close.c_str())) close_clicked = true;
}

}  // namespace bw
