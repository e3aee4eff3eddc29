/*
 * Draws the open dialog for the current frame and passes on what the user did in it. show_dialogs
 * takes the window id from the variant's index, closes a Rename or Move dialog whose note is no
 * longer the open one, then lets Body fill a copy of the dialog and a DialogChoice. Both go to
 * apply_dialog_outcome together with the state from before drawing.
 */
#include "ui/dialogs/show_dialogs.h"

#include <string>
#include <vector>

#include "imgui.h"
#include "imgui_internal.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/delete_dialog.h"
#include "ui/dialogs/dialog_outcome.h"
#include "ui/dialogs/dialog_window.h"
#include "ui/dialogs/documents.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/help_dialog.h"
#include "ui/dialogs/move_dialog.h"
#include "ui/dialogs/new_folder_dialog.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/dialogs/printers_window.h"
#include "ui/dialogs/rename_dialog.h"
#include "ui/settings/settings_window.h"

namespace bw {

namespace {

// Window ids by variant, stable across languages.
constexpr const char* WINDOW_IDS[] = {
    "",
    "bw-dialog-settings",
    "bw-dialog-rename",
    "bw-dialog-new-folder",
    "bw-dialog-delete",
    "bw-dialog-move",
    "bw-dialog-help",
    "bw-dialog-about",
    "bw-dialog-print",
    "bw-dialog-printers",
    "bw-dialog-export",
};
// The table is indexed with app.dialog.index(), so its order must follow Dialog's alternatives.
// The check catches a missing id, not two in the wrong order.
static_assert(std::size(WINDOW_IDS) == std::variant_size_v<Dialog>);

// The dialog's window was not shown in the last frame: it opens now.
bool appearing(const char* id) {
    // ImGui hashes a name from "###" on, so this finds the window whatever translated title stands
    // in front.
    const ImGuiWindow* window = ImGui::FindWindowByName((std::string("###") + id).c_str());
    return !window || !window->WasActive;
}

// Visitor for the edited copy of the dialog: what is typed goes into the alternative's own fields,
// and clicks go into c. The members are references, so the const operators can still write through
// them.
struct Body {
    App& app;
    const Palette& palette;
    DialogChoice& c;

    void operator()(dlg::None&) const {}
    void operator()(dlg::Settings&) const { settings_window_body(app, palette, c.confirm); }
    void operator()(dlg::Rename& d) const { rename_note_body(palette, d.title, c.confirm, c.cancel); }
    void operator()(dlg::NewFolder& d) const { new_folder_body(palette, d.parent, d.name, c.confirm, c.cancel); }
    void operator()(dlg::Delete& d) const {
        delete_note_body(d.title, d.path, palette.muted, palette.warn, c.confirm, c.cancel);
    }
    void operator()(dlg::Move& d) const {
        std::vector<std::string> keys{""};
        collect_folder_paths(app.tree, keys);
        move_note_body(palette, keys, d.folder, c.confirm, c.cancel);
    }
    void operator()(dlg::Help&) const { help_body(app.config.font_size, palette); }
    void operator()(dlg::About& d) const { about_body(app, palette, d.tab); }
    void operator()(dlg::Print&) const {
        print_dialog_body(note_for_line(app), palette, app.config.print, app.printers, c.confirm, c.cancel,
                          c.printers);
        if (!app.printers.result) keep_turning(app);
    }
    void operator()(dlg::Printers&) const {
        // Stands in while no tools are set; being static, it can be passed by reference without a
        // copy.
        static const std::vector<PrinterSettingsTarget> none;
        printers_window_body(app, palette, app.printers.tools ? *app.printers.tools : none, c.cancel);
    }
    void operator()(dlg::Export&) const { export_dialog_body(app, palette, c); }
};

// While a dialog is open the keyboard is its own: a field of another window
// (the note editor, the search box) that is still active once the mouse is
// released gives up the keyboard.
void keep_keyboard_in(const char* id) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const ImGuiWindow* dialog = ImGui::FindWindowByName((std::string("###") + id).c_str());
    // A held mouse button postpones the change, so a drag in another window can finish first.
    if (!dialog || g.ActiveId == 0 || !g.ActiveIdWindow || ImGui::IsAnyMouseDown()) return;
    // Comparing root windows counts a field in a child area of the dialog as the dialog's own.
    if (g.ActiveIdWindow->RootWindow != dialog) ImGui::ClearActiveID();
}

// Rename and Move act on whatever note is open when they are confirmed: if
// the user opened another note meanwhile, close them instead.
bool target_note_changed(App& app, bool opening) {
    const bool acts_on_open_note =
        std::holds_alternative<dlg::Rename>(app.dialog) || std::holds_alternative<dlg::Move>(app.dialog);
    std::optional<std::filesystem::path> open_path;
    if (app.current_note) open_path = app.current_note->path;
    if (!acts_on_open_note) {
        // Forgets the recorded note, so a later Rename or Move is not compared with an old path.
        app.dialog_note.reset();
        return false;
    }
    // The opening frame records the open note over any older record. While nothing is recorded,
    // the open note is adopted, not compared.
    if (opening || !app.dialog_note) {
        app.dialog_note = open_path;
        return false;
    }
    // With a.md recorded, both b.md being open and no note being open give true.
    return app.dialog_note != open_path;
}

}  // namespace

void show_dialogs(App& app) {
    if (!dialog_open(app.dialog)) {
        app.dialog_note.reset();
        return;
    }
    const char* id = WINDOW_IDS[app.dialog.index()];
    const bool opening = appearing(id);
    if (target_note_changed(app, opening)) {
        app.dialog = dlg::None{};
        app.dialog_note.reset();
        return;
    }
    // A copy, so the whole dialog keeps one set of colours even if app.palette changes while it is
    // drawn.
    const Palette palette = app.palette;
    const Dialog before = app.dialog;
    Dialog edited = before;
    DialogChoice choice;

    // The print dialog and the printers window show the printer list.
    if (std::holds_alternative<dlg::Print>(before) || std::holds_alternative<dlg::Printers>(before))
        list_printers_when_needed(app);
    // Must come before the visit below, where Body reads app.printers.tools.
    if (std::holds_alternative<dlg::Printers>(before)) offer_printer_tools(app);

    DialogWindow window{dialog_title(before), id, palette.card, palette.border};
    if (std::holds_alternative<dlg::Printers>(before) || std::holds_alternative<dlg::Export>(before))
        window.anchor = DialogAnchor::TopCentre;
    window.appearing = opening;
    // The body is skipped when the window does not want content, but the window is ended and the
    // outcome applied either way.
    if (begin_dialog_window(window, palette, &choice.window_open)) std::visit(Body{app, palette, choice}, edited);
    end_dialog_window(palette);
    keep_keyboard_in(id);

    apply_dialog_outcome(app, before, std::move(edited), choice);
}

std::vector<std::string_view> dialog_documents(const Dialog& dialog) {
    if (std::holds_alternative<dlg::Help>(dialog)) return {help_document()};
    if (std::holds_alternative<dlg::About>(dialog)) return {licence_agreement(), notices_document()};
    return {};
}

}  // namespace bw
