#pragma once
// Opening the system's printer screens from the printers window, each on a
// short "bw-printer-action" thread. Success is silent; a failure comes back
// as a text over the channel the App keeps while it runs.
//
//   auto [printer_action_tx, printer_action_rx] = make_channel<std::string>();   // with the App
//   case ActionKind::PrinterAction:
//       request_printer_settings(app.printer_action_tx, action.target);
//       break;
//   // App::update, every frame:
//   if (auto status = take_printer_action_reply(app.printer_action_rx)) app.set_status(*status);
//   for (PrinterSettingsTarget t : installed_printer_tools()) …a link row of the printers window…
#include <optional>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "platform/programs.h"
#include "print/print_types.h"

namespace bw {

// The screens this desktop can open, in the printers window's order: the
// printer tools that are installed (system-config-printer, GNOME Settings,
// KDE's printer settings), then the CUPS web page, which only needs the
// desktop's opener. Windows and macOS screens are never offered here.
std::vector<PrinterSettingsTarget> installed_printer_tools(const ProgramFolders& folders = system_program_folders());

// Opens the target's screen without waiting for it; the failure's text
// ("Windows only", "macOS only", "KDE printer settings not found",
// "gnome-control-center not found", …).
std::expected<void, std::string> open_printer_settings_now(PrinterSettingsTarget target,
                                                           const ProgramFolders& folders = system_program_folders());

// The thread body: sends the failure's text, nothing on success, no repaint.
void open_printer_settings(Sender<std::string> failures, PrinterSettingsTarget target,
                           const ProgramFolders& folders = system_program_folders());

// Starts the thread with a copy of the sender; when it cannot start, the
// request is dropped without a word.
void request_printer_settings(const Sender<std::string>& failures, PrinterSettingsTarget target,
                              const ProgramFolders& folders = system_program_folders());

// At most one waiting failure per frame, as the status text to show:
// "Couldn't open the OS window: {error}" (shaped).
std::optional<std::string> take_printer_action_reply(Receiver<std::string>& failures);

}  // namespace bw
