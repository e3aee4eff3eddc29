/*
 * Runs zenity or kdialog as a child process to ask where an export should go, and carries the
 * answer into the dialog state. start_save_picker stores a receiver in state.picker and starts a
 * thread, where run_save_dialog builds the command, captures its output, parses it and sends one
 * reply. take_picker_reply polls for that reply, which also empties state.picker, and then updates
 * the path fields. The thread is handed its own job and not the dialog state, so results travel by
 * the channel.
 */
#include "print/export/save_picker.h"

#include <algorithm>
#include <cstdlib>

#include "i18n/unicode.h"
#include "platform/threads.h"
#include "print/export/export_paths.h"
#include "i18n/languages.h"
#include "i18n/lookup.h"

namespace bw {

namespace {

constexpr std::size_t OUTPUT_LIMIT = 65536;
constexpr std::size_t DETAIL_CHARS = 200;

// Without a line feed, find gives npos and substr returns the whole text, so an unterminated
// answer still counts.
std::string_view first_line(std::string_view s) { return s.substr(0, s.find('\n')); }

}  // namespace

bool save_picker_available(const ProgramFolders& folders) {
    return find_program("zenity", folders) || find_program("kdialog", folders);
}

std::expected<std::vector<std::string>, std::string> save_panel_command(const std::string& prompt,
                                                                        const std::filesystem::path& suggested,
                                                                        const ProgramFolders& folders) {
    std::string folder = suggested.has_parent_path() ? suggested.parent_path().string() : std::string();
    std::string name = suggested.filename().string();
    if (!text::is_valid_utf8(folder)) return std::unexpected("invalid path");
    // A folder that is not UTF-8 fails the request, but a bad name is only dropped: "/home/me"
    // joined with an empty name gives "/home/me/", so the folder is still suggested.
    if (!text::is_valid_utf8(name)) name.clear();
    std::string start = (std::filesystem::path(folder) / name).string();
    // A picked path counts as confirmed for overwriting, so the panel must
    // ask before it accepts an existing file; zenity 3 only does so when told.
    if (auto zenity = find_program("zenity", folders))
        return std::vector<std::string>{zenity->string(), "--file-selection", "--save", "--confirm-overwrite",
                                        "--title=" + prompt, "--filename=" + start};
    if (auto kdialog = find_program("kdialog", folders))
        return std::vector<std::string>{kdialog->string(), "--getsavefilename", start, "--title", prompt};
    return std::unexpected("zenity or kdialog not found");
}

std::optional<std::vector<std::string>> save_panel_environment() {
    // This is the order in which the C library settles the character encoding, and the first
    // non-empty variable decides. LC_ALL=C with LANG=en_US.UTF-8 therefore stops at LC_ALL and
    // gets the override.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string lower = text::to_lower(value);
        if (lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos) return std::nullopt;
        break;
    }
    return environment_with({{"LC_ALL", "C.UTF-8"}});
}

PickerReply parse_save_panel_answer(std::string_view program, const ExitStatus& status, std::string_view out,
                                    std::string_view err) {
    if (status.signal == 0 && status.code == 0) {
        std::string line = text::decode_utf8_lossy(first_line(out));
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        // A relative path or one with a control character is treated like a cancelled panel, not
        // as an error. The trailing carriage return had to go first, or it would count as a
        // control character here.
        const bool usable =
            !line.empty() && line.front() == '/' && !std::ranges::any_of(text::to_u32(line), text::is_control);
        if (!usable) return std::optional<std::string>{};
        return std::optional<std::string>{line};
    }
    if (status.signal == 0 && status.code == 1) return std::optional<std::string>{};
    std::string detail;
    std::string errors = text::decode_utf8_lossy(err);
    std::string_view rest = errors;
    // Finds the first line that is neither blank nor a toolkit warning. For "\nGtk-WARNING:
    // x\ncannot open display" the first two lines are skipped and the third becomes the detail.
    while (!rest.empty()) {
        auto end = rest.find('\n');
        std::string_view line = text::trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty() || line.find("WARNING") != std::string_view::npos) continue;
        // The limit counts characters, so it is turned into a byte offset first; cutting at byte
        // 200 could split a UTF-8 sequence.
        detail = std::string(line.substr(0, text::char_to_byte(line, DETAIL_CHARS)));
        break;
    }
    if (detail.empty()) detail = exit_status_text(status);
    return std::unexpected(std::string(program) + ": " + detail);
}

