#pragma once
// What the App's actions and background jobs take from their surroundings:
// the folders the desktop's programs are looked for in, the window's repaint
// request, and the browsers that can print PDFs. Each comes from the App's
// seams when a test (or the window) gave one, else from the system.
//
//   print_note(note, app.config.print, program_folders(app));
//   start_save_picker(app.export_dialog, repaint_request(app), program_folders(app));
//   start_export(app.export_dialog, note, app.config.print, overwrite_clicked, repaint_request(app),
//                export_setup(app));
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"
#include "platform/programs.h"
#include "print/export/export_job.h"

namespace bw {

// seams.program_folders, else the system's program folders.
const ProgramFolders& program_folders(const App& app);

// Runs `work` on a thread of its own (a desktop opener is watched for a
// while, which must not hold the window); the text it returns becomes the
// status in a later frame, through opener_reports.
void status_later(App& app, std::function<std::optional<std::string>()> work);

// Runs `open` on a thread of its own; when it fails, the status (in a later
// frame, through opener_reports) is `failure` applied to its error.
void open_for_user_later(App& app, std::function<std::expected<void, std::string>()> open,
                         std::function<std::string(const std::string&)> failure);

// Hands a link from a note to the desktop's opener; when it cannot be
// started or exits with a failure, the status says so with the opener's error.
void open_link_for_user(App& app, std::string_view url);

// seams.request_repaint (callable from any thread), else a callback doing nothing.
std::function<void()> repaint_request(const App& app);

// The export job's setup with seams.pdf_browsers when given.
ExportSetup export_setup(const App& app);

}  // namespace bw
