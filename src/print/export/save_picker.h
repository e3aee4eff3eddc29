#pragma once
// "Browse…" of the Save as HTML / PDF dialog: the desktop's own save panel
// (zenity, else kdialog) runs on the "bw-save-dialog" thread; the frame
// takes its one reply and puts the chosen path into the path field.
//
//   // the dialog, when Browse… is clicked and neither job nor picker runs:
//   start_save_picker(app.export_dialog, [ctx] { ctx.request_repaint(); });
//   // App::update, every frame:
//   take_picker_reply(app.export_dialog);
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channel.h"
#include "platform/programs.h"
#include "print/print_types.h"

namespace bw {

struct SaveDialogJob {
    Sender<PickerReply> reply;
    std::string prompt;
    std::filesystem::path suggested;  // its folder opens, its name is proposed
    std::function<void()> repaint;
    ProgramFolders folders = system_program_folders();
};

// True when "Browse…" can be offered: a save panel program is installed.
bool save_picker_available(const ProgramFolders& folders = system_program_folders());

// The panel program's path and arguments for the suggestion, or the failure
// text ("zenity or kdialog not found", "invalid path").
std::expected<std::vector<std::string>, std::string> save_panel_command(const std::string& prompt,
                                                                        const std::filesystem::path& suggested,
                                                                        const ProgramFolders& folders);

// The child's environment: unchanged when the first set of LC_ALL, LC_CTYPE
// and LANG names a UTF-8 locale, else ours with LC_ALL=C.UTF-8 (so the panel
// prints non-ASCII paths as UTF-8).
std::optional<std::vector<std::string>> save_panel_environment();

// Reads the panel's answer: exit 0 with an absolute path on the first line
// is the choice; exit 0 with anything else, or exit 1, is no choice; any
// other end is "{program}: {first meaningful line of standard error}".
PickerReply parse_save_panel_answer(std::string_view program, const ExitStatus& status, std::string_view out,
                                    std::string_view err);

void run_save_dialog(SaveDialogJob job);

void start_save_picker(ExportDialogState& state, std::function<void()> repaint,
                       const ProgramFolders& folders = system_program_folders());

// Takes the panel's reply. A chosen path gets the format's extension; it
// counts as confirmed for overwriting only when the extension was already
// right, because the panel confirmed the name the user picked, not another.
void take_picker_reply(ExportDialogState& state);

}  // namespace bw