void run_save_dialog(SaveDialogJob job) {
    // The lambda gathers every early return into one value, so failures before the panel even
    // starts are sent as a reply too.
    auto reply = [&]() -> PickerReply {
        auto command = save_panel_command(job.prompt, job.suggested, job.folders);
        if (!command) return std::unexpected(command.error());
        // Must be read before the argument vector is moved into the options below.
        std::string program = std::filesystem::path((*command)[0]).filename().string();
        SpawnOptions options;
        options.argv = std::move(*command);
        options.env = save_panel_environment();
        options.out = StdStream::Pipe;
        options.err = StdStream::Pipe;
        auto run = run_captured(std::move(options), OUTPUT_LIMIT, std::nullopt);
        if (!run) return std::unexpected(program + ": " + run.error());
        return parse_save_panel_answer(program, run->status, run->out, run->err);
    }();
    // The reply goes out before the repaint request, so the frame it triggers can find it. In the
    // other order that frame could run too early and the answer would wait for another one.
    job.reply.send(std::move(reply));
    if (job.repaint) job.repaint();
}

void start_save_picker(ExportDialogState& state, std::function<void()> repaint, const ProgramFolders& folders) {
    // A second start would replace the receiver of the panel still open and lose its answer.
    if (state.job || state.picker) return;
    std::string_view typed = text::trim(state.path_text);
    // Text that is not an absolute path is placed under the default folder: "Note.html" suggests
    // Note.html in the downloads folder when that exists.
    std::filesystem::path suggested = !typed.empty() && typed.front() == '/'
                                          ? std::filesystem::path(std::string(typed))
                                          : default_export_dir() / std::string(typed);
    // The panel is another program that lays out its own text: it gets the
    // prompt unshaped.
    auto [tx, rx] = make_channel<PickerReply>();
    state.picker = std::move(rx);
    SaveDialogJob job{std::move(tx), std::string(lookup_translation(ui_language_row(), "HTML / PDF で保存", "Save as HTML / PDF")), suggested,
                      std::move(repaint), folders};
    if (!start_named_thread("bw-save-dialog", [job = std::move(job)]() mutable { run_save_dialog(std::move(job)); }))
        state.picker.reset();
}

void take_picker_reply(ExportDialogState& state) {
    std::optional<PickerReply> reply = take_job_reply(state.picker);
    if (!reply) return;
    // Three layers are unwrapped in turn: whether a reply came, whether the panel failed, and
    // whether a path was picked. A failure sets only the error and leaves the path text alone.
    if (!*reply) {
        state.error = reply->error();
        return;
    }
    const std::optional<std::string>& picked = **reply;
    if (!picked) return;  // cancelled, or nothing usable picked
    const std::string& chosen = *picked;
    std::string path = set_export_extension(chosen, state.format == ExportFormat::Pdf);
    state.path_text = path;
    // The comparison is exact. For PDF, "/d/a.pdf" stays the same and is confirmed, while
    // "/d/a.html" becomes "/d/a.pdf", a file the panel never asked about, so any earlier
    // confirmation is cleared.
    if (path == chosen) state.confirmed_path = path;
    else state.confirmed_path.reset();
    // The pending question, the error and the saved path all belonged to the previous path text.
    state.ask_overwrite = false;
    state.error.reset();
    state.saved_path.reset();
}

}  // namespace bw
