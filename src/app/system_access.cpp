/*
 * Work that could hold up a frame passes through one chain: open_link_for_user supplies the opener
 * and a failure text, open_for_user_later reduces them to work that yields text only on failure,
 * and status_later runs that on a thread. The text comes back through app.opener_reports, and the
 * repaint request follows the send so that a frame comes to show it.
 */
#include "app/system_access.h"

#include <string>

#include "platform/threads.h"
#include "shape/display_text.h"

namespace bw {

const ProgramFolders& program_folders(const App& app) {
    return app.seams.program_folders ? *app.seams.program_folders : system_program_folders();
}

void status_later(App& app, std::function<std::optional<std::string>()> work) {
    // `work` is copied, not moved, so the fallback below can still call it when no thread starts.
    auto body = [work, tx = app.opener_reports.first, repaint = repaint_request(app)]() mutable {
        if (std::optional<std::string> text = work(); text && tx.send(std::move(*text))) repaint();
    };
    // Without a thread the work runs here: slower, but still reported.
    if (!start_named_thread("bw-opener", std::move(body)))
        if (std::optional<std::string> text = work()) set_status(app, std::move(*text));
}

void open_for_user_later(App& app, std::function<std::expected<void, std::string>()> open,
                         std::function<std::string(const std::string&)> failure) {
    status_later(app, [open, failure]() -> std::optional<std::string> {
        if (auto opened = open(); !opened) return failure(opened.error());
        // Success yields no text, so the current status stays as it is.
        return std::nullopt;
    });
}

void open_link_for_user(App& app, std::string_view url) {
    // Both closures may run after this call has returned, so they own copies of the url and the
    // folders, not the view or the reference.
    open_for_user_later(
        app, [url = std::string(url), folders = program_folders(app)] { return open_url(url, folders); },
        [url = std::string(url)](const std::string& e) {
            return tr_fmt("{path} を開けませんでした: {e}", "Couldn't open {path}: {e}", {{"path", url}, {"e", e}});
        });
}

std::function<void()> repaint_request(const App& app) {
    if (app.seams.request_repaint) return app.seams.request_repaint;
    // Never an empty function, so callers can call the result untested.
    return [] {};
}

ExportSetup export_setup(const App& app) {
    ExportSetup setup;
    if (app.seams.pdf_browsers) setup.browsers = *app.seams.pdf_browsers;
    return setup;
}

}  // namespace bw
