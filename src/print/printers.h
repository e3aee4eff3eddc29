#pragma once
// The installed printers, from CUPS's "lpstat" on the "bw-printers" thread.
// The state lives in the App's `printers`, shared by the print dialog and
// the printers window.
//
//   if (!app.printers.result && !app.printers.loading)
//       start_printer_listing(app.printers, [ctx] { ctx.request_repaint(); });
//   take_printer_list_reply(app.printers);                // App::update, every frame
//   if (app.printers.result && *app.printers.result) for (const Printer& p : **app.printers.result) …
#include <chrono>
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

struct LpstatSetup {
    ProgramFolders folders = system_program_folders();
    std::chrono::milliseconds time_limit{3'000};
};

// Runs lpstat once with the one argument (LC_ALL=C, LANG=C): its output,
// read while it runs and kept to 256 KiB (empty when not UTF-8), or
// "lpstat timed out" / the start failure's text.
std::expected<std::string, std::string> run_lpstat(const std::filesystem::path& program, std::string_view arg,
                                                   std::chrono::milliseconds time_limit = std::chrono::seconds(3));

// The next usable name from the "-e" lines (advancing `lines`): trimmed,
// not empty, no white space inside, shorter than 256 bytes.
std::optional<std::string> next_printer_name(std::string_view& lines);

// The default destination from the "-d" output, if it names one.
std::optional<std::string> default_printer_name(std::string_view d_output);

// The default first, then by lower-cased name (stable); duplicates dropped.
void sort_printers(std::vector<Printer>& printers);

// The list from both outputs.
std::vector<Printer> printers_from_lpstat(std::string_view e_output, std::string_view d_output);

// The body of "bw-printers": replies once, then asks for a repaint.
void list_printers(Sender<PrinterListReply> reply, std::function<void()> repaint, const LpstatSetup& setup = {});

// Starts a listing unless one runs; the old result stays until the reply.
void start_printer_listing(PrinterListState& state, std::function<void()> repaint, const LpstatSetup& setup = {});

void take_printer_list_reply(PrinterListState& state);

}  // namespace bw
