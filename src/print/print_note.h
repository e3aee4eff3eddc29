#pragma once
// Printing goes through the default browser: the open note becomes a print
// page (unsaved edits included), a one-shot loopback server serves it, and
// the desktop opens its address; the page opens the browser's print dialog
// by itself. The App's Print action is a thin wrapper:
//
//   case ActionKind::Print: {
//       std::optional<NoteForPage> note;
//       if (app.current_note) note = NoteForPage{n.title, n.rel_path, app.editor_text};
//       app.set_status(print_note(note, app.config.print));
//       break;
//   }
#include <optional>
#include <string>
#include <string_view>

#include "config/config.h"
#include "platform/programs.h"
#include "print/html_page.h"
#include "print/server/print_server.h"

namespace bw {

// What a page is made of: the note's display title, its workspace-relative
// path and the text as it is in the editor. Borrowed.
struct NoteForPage {
    std::string_view title;
    std::string_view rel_path;
    std::string_view text;
};

// The local time now as "%Y-%m-%d %H:%M", the date on printed and exported pages.
std::string page_time_text();

// The page of the note, built in the current interface language with the
// given nonce: the print page, dated "Printed: {date}" and with its Print
// button and hint, or the exported file, dated "Created: {date}".
std::string build_note_page(const NoteForPage& note, const PrintOptions& options, std::string_view nonce,
                            std::string_view date, PageKind kind);

// Performs the Print action and returns the status text to show (shaped):
// "Open a note first" without a note, "Opened the print page in your
// browser", or "Couldn't open the print page: {error}".
std::string print_note(const std::optional<NoteForPage>& note, const PrintOptions& options,
                       const ProgramFolders& folders = system_program_folders(),
                       const PrintServerLimits& limits = {});

}  // namespace bw
