/*
 * Turns one frame's choices into changes of the App by visiting the edited dialog with Outcome,
 * whose overloads save, act, close or swap the dialog. The body edits a copy, so an overload that
 * keeps a dialog open has to store the copy back or the edits are lost. Rename, move and print are
 * queued in app.actions, while deleting and creating a folder are called directly.
 */
#include "ui/dialogs/dialog_outcome.h"

#include <utility>

#include "config/config.h"
#include "shape/display_text.h"
#include "ui/dialogs/delete_dialog.h"
#include "ui/dialogs/export_dialog.h"
#include "ui/dialogs/move_dialog.h"
#include "ui/dialogs/new_folder_dialog.h"

namespace bw {

namespace {

void close(App& app) { app.dialog = dlg::None{}; }

// Takes the dialogs by non-const reference so that strings can be moved out of the edited copy,
// which is dropped after the visit.
struct Outcome {
    App& app;
    const DialogChoice& c;

    void operator()(dlg::None&) const {}

    void operator()(dlg::Settings&) const {
        // Cancel is not read here: confirming and closing the window both save.
        if (c.window_open && !c.confirm) return;
        save_settings_from_dialog(app);
        close(app);
    }

    // Confirm acts and closes, Cancel or the close button closes, and
    // otherwise the dialog stays with what was typed or chosen in it.
    template <class D, class Act>
    void confirm_or_keep(D& d, Act act) const {
        // Confirm is tested first, so it wins if the window was closed in the same frame. close()
        // follows act(), so a dialog opened by act would be replaced by None.
        if (c.confirm) {
            act();
            close(app);
        } else if (c.cancel || !c.window_open) {
            close(app);
        } else {
            app.dialog = std::move(d);
        }
    }

    void operator()(dlg::Rename& d) const {
        // As typed; the action trims.
        confirm_or_keep(d, [&] { app.actions.push_back(act::Rename{std::move(d.title)}); });
    }

    void operator()(dlg::NewFolder& d) const {
        // Creating decides by itself whether the dialog stays (an empty name keeps it open).
        if (c.confirm) create_folder_from_dialog(app, d.parent, d.name);
        else if (c.cancel || !c.window_open) close(app);
        else app.dialog = std::move(d);
    }

    void operator()(dlg::Delete& d) const {
        confirm_or_keep(d, [&] { move_note_to_trash(app, d.path); });
    }

    void operator()(dlg::Move& d) const {
        confirm_or_keep(
            d, [&] { app.actions.push_back(act::MoveNote{move_destination(app.scanned_workspace, d.folder)}); });
    }

    void operator()(dlg::Help&) const {
        if (!c.window_open) close(app);
    }

    void operator()(dlg::About& d) const {
        if (c.window_open) app.dialog = d;
        else close(app);
    }

    // An idle frame stores nothing back, so edits to the dlg::Print copy itself would be lost.
    // Each way out saves the settings, Cancel included.
    void operator()(dlg::Print&) const {
        if (c.confirm) {
            save_settings_from_dialog(app);
            close(app);
            app.actions.push_back(act::Print{});
        } else if (c.printers) {
            save_settings_from_dialog(app);
            app.dialog = dlg::Printers{};
        } else if (c.cancel || !c.window_open) {
            save_settings_from_dialog(app);
            close(app);
        }
    }

    void operator()(dlg::Printers&) const {
        // Leaves no dialog open, even when the printers window was reached from Print.
        if (c.cancel || !c.window_open) close(app);
    }

    void operator()(dlg::Export&) const { apply_export_outcome(app, c); }
};

}  // namespace

void save_settings_from_dialog(App& app) {
    // A failure reaches only the status message; callers get no result and go on to close or
    // switch the dialog.
    if (auto saved = save_config(app.config); !saved)
        set_status(app, tr_fmt("保存に失敗しました: {e}", "Save failed: {e}", {{"e", saved.error()}}));
}

void apply_dialog_outcome(App& app, const Dialog& before, Dialog edited, const DialogChoice& choice) {
    // Compared by value, which works because the body's edits go to the copy and leave app.dialog
    // as it was.
    if (app.dialog != before) return;  // the body opened another dialog
    std::visit(Outcome{app, choice}, edited);
}

// Title has one overload per dialog type and no catch-all, so a new type needs its title here to
// compile.
std::string_view dialog_title(const Dialog& dialog) {
    struct Title {
        std::string_view operator()(const dlg::None&) const { return {}; }
        std::string_view operator()(const dlg::Settings&) const { return tr("設定", "Settings"); }
        std::string_view operator()(const dlg::Rename&) const { return tr("ノートの名前を変更", "Rename note"); }
        std::string_view operator()(const dlg::NewFolder&) const { return tr("新しいフォルダ", "New folder"); }
        std::string_view operator()(const dlg::Delete&) const { return tr("ノートを削除しますか？", "Delete this note?"); }
        std::string_view operator()(const dlg::Move&) const { return tr("ノートを移動", "Move note"); }
        std::string_view operator()(const dlg::Help&) const { return tr("ヘルプ / ショートカット", "Help / Shortcuts"); }
        std::string_view operator()(const dlg::About&) const { return tr("このアプリについて", "About BrindleWick"); }
        std::string_view operator()(const dlg::Print&) const { return tr("印刷", "Print"); }
        std::string_view operator()(const dlg::Printers&) const { return tr("プリンタとドライバ", "Printers and drivers"); }
        std::string_view operator()(const dlg::Export&) const { return tr("HTML / PDF で保存", "Save as HTML / PDF"); }
    };
    return std::visit(Title{}, dialog);
}

}  // namespace bw
