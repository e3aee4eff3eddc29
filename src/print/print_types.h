#pragma once
// Plain data shared by printing, export and their dialogs: the printer list
// and its job, the printer-settings targets, and the state of the Save as
// HTML / PDF dialog with the export and save-location jobs that report into it.
//
//   bw::PrinterListState printers;            // App::printers
//   if (!printers.result && !printers.loading) start_printer_listing(printers, …);
//   bw::ExportDialogState ex;                 // App::export_dialog
//   ex.format = bw::ExportFormat::Pdf; ex.path_text = "/home/me/Note.pdf";
//
// Behaviour lives with the jobs and the dialogs; these records only hold it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/channel.h"

namespace bw {

// A job's one reply, once it came. The receiver is dropped when the reply is
// taken, and also when the job ended without one (nothing is returned then).
template <class T>
std::optional<T> take_job_reply(std::optional<Receiver<T>>& receiver) {
    if (!receiver) return std::nullopt;
    RecvResult<T> got = receiver->try_recv();
    if (got.status == RecvStatus::Empty) return std::nullopt;
    receiver.reset();
    return std::move(got.value);
}

struct Printer {
    std::string name;  // the destination name as lpstat prints it
    bool is_default = false;
    bool operator==(const Printer&) const = default;
};

// A listing's one reply: the sorted printers, or a failure message.
using PrinterListReply = std::expected<std::vector<Printer>, std::string>;

// Which system printer screen to open.
enum class PrinterSettingsTarget : uint8_t {
    WindowsSettings,
    AddPrinterWizard,
    AddPrinterDriverWizard,
    InstalledDrivers,
    MacPrintersAndScanners,
    PrinterConfigApp,
    GnomeSettings,
    KdeSettings,
    CupsAdminPage,
};

// The App's `printers`, shared by the print dialog and the printers window.
struct PrinterListState {
    std::optional<PrinterListReply> result;            // none yet, a list, or a failure
    std::optional<Receiver<PrinterListReply>> receiver; // while a listing runs
    bool loading = false;
    std::optional<std::vector<PrinterSettingsTarget>> tools;  // offered by the printers window
};

// An export's one reply: the written file, or a failure message (English).
using ExportReply = std::expected<std::filesystem::path, std::string>;

// The save-location picker's one reply: a chosen path, no path (cancelled or
// empty answer), or a failure message.
using PickerReply = std::expected<std::optional<std::string>, std::string>;

// The App's `export_dialog`: the Save as HTML / PDF dialog and its jobs.
struct ExportDialogState {
    std::optional<Receiver<ExportReply>> job;     // while an export runs
    std::optional<Receiver<PickerReply>> picker;  // while the picker is open
    std::string path_text;
    std::optional<std::string> error;
    std::optional<std::string> confirmed_path;    // replacing it needs no question
    std::optional<std::filesystem::path> saved_path;
    std::optional<std::string> pdf_browser;       // display name only
    std::optional<bool> browse_offered;           // a save panel program was found (looked up once)
    ExportFormat format = ExportFormat::Html;
    bool ask_overwrite = false;
};

}  // namespace bw
