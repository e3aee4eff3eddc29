// Print, printer and export actions: thin wrappers over the printing
// library, fed with the open note as it stands in the editor (unsaved edits
// included; nothing is saved on the way).
#include <optional>
#include <string_view>

#include "app/dispatch_groups.h"
#include "app/system_access.h"
#include "print/export/export_dialog.h"
#include "print/print_note.h"
#include "print/printer_settings.h"

namespace bw::dispatch {

void apply(App& app, act::Print&) {
    std::optional<NoteForPage> note;
    if (app.current_note) note = NoteForPage{app.current_note->title, app.current_note->rel_path, app.editor_text};
    if (!note) {
        set_status(app, print_note(note, app.config.print, program_folders(app)));
        return;
    }
    // "Opened" only once the opener was watched without failing: off the
    // window's thread, the result arriving as the status.
    // The worker gets its own copy of the text: the editor's text changes
    // (and moves) with the next keystroke while the page is being made.
    status_later(app, [title = std::string(note->title), rel_path = std::string(note->rel_path),
                       text = std::string(note->text), options = app.config.print,
                       folders = program_folders(app)]() -> std::optional<std::string> {
        return print_note(NoteForPage{title, rel_path, text}, options, folders);
    });
}

// Success is silent; a failure arrives later on printer_action_rx and is
// shown by the frame.
void apply(App& app, act::PrinterAction& a) {
    request_printer_settings(app.printer_action_tx, a.target, program_folders(app));
}

void apply(App& app, act::OpenExport&) {
    std::optional<std::string_view> title;
    if (app.current_note) title = app.current_note->title;
    auto prepared = app.seams.pdf_browsers
                        ? prepare_export_dialog(app.export_dialog, app.config, title, *app.seams.pdf_browsers)
                        : prepare_export_dialog(app.export_dialog, app.config, title);
    if (prepared) app.dialog = dlg::Export{};
    else set_status(app, std::move(prepared.error()));
}

}  // namespace bw::dispatch
