/*
 * Runs one export on the worker thread. Both formats are first written to a part file beside the
 * target and renamed over it only when complete, so a failed export leaves an existing target
 * untouched. For a PDF, a headless browser with a throwaway profile loads the page from a local
 * server and writes the part file itself; the result is checked before the rename. Whatever
 * happens, one reply is sent and then the repaint is requested.
 */
#include "print/export/export_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "platform/file_io.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/programs.h"
#include "platform/random.h"

namespace bw {

namespace {

constexpr std::uintmax_t PDF_MIN_BYTES = 8;
constexpr std::uintmax_t PDF_MAX_BYTES = 536870912;

void remove_quietly(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
}

// Makes the rename itself last through a crash, since syncing a file does not sync its folder
// entry. Errors are ignored because the export is already in place.
void sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

ExportReply write_html(const ExportJob& job) {
    auto part = part_file_path(job.target);
    if (!part) return std::unexpected(part.error());
    // O_EXCL makes the open fail rather than reuse an existing file, so removing the part file on
    // failure can't delete someone else's.
    UniqueFd fd(::open(part->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) return std::unexpected(os_error(errno));
    // The error number comes in by value, because closing and removing may change errno before the
    // message is made.
    auto fail = [&](int err) -> ExportReply {
        fd.reset();
        remove_quietly(*part);
        return std::unexpected(os_error(err));
    };
    if (auto w = write_all(fd.get(), job.html); !w) return fail(w.error());
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an empty or partial file.
    while (::fsync(fd.get()) != 0)
        if (errno != EINTR) return fail(errno);
    // release gives up ownership first, so `fail` can't close the same descriptor a second time.
    if (::close(fd.release()) != 0) return fail(errno);
    if (auto r = rename_path(*part, job.target); !r) {
        remove_quietly(*part);
        return std::unexpected(r.error());
    }
    sync_folder(job.target.parent_path());
    return job.target;
}

// The profile's parent: a snap-confined browser can only write below its
// own folder in the home folder.
std::filesystem::path profile_parent(const std::filesystem::path& browser) {
    // Compares whole path components: "/snap/bin/chromium" gives "/" and then "snap" and matches,
    // "/usr/bin/chromium" does not. If the snap's folder is missing, the temporary folder is used
    // after all.
    auto it = browser.begin();
    if (it != browser.end() && *it == "/" && ++it != browser.end() && *it == "snap") {
        if (auto home = home_dir()) {
            auto common = *home / "snap" / "chromium" / "common";
            std::error_code ec;
            if (std::filesystem::is_directory(common, ec)) return common;
        }
    }
    return temp_dir();
}

// Empty when the file at `p` is a PDF by its size and first bytes.
std::string check_pdf(const std::filesystem::path& p) {
    // lstat here and O_NOFOLLOW below refuse a symbolic link in place of the PDF.
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0) return "the browser did not write the PDF";
    auto size = static_cast<std::uintmax_t>(st.st_size);
    if (!S_ISREG(st.st_mode) || size < PDF_MIN_BYTES || size > PDF_MAX_BYTES) return "the browser wrote an invalid PDF";
    UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return os_error(errno);
    char magic[5];
    std::size_t got = 0;
    while (got < sizeof magic) {
        ssize_t n = ::read(fd.get(), magic + got, sizeof magic - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return os_error(errno);
        if (n == 0) return "the browser wrote an invalid PDF";
        got += static_cast<std::size_t>(n);
    }
    if (std::string_view(magic, 5) != "%PDF-") return "the browser wrote an invalid PDF";
    return {};
}

// The server records the delivery right after the last byte went out; the
// browser cannot have printed the page before that, but the store can trail
// the browser's exit by a scheduling moment.
bool page_was_served(const PrintServer& server) {
    // Waits at most 100 × 10 ms, about one second, and stops as soon as the flag is set.
    for (int i = 0; i < 100 && !server.served->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server.served->load();
}

ExportReply write_pdf_with(const ExportJob& job, const PdfBrowser& browser, const std::filesystem::path& profile) {
    auto part = part_file_path(job.target);
    if (!part) return std::unexpected(part.error());
    auto server = start_print_server(job.html, job.csp, job.setup.server);
    if (!server) return std::unexpected(server.error());

    SpawnOptions options;
    options.argv.push_back(browser.path.string());
    // The browser writes to the part file, never to the target, so a half-printed PDF is not seen
    // under the final name.
    for (auto& a : pdf_browser_args(profile, *part, server->url, ::geteuid() == 0)) options.argv.push_back(std::move(a));
    options.out = StdStream::Null;
    options.err = StdStream::Null;
    auto run = run_captured(std::move(options), 0, job.setup.pdf_time_limit);
    if (!run) return std::unexpected(browser.name + ": " + run.error());
    if (run->timed_out) {
        remove_quietly(*part);
        return std::unexpected(browser.name + " did not finish the PDF in time");
    }

    // A browser prints whatever it got, error pages included: only a PDF of
    // the page our server delivered is the note.
    std::string problem = check_pdf(*part);
    // The checks run in order and the first problem stops the rest, so the rename happens only for
    // a PDF that passed both.
    if (problem.empty() && !page_was_served(*server)) problem = "the browser did not load the page";
    if (problem.empty()) {
        if (auto r = rename_path(*part, job.target); !r) problem = r.error();
    }
    if (problem.empty()) {
        sync_folder(job.target.parent_path());
        return job.target;
    }
    remove_quietly(*part);
    // The exit status only chooses the message: a valid PDF of the delivered page has already been
    // returned above, even if the browser exited with an error. After a bad exit, the status is
    // reported instead of `problem`.
    if (!run->status.success())
        return std::unexpected(browser.name + " could not create the PDF (" + exit_status_text(run->status) + ")");
    return std::unexpected(problem);
}

ExportReply write_pdf(const ExportJob& job) {
    auto browser = find_pdf_browser(job.setup.browsers);
    if (!browser) return std::unexpected("No Chromium-based browser (Edge / Chrome / Chromium) was found");
    auto hex = random_hex(8);
    if (!hex) return std::unexpected("temporary profile: " + hex.error());
    auto profile = profile_parent(browser->path) / ("brindlewick-pdf-" + *hex);
    // mkdir fails if the name exists, so the profile is always a new folder, open to this user
    // only. From here on there is a single way out, which removes it.
    if (::mkdir(profile.c_str(), 0700) != 0) return std::unexpected("temporary profile: " + os_error(errno));
    ExportReply reply = write_pdf_with(job, *browser, profile);
    remove_browser_profile(profile);
    return reply;
}

}  // namespace

std::vector<std::string> pdf_browser_args(const std::filesystem::path& profile, const std::filesystem::path& output,
                                          const std::string& url, bool as_root) {
    std::vector<std::string> args = {
        "--headless=new",
        "--disable-gpu",
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-extensions",
        "--disable-sync",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-default-apps",
        "--disable-features=Translate,MediaRouter,OptimizationHints",
        "--mute-audio",
        "--hide-scrollbars",
        "--no-pdf-header-footer",
        "--print-to-pdf-no-header",
    };
    if (as_root) args.push_back("--no-sandbox");
    // With a profile of its own, the browser doesn't pass the request on to an instance the user
    // already has running.
    args.push_back("--user-data-dir=" + profile.string());
    args.push_back("--print-to-pdf=" + output.string());
    args.push_back(url);
    return args;
}

void remove_browser_profile(const std::filesystem::path& profile) {
    // Success is judged by the folder being gone, not by the result of remove_all. Nine pauses of
    // 200 ms make about 1.8 s of waiting before it gives up silently.
    for (int attempt = 1; attempt <= 10; ++attempt) {
        std::error_code ec;
        std::filesystem::remove_all(profile, ec);
        struct stat st {};
        if (::lstat(profile.c_str(), &st) != 0) return;
        if (attempt < 10) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void run_export_job(ExportJob job) {
    ExportReply reply = job.pdf ? write_pdf(job) : write_html(job);
    // The reply goes first, so that the frame the repaint causes can already find it.
    job.reply.send(std::move(reply));
    if (job.repaint) job.repaint();
}

}  // namespace bw
