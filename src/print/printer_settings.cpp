/*
 * Detects the desktop's printer tools and launches the chosen screen. request_printer_settings
 * starts a thread, open_printer_settings runs the launch there and sends on any error, and
 * take_printer_action_reply turns a waiting error into status text. Only failures travel over the
 * channel, so an empty channel does not tell whether a launch has finished.
 */
#include "print/printer_settings.h"

#include "platform/threads.h"
#include "shape/display_text.h"

namespace bw {

namespace {

// In order of preference. The listing and the launch both walk this array, so they settle on the
// same tool while the installed programs stay the same.
constexpr const char* KDE_PRINTER_TOOLS[] = {"kcmshell6", "kcmshell5", "systemsettings"};

}  // namespace

std::vector<PrinterSettingsTarget> installed_printer_tools(const ProgramFolders& folders) {
    using T = PrinterSettingsTarget;
    std::vector<T> tools;
    if (find_program("system-config-printer", folders)) tools.push_back(T::PrinterConfigApp);
    if (find_program("gnome-control-center", folders)) tools.push_back(T::GnomeSettings);
    for (const char* tool : KDE_PRINTER_TOOLS)
        if (find_program(tool, folders)) {
            tools.push_back(T::KdeSettings);
            // One entry stands for all KDE tools: with both kcmshell6 and kcmshell5 installed, the
            // list still gets a single KdeSettings.
            break;
        }
    tools.push_back(T::CupsAdminPage);
    return tools;
}

std::expected<void, std::string> open_printer_settings_now(PrinterSettingsTarget target,
                                                           const ProgramFolders& folders) {
    using T = PrinterSettingsTarget;
    switch (target) {
    case T::WindowsSettings:
    case T::AddPrinterWizard:
    case T::AddPrinterDriverWizard:
    case T::InstalledDrivers:
        return std::unexpected("Windows only");
    case T::MacPrintersAndScanners:
        // System Settings addresses mean nothing here, and a program named
        // "open" on Linux is a console tool, never the desktop's opener.
        return std::unexpected("macOS only");
    case T::PrinterConfigApp:
        return spawn_program("system-config-printer", {}, folders);
    case T::GnomeSettings:
        return spawn_program("gnome-control-center", {"printers"}, folders);
    case T::KdeSettings:
        // The tools are looked up again at launch, since the one found for the listing may have
        // been removed; the error below covers that case.
        for (const char* tool : KDE_PRINTER_TOOLS)
            if (find_program(tool, folders)) return spawn_program(tool, {"kcm_printer_manager"}, folders);
        return std::unexpected("KDE printer settings not found");
    case T::CupsAdminPage:
        // CUPS serves its administration pages on port 631, so this target needs a browser instead
        // of a settings program.
        return open_url("http://localhost:631/admin", folders);
    }
    // Reached only by a value that matches no enumerator, such as one cast from a number.
    return std::unexpected("unknown screen");
}

void open_printer_settings(Sender<std::string> failures, PrinterSettingsTarget target, const ProgramFolders& folders) {
    if (auto opened = open_printer_settings_now(target, folders); !opened) failures.send(opened.error());
}

// The target and folders are captured by copy because the thread can outlive the caller's
// references. The lambda is mutable so that its own sender can be moved on.
void request_printer_settings(const Sender<std::string>& failures, PrinterSettingsTarget target,
                              const ProgramFolders& folders) {
    (void)start_named_thread("bw-printer-action", [tx = failures, target, folders]() mutable {
        open_printer_settings(std::move(tx), target, folders);
    });
}

std::optional<std::string> take_printer_action_reply(Receiver<std::string>& failures) {
    auto got = failures.try_recv();
    // An empty channel and a closed one are treated alike, as nothing to show. The message is
    // translated here, on the receiving side; the thread sends the bare error.
    if (got.status != RecvStatus::Value) return std::nullopt;
    return tr_fmt("OS の画面を開けませんでした: {error}", "Couldn't open the OS window: {error}",
                  {{"error", *got.value}});
}

}  // namespace bw
