#pragma once
// The "Open file" and "Show in folder" buttons of the export dialog: an
// exported file is handed to the desktop only after checking that it is one.
//
//   if (auto status = open_exported_file(*app.export_dialog.saved_path)) app.set_status(*status);
//   if (auto status = reveal_exported_file(*app.export_dialog.saved_path)) app.set_status(*status);
//   reveal_exported_file_later(*app.export_dialog.saved_path, app.printer_action_tx);  // from the GUI thread
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/channel.h"
#include "platform/programs.h"

namespace bw {

// An absolute path of an existing regular file ending in .html, .htm or
// .pdf (any letter case); else "not an exported file".
std::expected<void, std::string> check_exported_file(const std::filesystem::path& path);

// Nothing on success; else the status text "Couldn't open the OS window: {error}" (shaped).
std::optional<std::string> open_exported_file(const std::filesystem::path& path,
                                              const ProgramFolders& folders = system_program_folders());
std::optional<std::string> reveal_exported_file(const std::filesystem::path& path,
                                                const ProgramFolders& folders = system_program_folders());

// The same on a short "bw-reveal" thread, because asking the file manager
// may take seconds. A failure is sent as its bare text ("not an exported
// file", "xdg-open not found", …); success sends nothing.
void reveal_exported_file_later(const std::filesystem::path& path, Sender<std::string> failures,
                                const ProgramFolders& folders = system_program_folders());

}  // namespace bw
