#pragma once
// The "bw-export" worker: writes the page as an HTML file through a
// temporary file and a rename, or has a headless Chromium-family browser
// print it into a PDF from the one-shot print server. It replies exactly
// once and then asks for a repaint.
//
//   auto [tx, rx] = make_channel<ExportReply>();
//   ExportJob job{std::move(tx), page, csp, "/home/me/Downloads/Note.pdf", repaint, /*pdf=*/true};
//   start_named_thread("bw-export", [job = std::move(job)]() mutable { run_export_job(std::move(job)); });
//   … rx.try_recv() → the written path, or an English message
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/channel.h"
#include "print/export/export_paths.h"
#include "print/print_types.h"
#include "print/server/print_server.h"

namespace bw {

// Where the worker looks for browsers and how long it lets them work.
// Tests shorten the limits and offer fake browsers.
struct ExportSetup {
    std::vector<PdfBrowser> browsers = pdf_browser_candidates();
    std::chrono::milliseconds pdf_time_limit{90'000};
    PrintServerLimits server;
};

struct ExportJob {
    Sender<ExportReply> reply;
    std::string html;
    std::string csp;  // the page's policy, sent by the print server for PDF
    std::filesystem::path target;
    std::function<void()> repaint;
    bool pdf = false;
    ExportSetup setup;
};

void run_export_job(ExportJob job);

// The browser's arguments for printing `url` into `output` with a private
// profile; "--no-sandbox" is added when `as_root` (Chromium refuses root otherwise).
std::vector<std::string> pdf_browser_args(const std::filesystem::path& profile, const std::filesystem::path& output,
                                          const std::string& url, bool as_root);

// Removes the temporary browser profile; retries while the browser's helper
// processes still write into it.
void remove_browser_profile(const std::filesystem::path& profile);

}  // namespace bw
